// floor: the least a program can do that keeps the calculator's hand-over
// of its streams: it reads standard input in 128-byte read(2) calls to the
// end, then writes exactly the report's byte count to standard output in
// 128-byte write(2) calls, the last one shorter. Nothing else: no stdio, no
// banner, no arithmetic, no text, so its time is the system calls and the
// process start and end alone. The benchmark times the program against it.
// With --writes, the floor of a report to a device, to which the program
// hands over every line as it ends: the bytes in LINES write(2) calls, as
// even as the count allows (the report's lines are shorter than a block).
//
//   floor REPORT_BYTES
//   floor --writes LINES REPORT_BYTES
//
// REPORT_BYTES (and LINES) are the size (and the lines) of the report a real
// run of the program wrote for the same batch. Exit codes: 0 done, 2 a wrong argument, 3 a read or a
// write that failed or took fewer bytes.
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>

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

// The count in blocks, or in `writes` parts of as even a size as it allows
// (0: in blocks).
bool write_report(std::uint64_t count, std::uint64_t writes) {
    for (std::size_t i = 0; i < BLOCK_SIZE; ++i) output_block[i] = ' ';
    while (count > 0) {
        std::size_t part = count < BLOCK_SIZE ? static_cast<std::size_t>(count) : BLOCK_SIZE;
        if (writes != 0) {
            const std::uint64_t even = (count + writes - 1) / writes;
            part = static_cast<std::size_t>(even < BLOCK_SIZE ? even : BLOCK_SIZE);
            --writes;
        }
        const ssize_t put = ::write(STDOUT_FILENO, output_block, part);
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
    const bool by_lines = argc == 4 && __builtin_strcmp(argv[1], "--writes") == 0;
    const bool parsed = by_lines ? parse_count(argv[2], writes) && writes != 0 && parse_count(argv[3], report_bytes)
                                 : argc == 2 && parse_count(argv[1], report_bytes);
    if (!parsed) {
        static const char USAGE[] = "usage: floor REPORT_BYTES\n       floor --writes LINES REPORT_BYTES\n";
        (void)!::write(STDERR_FILENO, USAGE, sizeof USAGE - 1);
        return EXIT_WRONG_ARGUMENT;
    }
    if (!read_to_end()) return EXIT_TRANSFER_FAILED;
    if (!write_report(report_bytes, writes)) return EXIT_TRANSFER_FAILED;
    return 0;
}
