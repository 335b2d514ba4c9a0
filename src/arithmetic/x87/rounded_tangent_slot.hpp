// The slot of the rounded tangent's cache (x87/rounded_tangent.cpp) that
// keeps an operand's tangent, one of 256: for the tests that make two
// operands share one. Not part of the backend's interface.
#pragma once

#include "arithmetic/types.hpp"

namespace arithmetic::x87 {

unsigned rounded_tangent_slot(ExtBits operand);

}  // namespace arithmetic::x87
