#include "calculator/startup.hpp"

#include "arithmetic/control.hpp"
#include "textnum/environment.hpp"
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
    const char* value = textnum::environment_value("87");
    if (value == nullptr) return Declaration{false, false};
    return Declaration{true, value[0] == 'Y' || value[0] == 'y'};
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
