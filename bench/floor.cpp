// floor: the least a program can do that keeps the calculator's hand-over
// of its streams: it reads standard input in 128-byte read(2) calls to the
// end, then writes exactly the report's byte count to standard output in
// 128-byte write(2) calls, the last one shorter. Nothing else: no stdio, no
// banner, no arithmetic, no text, so its time is the system calls and the
// process start and end alone. The benchmark times the program against it.
// With --writes, the floor of a report to a device, to which the program
// hands over every line as it ends: the bytes in LINES write(2) calls, as
// even as the count allows (the report's lines are shorter than a block).
// With --spend, a floor that computes between its writes as the program
// does: before each write it spends NANOSECONDS of its own time, reading
// the clock (in the vDSO, with no system call, where the clock source is
// the TSC), so that what a writer that is not always ahead of its reader
// pays in the system (to a pipe: the reader's sleeps, and the writes' wake-
// ups of it) shows without any of the program's own work.
//
//   floor [--spend NANOSECONDS] REPORT_BYTES
//   floor [--spend NANOSECONDS] --writes LINES REPORT_BYTES
//
// REPORT_BYTES (and LINES) are the size (and the lines) of the report a real
// run of the program wrote for the same batch. Exit codes: 0 done, 2 a wrong argument, 3 a read or a
// write that failed or took fewer bytes.
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace {

constexpr std::size_t BLOCK_SIZE = 128;  // the streams' buffer size
constexpr int EXIT_WRONG_ARGUMENT = 2;
constexpr int EXIT_TRANSFER_FAILED = 3;

unsigned char input_block[BLOCK_SIZE];
// The report's bytes do not matter for the cost, only their count; blanks
// keep the file plain text.
unsigned char output_block[BLOCK_SIZE];

// A decimal count with nothing after it; false for anything else.
bool parse_count(const char* text, std::uint64_t& count) {
    count = 0;
    if (text == nullptr || *text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(*text - '0');
        if (count > (UINT64_MAX - digit) / 10) return false;
        count = count * 10 + digit;
    }
    return true;
}

// One read request per block, as the input stream makes them.
bool read_to_end() {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, input_block, BLOCK_SIZE);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
    }
}

std::int64_t clock_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Busy until `nanoseconds` have passed since `from`; the time it ended.
std::int64_t spend_from(std::int64_t from, std::uint64_t nanoseconds) {
    std::int64_t now = clock_ns();
    while (static_cast<std::uint64_t>(now - from) < nanoseconds) now = clock_ns();
    return now;
}

// The count in blocks, or in `writes` parts of as even a size as it allows
// (0: in blocks); `spend` nanoseconds before each write (0: none). The time
// is counted from the end of the last write, so the write's own time is
// not spent twice.
bool write_report(std::uint64_t count, std::uint64_t writes, std::uint64_t spend) {
    for (std::size_t i = 0; i < BLOCK_SIZE; ++i) output_block[i] = ' ';
    std::int64_t written_at = spend != 0 ? clock_ns() : 0;
    while (count > 0) {
        std::size_t part = count < BLOCK_SIZE ? static_cast<std::size_t>(count) : BLOCK_SIZE;
        if (writes != 0) {
            const std::uint64_t even = (count + writes - 1) / writes;
            part = static_cast<std::size_t>(even < BLOCK_SIZE ? even : BLOCK_SIZE);
            --writes;
        }
        if (spend != 0) spend_from(written_at, spend);
        const ssize_t put = ::write(STDOUT_FILENO, output_block, part);
        if (spend != 0) written_at = clock_ns();
        if (put < 0 && errno == EINTR) continue;
        if (put != static_cast<ssize_t>(part)) return false;
        count -= part;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t report_bytes = 0;
    std::uint64_t writes = 0;
    std::uint64_t spend = 0;
    int next = 1;
    bool parsed = true;
    if (argc > next + 1 && __builtin_strcmp(argv[next], "--spend") == 0) {
        parsed = parse_count(argv[next + 1], spend);
        next += 2;
    }
    const int left = argc - next;
    const bool by_lines = left == 3 && __builtin_strcmp(argv[next], "--writes") == 0;
    parsed = parsed &&
             (by_lines ? parse_count(argv[next + 1], writes) && writes != 0 && parse_count(argv[next + 2], report_bytes)
                       : left == 1 && parse_count(argv[next], report_bytes));
    if (!parsed) {
        static const char USAGE[] =
            "usage: floor [--spend NANOSECONDS] REPORT_BYTES\n"
            "       floor [--spend NANOSECONDS] --writes LINES REPORT_BYTES\n";
        (void)!::write(STDERR_FILENO, USAGE, sizeof USAGE - 1);
        return EXIT_WRONG_ARGUMENT;
    }
    if (!read_to_end()) return EXIT_TRANSFER_FAILED;
    if (!write_report(report_bytes, writes, spend)) return EXIT_TRANSFER_FAILED;
    return 0;
}
