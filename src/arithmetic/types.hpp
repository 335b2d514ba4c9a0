// What both arithmetic backends share: the 80-bit pattern of an ExtReal,
// the exception flags with the x87's status-word bits, the control words,
// and the results of a comparison, a partial remainder and a partial
// tangent. Nothing here computes.
#pragma once

#include <cstdint>

namespace arithmetic {

// The bits of an ExtReal: the 64-bit significand with its explicit integer
// bit (bit 63), and the sign (bit 15) with the biased exponent (bits 0-14,
// bias 16383). 1.0 is 3FFFh:8000000000000000h.
struct ExtBits {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
};

inline constexpr std::uint16_t EXT_SIGN_BIT = 0x8000;
inline constexpr std::uint16_t EXT_EXPONENT_FIELD = 0x7FFF;
inline constexpr std::int32_t EXT_EXPONENT_BIAS = 16383;
inline constexpr std::uint64_t EXT_INTEGER_BIT = 0x8000000000000000;

// x87 control words (16 bits each). Bits 0-5 mask invalid, denormal,
// zero-divide, overflow, underflow and precision; 8-9 = 11b: 64-bit
// significand; 10-11 = 00b: round to nearest even; 12 = 1: affine infinity.
inline constexpr std::uint16_t CW_OLDER_GEN = 0x1330;   // denormal operands unmasked
inline constexpr std::uint16_t CW_LATER_GEN = 0x1332;   // denormal operands masked
inline constexpr std::uint16_t CW_CONVERSION = 0x133F;  // every exception masked
// Every word the program loads rounds to nearest with the 64-bit
// significand. The compiler relies on it too: it loads PI_EXT with FLDPI,
// which rounds under the rounding control, and 1 and 0 with FLD1 and FLDZ.
inline constexpr std::uint16_t CW_PRECISION_ROUNDING = 0x0F00;
inline constexpr std::uint16_t CW_64_BITS_TO_NEAREST = 0x0300;
static_assert((CW_OLDER_GEN & CW_PRECISION_ROUNDING) == CW_64_BITS_TO_NEAREST &&
              (CW_LATER_GEN & CW_PRECISION_ROUNDING) == CW_64_BITS_TO_NEAREST &&
              (CW_CONVERSION & CW_PRECISION_ROUNDING) == CW_64_BITS_TO_NEAREST);
// Bit 6 is reserved: it reads back as 1 whatever was loaded.
inline constexpr std::uint16_t CW_RESERVED_READS_SET = 0x0040;
// The word a reset leaves: every exception masked, 64-bit significand,
// round to nearest, projective infinity.
inline constexpr std::uint16_t CW_AFTER_RESET = 0x037F;

// The exception flags, as the x87 status word holds them (bits 0-5), and
// the condition codes a comparison leaves there.
inline constexpr std::uint16_t SW_INVALID = 0x0001;
inline constexpr std::uint16_t SW_DENORMAL = 0x0002;
inline constexpr std::uint16_t SW_ZERO_DIVIDE = 0x0004;
inline constexpr std::uint16_t SW_OVERFLOW = 0x0008;
inline constexpr std::uint16_t SW_UNDERFLOW = 0x0010;
inline constexpr std::uint16_t SW_PRECISION = 0x0020;
inline constexpr std::uint16_t SW_EXCEPTIONS = 0x003F;
inline constexpr std::uint16_t SW_C0 = 0x0100;
inline constexpr std::uint16_t SW_C1 = 0x0200;
inline constexpr std::uint16_t SW_C2 = 0x0400;
inline constexpr std::uint16_t SW_C3 = 0x4000;

// The exceptions that end the program: invalid operation, zero divide and
// overflow, unmasked in the calculator's control word of either generation.
// Denormal operands, underflow and inexact results are silent.
inline constexpr std::uint16_t CALCULATOR_FAULTS = SW_INVALID | SW_ZERO_DIVIDE | SW_OVERFLOW;
static_assert((~CW_LATER_GEN & SW_EXCEPTIONS & ~SW_DENORMAL) == CALCULATOR_FAULTS &&
              (~CW_OLDER_GEN & SW_EXCEPTIONS & ~SW_DENORMAL) == CALCULATOR_FAULTS);

// The partial tangent reduces only a finite |a| below 2^63: exponent field
// 403Eh is 2^63.
inline constexpr std::uint16_t FIRST_UNREDUCED_TANGENT_FIELD = EXT_EXPONENT_BIAS + 63;

// a against b. A NaN on either side is unordered (and an invalid operation).
enum class Comparison : std::uint8_t { Less, Equal, Greater, Unordered };

}  // namespace arithmetic
