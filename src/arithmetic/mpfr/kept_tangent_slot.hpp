// The slot of the mpfr backend's table of tangents (mpfr/backend.cpp) that
// keeps an operand's tangent, one of 256 (of two entries each): for the
// tests that make operands share one. Not part of the backend's interface.
#pragma once

#include "arithmetic/types.hpp"

namespace arithmetic::mpfr {

unsigned kept_tangent_slot(ExtBits operand);

}  // namespace arithmetic::mpfr
