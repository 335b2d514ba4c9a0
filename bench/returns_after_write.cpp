// What each frame left open across a write(2) costs the code after it: the
// kernel's write path overwrites the processor's return predictions, so
// every return up from the call that made the system call is mispredicted.
// This is why the report's blocks are handed over as shallow in the call
// chain as the hand-over rules allow (the line writers' frames, the
// commands inlined into the command loop).
//
// Each iteration writes one 128-byte block, as the report stream hands one
// over, from FRAMES nested calls, and times only what follows the write:
// the returns up through those frames. The same with a call that writes
// nothing is the floor. The difference between successive FRAMES is the
// cost of one frame more (docs/DEVELOPMENT.md has the figures), to be
// multiplied by the report's 410,000 writes at 2x10^5 commands.
//
//   returns_after_write [Google Benchmark's options] [FILE]
//
// writes to FILE (default: a file it makes in /tmp and removes).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

int target = -1;
std::uint8_t block[128];
Clock::time_point written_at;
volatile int kept;

[[gnu::noinline]] void write_nothing(int /*handle*/, const std::uint8_t* /*bytes*/, std::size_t /*size*/) {
    benchmark::ClobberMemory();
}

// The deepest frame makes the write and notes the time it came back.
template <int frames, bool real>
[[gnu::noinline]] void frame() {
    if constexpr (frames == 1) {
        if constexpr (real) {
            if (::write(target, block, sizeof block) < 0) std::abort();
        } else {
            write_nothing(target, block, sizeof block);
        }
        written_at = Clock::now();
    } else {
        frame<frames - 1, real>();
        kept = frames;  // no tail call: this frame returns after its callee
    }
    benchmark::ClobberMemory();
}

template <int frames, bool real>
void returns_after_write(benchmark::State& state) {
    std::size_t blocks = 0;
    for (auto _ : state) {
        // The file stays small: its pages stay in the cache.
        if (++blocks % 4096 == 0) (void)lseek(target, 0, SEEK_SET);
        frame<frames, real>();
        const Clock::time_point returned = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(returned - written_at).count());
    }
}

// A fixed count: the timed part is short, and a minimum time of it would
// take some ten million writes.
constexpr benchmark::IterationCount WRITES = 1 << 20;

template <int frames>
void register_frames() {
    const std::string suffix = "/frames:" + std::to_string(frames);
    benchmark::RegisterBenchmark(("write" + suffix).c_str(), returns_after_write<frames, true>)
        ->UseManualTime()
        ->Iterations(WRITES);
    benchmark::RegisterBenchmark(("no_write" + suffix).c_str(), returns_after_write<frames, false>)
        ->UseManualTime()
        ->Iterations(WRITES);
}

}  // namespace

int main(int argc, char** argv) {
    register_frames<1>();
    register_frames<2>();
    register_frames<3>();
    register_frames<4>();
    benchmark::Initialize(&argc, argv);
    std::string path = argc > 1 ? argv[1] : "";
    const bool own_file = path.empty();
    if (own_file) path = "/tmp/returns_after_write." + std::to_string(getpid());
    target = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (target < 0) {
        std::perror(path.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::close(target);
    if (own_file) ::unlink(path.c_str());
    return 0;
}
