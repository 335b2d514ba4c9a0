// ExtReal results compared by their 80 bits: "SSSS:SSSSSSSSSSSSSSSS", the
// sign and biased exponent, then the significand, so a failing row prints
// the bits that differ.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "arithmetic/ext_real.hpp"

inline std::string bits_text(arithmetic::ExtReal x) {
    const arithmetic::ExtBits b = x.bits();
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(b.sign_exponent),
                  static_cast<unsigned long long>(b.significand));
    return text;
}

inline std::string bits_text(std::uint16_t sign_exponent, std::uint64_t significand) {
    return bits_text(arithmetic::ExtReal::from_bits(sign_exponent, significand));
}
