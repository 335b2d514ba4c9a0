#include "arithmetic/checked.hpp"

#include "arithmetic/control.hpp"

namespace arithmetic {

namespace {
FaultHandler installed_fault_handler = nullptr;
}  // namespace

void set_fault_handler(FaultHandler handler) { installed_fault_handler = handler; }

FaultHandler fault_handler() { return installed_fault_handler; }

void arithmetic_fault(std::uint16_t status) {
    reset_arithmetic();
    load_arithmetic_control_word(host_control_word(calculator_control_word()));
    if (installed_fault_handler != nullptr) installed_fault_handler(status & CALCULATOR_FAULTS);
    // Only a fault before start-up installed the handler, or a handler that
    // returned, comes here: faults of the program itself, which its tests
    // rule out. A formula must not go on with the value the fault made, and
    // the arithmetic has no way of its own to end the program: it stops at
    // once.
    __builtin_trap();
}

ExtReal sqrt_ext(ExtReal x) { return checked_sqrt(x); }

}  // namespace arithmetic
