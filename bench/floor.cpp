// floor: the least a program can do that keeps the calculator's hand-over
// of its streams: the calculator's system calls on standard input and
// standard output, in their order, with nothing between them. It reads
// standard input as the input stream does, 8 KiB a read from a file it can
// seek in and 128 bytes from anything else, to the end; after each read it
// writes the share of the report that the bytes read so far stand for, as
// the calculator writes a command's report after reading its lines (the
// input's size from fstat(2); where it has none, the whole report after
// the last read); the report's bytes go in 128-byte write(2) calls, the
// last one shorter. To a pipe it looks for room (poll(2) with no wait)
// whenever the room known since the last look falls short of the next
// write, as the report stream does: a look finds a free page, PIPE_BUF
// bytes, so one look per 32 writes. Nothing else: no stdio, no banner, no
// arithmetic, no text, so its time is the system calls and the process
// start and end alone. The benchmark times the program against it.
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
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace {

constexpr std::size_t BLOCK_SIZE = 128;        // the streams' buffer size
constexpr std::size_t READ_AHEAD_SIZE = 8192;  // what the input stream reads from a file at a time
constexpr int EXIT_WRONG_ARGUMENT = 2;
constexpr int EXIT_TRANSFER_FAILED = 3;

unsigned char input_block[READ_AHEAD_SIZE];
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

// The report's writes: `count` bytes in blocks, or in `writes` parts of as
// even a size as it allows (0: in blocks); `spend` nanoseconds before each
// write (0: none), counted from the end of the last write, so the write's
// own time is not spent twice.
struct Report {
    std::uint64_t count;
    std::uint64_t writes;
    std::uint64_t spend;
    bool pipe;                // standard output is a pipe: looked at for room
    std::size_t room_known;   // bytes a write takes without waiting, since the last look
    std::int64_t written_at;  // the end of the last write, when spending
};

std::size_t next_part(const Report& report) {
    std::size_t part = report.count < BLOCK_SIZE ? static_cast<std::size_t>(report.count) : BLOCK_SIZE;
    if (report.writes != 0) {
        const std::uint64_t even = (report.count + report.writes - 1) / report.writes;
        part = static_cast<std::size_t>(even < BLOCK_SIZE ? even : BLOCK_SIZE);
    }
    return part;
}

// Writes the report's parts while `left_after` bytes or more stay unwritten
// after the part; false on a failed write.
bool write_report_down_to(Report& report, std::uint64_t left_after) {
    while (report.count > 0) {
        const std::size_t part = next_part(report);
        if (report.count - part < left_after) return true;
        if (report.pipe && report.room_known < part) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            (void)poll(&ready, 1, 0);
            report.room_known = PIPE_BUF;
        }
        if (report.spend != 0) spend_from(report.written_at, report.spend);
        const ssize_t put = ::write(STDOUT_FILENO, output_block, part);
        if (report.spend != 0) report.written_at = clock_ns();
        if (put < 0 && errno == EINTR) continue;
        if (put != static_cast<ssize_t>(part)) return false;
        report.room_known = report.room_known > part ? report.room_known - part : 0;
        report.count -= part;
        if (report.writes != 0) --report.writes;
    }
    return true;
}

// Reads standard input to its end as the input stream does, the report's
// share written after each read; false on a failed read or write.
bool run(Report& report) {
    struct stat input {};
    const bool file = fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) && input.st_size > 0 &&
                      lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0;
    const std::size_t read_size = file ? READ_AHEAD_SIZE : BLOCK_SIZE;
    const std::uint64_t input_size = file ? static_cast<std::uint64_t>(input.st_size) : 0;
    const std::uint64_t report_size = report.count;
    std::uint64_t read_in_all = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, input_block, read_size);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        read_in_all += static_cast<std::uint64_t>(got);
        if (input_size != 0 && read_in_all < input_size) {
            // report_size * read_in_all / input_size, with no product past
            // 64 bits for any input below 4 GiB.
            const std::uint64_t due =
                report_size / input_size * read_in_all + report_size % input_size * read_in_all / input_size;
            if (!write_report_down_to(report, report_size - due)) return false;
        }
    }
    return write_report_down_to(report, 0);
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
    for (std::size_t i = 0; i < BLOCK_SIZE; ++i) output_block[i] = ' ';
    struct stat output {};
    Report report{report_bytes,
                  writes,
                  spend,
                  fstat(STDOUT_FILENO, &output) == 0 && S_ISFIFO(output.st_mode),
                  0,
                  spend != 0 ? clock_ns() : 0};
    return run(report) ? 0 : EXIT_TRANSFER_FAILED;
}
