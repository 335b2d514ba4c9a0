// The arithmetic's faults as run-time errors: the place each statement of a
// formula names before it runs, and the receiver the arithmetic hands a
// fault to (start_arithmetic_faults installs it as the arithmetic's fault
// handler), which ends the program with error 207, 200 or 205 at that place.
#pragma once

#include <cstdint>

#include "textnum/termination.hpp"

namespace textnum {

// The fault table: the first of invalid operation, zero divide and
// overflow in `faults` decides the number.
[[noreturn]] void raise_arithmetic_fault(std::uint16_t faults);

// The place of the statement whose operations run next; a fault is
// reported there. The calculator names each statement of its formulas
// before it evaluates it.
void fault_site(ErrorLocation where);

// Installs raise_arithmetic_fault as the arithmetic's fault handler, no
// statement's place named yet.
void start_arithmetic_faults();

}  // namespace textnum
