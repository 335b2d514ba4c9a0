// One operation of the arithmetic interface run on both backends from the
// same 80-bit operands, and what of the two outcomes must agree: the result
// bits, every exception flag but the denormal-operand one (which the mpfr
// backend does not keep), the comparison, FISTP's integer, and FPREM's
// quotient bits and completion. The x87 is the reference. The
// tangent is the one result exempt from bit equality: the x87's FPTAN is not
// correctly rounded, and its distance from the mpfr backend's is measured
// in units in the last place.
//
// Each run clears the backend's flags first and reads them right after, so
// no flag of an earlier operation is counted. The x87 must run under the
// reset word 037Fh (every exception masked, 64 bits, to nearest).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "arithmetic/mpfr/backend.hpp"
#include "arithmetic/x87/backend.hpp"

namespace differential {

using arithmetic::ExtBits;

constexpr ExtBits ext(std::uint16_t sign_exponent, std::uint64_t significand) {
    return ExtBits{significand, sign_exponent};
}

enum class Operation : std::uint8_t {
    // of a and b
    Add,
    Sub,
    Mul,
    Div,
    AddReporting,
    SubReporting,
    MulReporting,
    DivReporting,
    Compare,
    PartialRemainder,
    // of a alone
    Sqrt,
    SqrtReporting,
    RoundToInteger,
    Negate,
    Abs,
    ToInt64,
    PartialTangent,
};

inline constexpr Operation BINARY_OPERATIONS[] = {
    Operation::Add,          Operation::Sub,
    Operation::Mul,          Operation::Div,
    Operation::AddReporting, Operation::SubReporting,
    Operation::MulReporting, Operation::DivReporting,
    Operation::Compare,      Operation::PartialRemainder,
};

inline constexpr Operation UNARY_OPERATIONS[] = {
    Operation::Sqrt, Operation::SqrtReporting, Operation::RoundToInteger, Operation::Negate,
    Operation::Abs,  Operation::ToInt64,       Operation::PartialTangent,
};

inline constexpr int OPERATION_COUNT = static_cast<int>(Operation::PartialTangent) + 1;

inline const char* operation_name(Operation op) {
    switch (op) {
        case Operation::Add: return "add";
        case Operation::Sub: return "sub";
        case Operation::Mul: return "mul";
        case Operation::Div: return "div";
        case Operation::AddReporting: return "add_reporting";
        case Operation::SubReporting: return "sub_reporting";
        case Operation::MulReporting: return "mul_reporting";
        case Operation::DivReporting: return "div_reporting";
        case Operation::Compare: return "compare";
        case Operation::PartialRemainder: return "partial_remainder";
        case Operation::Sqrt: return "sqrt";
        case Operation::SqrtReporting: return "sqrt_reporting";
        case Operation::RoundToInteger: return "round_to_integer";
        case Operation::Negate: return "negate";
        case Operation::Abs: return "abs";
        case Operation::ToInt64: return "to_int64";
        case Operation::PartialTangent: return "partial_tangent";
    }
    return "?";
}

inline bool is_binary(Operation op) { return op <= Operation::PartialRemainder; }

// What an operation delivers, in bits; the fields an operation does not
// produce stay zero.
struct Outcome {
    ExtBits value{};           // the result, the remainder, the tangent's Y
    ExtBits x{};               // the tangent's X
    std::int64_t integer{};    // FISTP's integer, the Comparison, the quotient bits
    std::uint16_t faults{};    // the status word after the operation, & CALCULATOR_FAULTS
    std::uint16_t flags{};     // the status word after the operation, & COMPARED_FLAGS
    std::uint16_t reported{};  // the status a reporting form returns, & CALCULATOR_FAULTS
    bool incomplete{};
};

// Each backend's functions under one set of names.
#define DIFFERENTIAL_BACKEND(name, space)                                    \
    struct name {                                                            \
        using Value = space::Value;                                          \
        static constexpr auto& value_from_bits = space::value_from_bits;     \
        static constexpr auto& bits_of = space::bits_of;                     \
        static constexpr auto& clear_flags = space::clear_flags;             \
        static constexpr auto& status_word = space::status_word;             \
        static constexpr auto& add = space::add;                             \
        static constexpr auto& sub = space::sub;                             \
        static constexpr auto& mul = space::mul;                             \
        static constexpr auto& div = space::div;                             \
        static constexpr auto& add_reporting = space::add_reporting;         \
        static constexpr auto& sub_reporting = space::sub_reporting;         \
        static constexpr auto& mul_reporting = space::mul_reporting;         \
        static constexpr auto& div_reporting = space::div_reporting;         \
        static constexpr auto& compare = space::compare;                     \
        static constexpr auto& partial_remainder = space::partial_remainder; \
        static constexpr auto& sqrt = space::sqrt;                           \
        static constexpr auto& sqrt_reporting = space::sqrt_reporting;       \
        static constexpr auto& round_to_integer = space::round_to_integer;   \
        static constexpr auto& negate = space::negate;                       \
        static constexpr auto& abs = space::abs;                             \
        static constexpr auto& to_int64 = space::to_int64;                   \
        static constexpr auto& from_int64 = space::from_int64;               \
        static constexpr auto& partial_tangent = space::partial_tangent;     \
    }

DIFFERENTIAL_BACKEND(X87, arithmetic::x87);
DIFFERENTIAL_BACKEND(Mpfr, arithmetic::mpfr);
#undef DIFFERENTIAL_BACKEND

inline constexpr std::uint16_t FAULTS = arithmetic::CALCULATOR_FAULTS;
// Invalid, zero divide, overflow, underflow and precision.
inline constexpr std::uint16_t COMPARED_FLAGS = arithmetic::SW_EXCEPTIONS & ~arithmetic::SW_DENORMAL;

template <class Backend, class Reported>
void take_reported(Outcome& o, const Reported& r) {
    o.value = Backend::bits_of(r.value);
    o.reported = r.status & FAULTS;
}

// op on a (and b, for a binary operation), with the flags cleared before.
template <class Backend>
Outcome run_on(Operation op, ExtBits a_bits, ExtBits b_bits) {
    const typename Backend::Value a = Backend::value_from_bits(a_bits);
    const typename Backend::Value b = Backend::value_from_bits(b_bits);
    Outcome o;
    Backend::clear_flags();
    switch (op) {
        case Operation::Add: o.value = Backend::bits_of(Backend::add(a, b)); break;
        case Operation::Sub: o.value = Backend::bits_of(Backend::sub(a, b)); break;
        case Operation::Mul: o.value = Backend::bits_of(Backend::mul(a, b)); break;
        case Operation::Div: o.value = Backend::bits_of(Backend::div(a, b)); break;
        case Operation::AddReporting: take_reported<Backend>(o, Backend::add_reporting(a, b)); break;
        case Operation::SubReporting: take_reported<Backend>(o, Backend::sub_reporting(a, b)); break;
        case Operation::MulReporting: take_reported<Backend>(o, Backend::mul_reporting(a, b)); break;
        case Operation::DivReporting: take_reported<Backend>(o, Backend::div_reporting(a, b)); break;
        case Operation::Compare: o.integer = static_cast<std::int64_t>(Backend::compare(a, b)); break;
        case Operation::PartialRemainder: {
            const auto r = Backend::partial_remainder(a, b);
            o.value = Backend::bits_of(r.remainder);
            o.integer = r.quotient_bits;
            o.incomplete = r.incomplete;
            break;
        }
        case Operation::Sqrt: o.value = Backend::bits_of(Backend::sqrt(a)); break;
        case Operation::SqrtReporting: take_reported<Backend>(o, Backend::sqrt_reporting(a)); break;
        case Operation::RoundToInteger: o.value = Backend::bits_of(Backend::round_to_integer(a)); break;
        case Operation::Negate: o.value = Backend::bits_of(Backend::negate(a)); break;
        case Operation::Abs: o.value = Backend::bits_of(Backend::abs(a)); break;
        case Operation::ToInt64: o.integer = Backend::to_int64(a); break;
        case Operation::PartialTangent: {
            const auto t = Backend::partial_tangent(a);
            o.value = Backend::bits_of(t.y);
            o.x = Backend::bits_of(t.x);
            o.incomplete = t.incomplete;
            break;
        }
    }
    o.faults = Backend::status_word() & FAULTS;
    o.flags = Backend::status_word() & COMPARED_FLAGS;
    return o;
}

template <class Backend>
Outcome run_from_int64_on(std::int64_t v) {
    Backend::clear_flags();
    Outcome o;
    o.value = Backend::bits_of(Backend::from_int64(v));
    o.faults = Backend::status_word() & FAULTS;
    o.flags = Backend::status_word() & COMPARED_FLAGS;
    return o;
}

// ---------------------------------------------------------------------------
// Comparing outcomes.

inline bool same_bits(ExtBits a, ExtBits b) {
    return a.sign_exponent == b.sign_exponent && a.significand == b.significand;
}

inline bool is_nan_pattern(ExtBits x) {
    return (x.sign_exponent & arithmetic::EXT_EXPONENT_FIELD) == arithmetic::EXT_EXPONENT_FIELD &&
           (x.significand & 0x7FFFFFFFFFFFFFFF) != 0;
}

// The line of extended values: a finite pattern's place on it, one step
// per significand increment, field 0 counting as field 1 (a denormal step
// is one unit of 2^-16445, as in field 1), negative for a set sign. A
// pseudo-denormal shares its place with the normal of the same value.
__extension__ typedef __int128 Place;

inline Place place_of(ExtBits x) {
    const unsigned field = x.sign_exponent & arithmetic::EXT_EXPONENT_FIELD;
    const Place effective = field == 0 ? 0 : field - 1;
    const Place magnitude = (effective << 63) + static_cast<Place>(x.significand);
    return (x.sign_exponent & arithmetic::EXT_SIGN_BIT) != 0 ? -magnitude : magnitude;
}

// The canonical pattern at a place (a zero for place 0, +0), as far as
// the infinity at field 7FFFh.
inline ExtBits pattern_at(Place place) {
    const bool negative = place < 0;
    Place magnitude = negative ? -place : place;
    const Place infinity_place = static_cast<Place>(arithmetic::EXT_EXPONENT_FIELD) << 63;
    if (magnitude > infinity_place) magnitude = infinity_place;
    const auto field = static_cast<std::uint16_t>(magnitude >> 63);
    const Place offset = field == 0 ? 0 : static_cast<Place>(field - 1) << 63;
    const auto significand = static_cast<std::uint64_t>(magnitude - offset);
    return ext(static_cast<std::uint16_t>(field | (negative ? arithmetic::EXT_SIGN_BIT : 0)), significand);
}

inline bool is_finite_pattern(ExtBits x) {
    return (x.sign_exponent & arithmetic::EXT_EXPONENT_FIELD) != arithmetic::EXT_EXPONENT_FIELD;
}

inline constexpr std::uint64_t UNMEASURABLE_ULPS = UINT64_MAX;

// The distance between two results in units in the last place: the steps
// between their places. Infinities and NaNs that differ are unmeasurable,
// and so is a distance past 2^64 - 2.
inline std::uint64_t ulp_distance(ExtBits a, ExtBits b) {
    if (same_bits(a, b)) return 0;
    if (!is_finite_pattern(a) || !is_finite_pattern(b)) return UNMEASURABLE_ULPS;
    Place d = place_of(a) - place_of(b);
    if (d < 0) d = -d;
    return d >= static_cast<Place>(UNMEASURABLE_ULPS) ? UNMEASURABLE_ULPS : static_cast<std::uint64_t>(d);
}

// Everything the mpfr backend must give exactly as the x87, for op. Of a
// remainder the quotient bits count only when the step completed with a
// number (on a NaN result the x87 leaves C0 and C3 as they were), and its
// value only when complete. Of a tangent only X, the completion and the
// flags: Y is measured apart. An outcome written out by hand (a corner row)
// states the three faults only.
enum class FlagsCompared : std::uint8_t { AllButDenormal, FaultsOnly };

inline bool outcomes_agree(Operation op, const Outcome& x87, const Outcome& mpfr,
                           FlagsCompared compared = FlagsCompared::AllButDenormal) {
    if (x87.faults != mpfr.faults) return false;
    if (compared == FlagsCompared::AllButDenormal && x87.flags != mpfr.flags) return false;
    switch (op) {
        case Operation::Compare:
        case Operation::ToInt64: return x87.integer == mpfr.integer;
        case Operation::PartialRemainder:
            if (x87.incomplete != mpfr.incomplete) return false;
            if (x87.incomplete) return true;
            if (!same_bits(x87.value, mpfr.value)) return false;
            return is_nan_pattern(x87.value) || x87.integer == mpfr.integer;
        case Operation::PartialTangent: return same_bits(x87.x, mpfr.x) && x87.incomplete == mpfr.incomplete;
        default: return same_bits(x87.value, mpfr.value) && x87.reported == mpfr.reported;
    }
}

// ---------------------------------------------------------------------------
// Texts for a failure: the bits of the operands and of both outcomes.

inline std::string bits_text(ExtBits x) {
    char text[24];
    (void)std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(x.sign_exponent),
                        static_cast<unsigned long long>(x.significand));
    return text;
}

inline std::string outcome_text(Operation op, const Outcome& o) {
    char text[160];
    switch (op) {
        case Operation::Compare:
        case Operation::ToInt64:
            (void)std::snprintf(text, sizeof text, "%lld (%016llX) flags %04X", static_cast<long long>(o.integer),
                                static_cast<unsigned long long>(o.integer), static_cast<unsigned>(o.flags));
            break;
        case Operation::PartialRemainder:
            (void)std::snprintf(text, sizeof text, "%s quotient bits %lld%s flags %04X", bits_text(o.value).c_str(),
                                static_cast<long long>(o.integer), o.incomplete ? " incomplete" : "",
                                static_cast<unsigned>(o.flags));
            break;
        case Operation::PartialTangent:
            (void)std::snprintf(text, sizeof text, "Y %s X %s%s flags %04X", bits_text(o.value).c_str(),
                                bits_text(o.x).c_str(), o.incomplete ? " incomplete" : "",
                                static_cast<unsigned>(o.flags));
            break;
        default:
            (void)std::snprintf(text, sizeof text, "%s flags %04X reported %04X", bits_text(o.value).c_str(),
                                static_cast<unsigned>(o.flags), static_cast<unsigned>(o.reported));
            break;
    }
    return text;
}

inline std::string mismatch_text(Operation op, ExtBits a, ExtBits b, const Outcome& x87, const Outcome& mpfr) {
    std::string text = operation_name(op);
    text.append(" ").append(bits_text(a));
    if (is_binary(op)) text.append(" ").append(bits_text(b));
    text.append("\n  x87:  ").append(outcome_text(op, x87));
    text.append("\n  mpfr: ").append(outcome_text(op, mpfr));
    return text;
}

}  // namespace differential
