// Whether this machine's x87 gives the partial tangents a golden case was
// recorded with. FPTAN's last bit differs between processor makers for
// some operands, so a report recorded with one maker's tangent holds only
// where the same tangents come out.
//
//   hardware_tangent_check FILE
//
// FILE holds one line per partial tangent the case's run takes: the
// operand and the Y it gave, each as sign-and-exponent and significand in
// hexadecimal ("3FFA EE4BADC9A2DAF922 3FFA EE9098E7E13C230C"); lines
// starting with # are comments. Exit 0 when every tangent comes out as
// recorded, 1 (with the first one that differs on standard output) when
// one does not, 2 when FILE cannot be read.
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "arithmetic/checked.hpp"
#include "arithmetic/control.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hardware_tangent_check FILE\n");
        return 2;
    }
    std::FILE* recorded = std::fopen(argv[1], "r");
    if (recorded == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    // The tangent under the calculator's own control word, as in a run.
    arithmetic::start_arithmetic();
    int checked = 0;
    char line[256];
    while (std::fgets(line, sizeof line, recorded) != nullptr) {
        if (line[0] == '#' || line[0] == '\n') continue;
        std::uint64_t fields[4] = {};
        const char* at = line;
        int parsed = 0;
        for (; parsed < 4; ++parsed) {
            char* end = nullptr;
            errno = 0;
            fields[parsed] = std::strtoull(at, &end, 16);
            if (end == at || errno != 0) break;
            at = end;
        }
        const std::uint64_t limit[4] = {0xFFFF, UINT64_MAX, 0xFFFF, UINT64_MAX};
        bool fits = parsed == 4;
        for (int i = 0; i < 4 && fits; ++i) fits = fields[i] <= limit[i];
        if (!fits) {
            std::fprintf(stderr, "%s: not a line of four hexadecimal numbers: %s", argv[1], line);
            std::fclose(recorded);
            return 2;
        }
        const auto operand_exponent = static_cast<std::uint16_t>(fields[0]);
        const std::uint64_t operand_significand = fields[1];
        const auto tangent_exponent = static_cast<std::uint16_t>(fields[2]);
        const std::uint64_t tangent_significand = fields[3];
        const arithmetic::ExtReal operand = arithmetic::ExtReal::from_bits(operand_exponent, operand_significand);
        const arithmetic::ExtBits y = arithmetic::ext_partial_tangent(operand).y.bits();
        if (y.sign_exponent != tangent_exponent || y.significand != tangent_significand) {
            std::printf("the partial tangent of %04X %016" PRIX64 " is %04X %016" PRIX64
                        " on this processor, recorded as %04X %016" PRIX64 "\n",
                        unsigned{operand_exponent}, operand_significand, unsigned{y.sign_exponent}, y.significand,
                        unsigned{tangent_exponent}, tangent_significand);
            std::fclose(recorded);
            return 1;
        }
        ++checked;
    }
    std::fclose(recorded);
    if (checked == 0) {
        std::fprintf(stderr, "%s: no tangent recorded\n", argv[1]);
        return 2;
    }
    return 0;
}
