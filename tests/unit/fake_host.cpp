#include "fake_host.hpp"

#include <csetjmp>
#include <cstdlib>
#include <map>
#include <set>

#include "host/host.hpp"
#include "textnum/run_state.hpp"

namespace fake_host {
namespace {

struct State {
    std::string input;
    std::size_t input_position = 0;
    std::size_t chunk = 128;
    std::set<int> devices;
    std::map<int, std::uint16_t> write_failures;
    std::map<int, std::size_t> write_shortenings;
    std::map<int, std::uint16_t> read_failures;
    std::set<int> write_interrupts;
    std::set<int> read_interrupts;
    std::vector<WriteCall> writes;
    std::vector<int> closed;
    int reads = 0;
    std::uint16_t create_failure = 0;
    std::string openable;
    std::uint16_t close_failure = 0;
    bool interrupt_held = false;
    bool interrupt_untaken = false;
    bool interrupt_at_removal = false;
    bool read_ahead = false;
    std::size_t given_back = 0;
    std::size_t largest_read = 0;
    bool interrupt_arrived_while_held = false;
    std::vector<std::string> environment_entries;
    // Holds the terminating null from the start, so environment() yields a valid empty list before
    // set_environment is called.
    std::vector<const char*> environment_pointers{nullptr};
};

State& state() {
    static State s;
    return s;
}

// Where the process exit returns to: the run in progress. The jump leaves
// every frame between fake_host::run and host::exit_process without
// unwinding it, the core's own frames among them (the shell's run, the
// batch loop, a command, a reader, termination). That is sound only under
// the rule the core keeps for a real process exit too: no frame of the
// program that can reach termination holds an object with a destructor, a
// lock or any other state that must be given back, and nothing the program
// owns is left half-changed by a run that ends (the next run starts from
// fake_host::reset). A frame that breaks it (a std::string, a guard object,
// an allocation freed on return) leaks or corrupts here silently: keep such
// objects out of the core, and out of a test's body (fake_host.hpp). No
// exception ever passes through the program's code, which is built without
// them.
std::jmp_buf* exit_target = nullptr;
int exit_code = 0;

}  // namespace

void reset() {
    // Drops the settings along with the records, so a test must make its settings after this call.
    state() = State{};
    textnum::reset_run_state();
}

void set_input(std::string_view bytes, std::size_t chunk) {
    state().input.assign(bytes);
    state().input_position = 0;
    state().chunk = chunk;
}

void set_device(int handle, bool device) {
    if (device)
        state().devices.insert(handle);
    else
        state().devices.erase(handle);
}

void fail_write(int nth, std::uint16_t error) { state().write_failures[nth] = error; }
void shorten_write(int nth, std::size_t count) { state().write_shortenings[nth] = count; }
void fail_read(int nth, std::uint16_t error) { state().read_failures[nth] = error; }
void interrupt_write(int nth) { state().write_interrupts.insert(nth); }
void interrupt_read(int nth) { state().read_interrupts.insert(nth); }
void interrupt_after_last_call() { state().interrupt_untaken = true; }
void interrupt_at_removal() { state().interrupt_at_removal = true; }
void fail_create(std::uint16_t error) { state().create_failure = error; }
void set_openable(std::string_view path) { state().openable.assign(path); }
void fail_close(std::uint16_t error) { state().close_failure = error; }
void set_read_ahead(bool can) { state().read_ahead = can; }
std::size_t given_back() { return state().given_back; }
std::size_t largest_read() { return state().largest_read; }

void set_environment(std::vector<std::string> entries) {
    State& s = state();
    s.environment_entries = std::move(entries);
    s.environment_pointers.clear();
    // The pointers are taken from the strings stored in State, since a short string may keep its
    // characters inside the object itself. They last until the next set_environment or reset().
    for (const std::string& e : s.environment_entries) s.environment_pointers.push_back(e.c_str());
    s.environment_pointers.push_back(nullptr);
}

const std::vector<WriteCall>& write_calls() { return state().writes; }

// Joins the bytes as offered, whatever the outcome of the call: if "abcd" is shortened to 2 and
// the caller then offers "cd", the result is "abcdcd".
std::string written(int handle) {
    std::string all;
    for (const WriteCall& call : state().writes) {
        if (call.handle == handle) all += call.bytes;
    }
    return all;
}

int read_calls() { return state().reads; }
bool interrupt_arrived_while_held() { return state().interrupt_arrived_while_held; }
const std::vector<int>& closed_handles() { return state().closed; }

int run(void (*body)()) {
    std::jmp_buf target;
    // Kept so that a run started inside another hands the exit back to the outer one. It is not
    // changed after setjmp, so its value is still defined when longjmp returns here.
    std::jmp_buf* const outer = exit_target;
    exit_target = &target;
    if (setjmp(target) != 0) {  // NOLINT(cert-err52-cpp): the process exit, see above
        exit_target = outer;
        return exit_code;
    }
    body();
    // Without this, exit_target would point into a frame that is gone once run returns, and a
    // later exit would jump there instead of aborting.
    exit_target = outer;
    return -1;
}

}  // namespace fake_host

namespace host {

void start_host() {}
bool hold_interrupt() {
    fake_host::State& s = fake_host::state();
    s.interrupt_held = true;
    const bool arrived = s.interrupt_untaken;
    s.interrupt_untaken = false;
    return arrived;
}
bool remove_handlers() {
    fake_host::State& s = fake_host::state();
    const bool arrived = s.interrupt_at_removal;
    s.interrupt_at_removal = false;
    return arrived;
}

Transfer read(Handle /*handle*/, std::uint8_t* buffer, std::size_t size) {
    fake_host::State& s = fake_host::state();
    // Interrupted and refused reads use up a number too, so a retry after the 1st read fails is
    // the 2nd. They leave the input position alone, and the retry gets the bytes the failed call
    // would have had.
    const int nth = ++s.reads;
    if (size > s.largest_read) s.largest_read = size;
    if (s.read_interrupts.contains(nth)) return Transfer{0, 0, true};
    if (auto failure = s.read_failures.find(nth); failure != s.read_failures.end()) {
        return Transfer{0, failure->second, false};
    }
    // The smallest of the bytes left, the size asked for and the chunk wins: 300 bytes read 200 at
    // a time with a chunk of 128 arrive as 128, 128 and 44, then 0 for the end of input.
    std::size_t count = s.input.size() - s.input_position;
    if (count > size) count = size;
    if (count > s.chunk) count = s.chunk;
    for (std::size_t i = 0; i < count; ++i) buffer[i] = static_cast<std::uint8_t>(s.input[s.input_position + i]);
    s.input_position += count;
    return Transfer{count, 0, false};
}

namespace {

Transfer record_write(Handle handle, const std::uint8_t* bytes, std::size_t size, bool native) {
    fake_host::State& s = fake_host::state();
    // The interrupt that came after the streams' last call is taken by the
    // next call that may take it: the message's first byte, written one at
    // a time past the buffers. It reaches nothing.
    if (s.interrupt_untaken && !s.interrupt_held && handle == STANDARD_OUTPUT && size == 1) {
        s.interrupt_untaken = false;
        return Transfer{0, 0, true};
    }
    s.writes.push_back(fake_host::WriteCall{handle, std::string(reinterpret_cast<const char*>(bytes), size), native});
    const int nth = static_cast<int>(s.writes.size());
    if (s.write_interrupts.contains(nth)) {
        // Held, the interrupt is only recorded, and the write goes through.
        if (!s.interrupt_held) return Transfer{0, 0, true};
        s.interrupt_arrived_while_held = true;
    }
    if (auto failure = s.write_failures.find(nth); failure != s.write_failures.end()) {
        return Transfer{0, failure->second, false};
    }
    if (auto shortening = s.write_shortenings.find(nth); shortening != s.write_shortenings.end()) {
        return Transfer{shortening->second, 0, false};
    }
    return Transfer{size, 0, false};
}

}  // namespace

Transfer write(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    return record_write(handle, bytes, size, false);
}

Transfer write_native_text(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    return record_write(handle, bytes, size, true);
}

Opened create(const char* name, std::size_t length) {
    // An error of 0 means no failure is set. Otherwise only the exact lower-case name "con" opens,
    // and other names get error 2.
    if (fake_host::state().create_failure != 0) return Opened{-1, fake_host::state().create_failure};
    if (std::string_view(name, length) == "con") return Opened{fake_host::CONSOLE_HANDLE, 0};
    return Opened{-1, 2};
}

// No file is there but the openable one, whose bytes are set_input's.
Opened open_existing(const char* path) {
    const std::string& openable = fake_host::state().openable;
    if (!openable.empty() && openable == path) return Opened{fake_host::OPENED_FILE_HANDLE, 0};
    return Opened{-1, 2};
}
Refusal redirect_output(const char* /*path*/) { return Refusal{3}; }

Refusal close(Handle handle) {
    fake_host::state().closed.push_back(handle);
    return Refusal{fake_host::state().close_failure};
}

bool can_give_back(Handle /*handle*/) { return fake_host::state().read_ahead; }

void give_back(Handle /*handle*/, std::size_t count) {
    fake_host::state().given_back += count;
    // Moves the input back so that the next read delivers these bytes again. The count must not
    // exceed what has been read, or the unsigned position wraps around.
    fake_host::state().input_position -= count;
}

bool is_device(Handle handle) { return fake_host::state().devices.contains(handle); }

const char* const* environment() { return fake_host::state().environment_pointers.data(); }

// Never returns: back to fake_host::run, across the core's frames, under
// the rule written at exit_target.
void exit_process(std::uint8_t code) {
    if (fake_host::exit_target == nullptr) std::abort();  // an exit outside fake_host::run
    // The code travels in a variable because longjmp cannot make setjmp return 0: an exit code of
    // 0 passed that way would arrive as 1.
    fake_host::exit_code = code;
    std::longjmp(*fake_host::exit_target, 1);  // NOLINT(cert-err52-cpp): the process exit
}

}  // namespace host
