/*
 * Looks for the environment entry first and runs the probe only when there is none, then either
 * starts the arithmetic or refuses with a message and an exit code.
 */
#include "calculator/startup.hpp"

#include "arithmetic/control.hpp"
#include "host/host.hpp"
#include "textnum/run_time_errors.hpp"
#include "textnum/termination.hpp"

namespace calculator {

namespace {

// The variable named exactly "87": its first character decides. Found is
// false when there is no such entry.
struct Declaration {
    bool found;
    // Means something only when found is true; otherwise the probe's answer replaces it.
    bool present;
};

Declaration declared_coprocessor() {
    for (const char* const* entry = host::environment(); entry != nullptr && *entry != nullptr; ++entry) {
        const char* e = *entry;
        // The tests stop at the first mismatch, so a short entry is not read past its NUL. "87="
        // alone gives found true and present false: a refusal without a probe.
        if (e[0] == '8' && e[1] == '7' && e[2] == '=') return Declaration{true, e[3] == 'Y' || e[3] == 'y'};
    }
    return Declaration{false, false};
}

}  // namespace

void start_arithmetic_or_refuse() {
    const Declaration declared = declared_coprocessor();
    const bool present = declared.found ? declared.present : arithmetic::coprocessor_answers_probe();
    if (!present) {
        textnum::write_direct("Numeric co-processor required\r\n");
        textnum::halt_program(textnum::EXIT_NO_COPROCESSOR);
    }
    arithmetic::start_arithmetic();
}

}  // namespace calculator
