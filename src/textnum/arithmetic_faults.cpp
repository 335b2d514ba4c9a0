/*
 * Turns the arithmetic's fault bits, which carry no place, into a run-time error at the place
 * fault_site stored last.
 */
#include "textnum/arithmetic_faults.hpp"

#include <cstdint>

#include "arithmetic/checked.hpp"
#include "arithmetic/types.hpp"
#include "textnum/run_time_errors.hpp"
#include "textnum/termination.hpp"

namespace textnum {

using arithmetic::SW_INVALID;
using arithmetic::SW_ZERO_DIVIDE;

namespace {
ErrorLocation current_site = NO_LOCATION;
}  // namespace

void fault_site(ErrorLocation where) { current_site = where; }

void start_arithmetic_faults() {
    // Otherwise a fault before the first fault_site could report a place left from an earlier run.
    current_site = NO_LOCATION;
    arithmetic::set_fault_handler(raise_arithmetic_fault);
}

void raise_arithmetic_fault(std::uint16_t faults) {
    // Stays for a mask with neither bit tested below, even 0.
    std::uint16_t number = ERROR_OVERFLOW;
    if ((faults & SW_INVALID) != 0)
        number = ERROR_INVALID_OPERATION;
    else if ((faults & SW_ZERO_DIVIDE) != 0)
        number = ERROR_ZERO_DIVIDE;
    raise_run_time_error(number, current_site);
}

}  // namespace textnum
