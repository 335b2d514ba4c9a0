#include "arithmetic/checked.hpp"

#include "arithmetic/control.hpp"

namespace textnum {

void arithmetic_fault(std::uint16_t status) {
    reset_arithmetic();
    load_arithmetic_control_word(host_control_word(calculator_control_word()));
    on_arithmetic_fault(status & CALCULATOR_FAULTS);
}

ExtReal sqrt_ext(ExtReal x) { return checked_sqrt(x); }

}  // namespace textnum
