// Reference values computed with MPFR: the ExtReal nearest to a real number,
// for the tests that check the program's hand-typed constants and tables
// against what they stand for. Only where MPFR is at hand
// (STERVOLR_TESTS_WITH_MPFR); a Windows build leaves these tests out.
#pragma once

#if defined(STERVOLR_TESTS_WITH_MPFR)

#include <cstdint>
#define MPFR_USE_INTMAX_T
#include <mpfr.h>

#include "arithmetic/types.hpp"

namespace mpfr_reference {

inline constexpr mpfr_prec_t EXT_PRECISION = 64;
// Far more bits than the 64 kept: room for a bound on either side.
inline constexpr mpfr_prec_t WORKING_PRECISION = 256;

// One MPFR number, cleared at the end of its scope.
class Number {
public:
    explicit Number(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
    ~Number() { mpfr_clear(value_); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// A positive normal number of 64 bits as its 80-bit pattern.
inline arithmetic::ExtBits bits_of(mpfr_srcptr x) {
    Number scaled(EXT_PRECISION);
    const mpfr_exp_t e = mpfr_get_exp(x);                         // x = 0.1... x 2^e
    mpfr_mul_2si(scaled.get(), x, EXT_PRECISION - e, MPFR_RNDN);  // exact: an integer of 64 bits
    const auto significand = static_cast<std::uint64_t>(mpfr_get_uj(scaled.get(), MPFR_RNDZ));
    return arithmetic::ExtBits{significand, static_cast<std::uint16_t>(e - 1 + arithmetic::EXT_EXPONENT_BIAS)};
}

// What an exact value rounds to, from two bounds around it: both bounds
// rounded to 64 bits, to nearest, must agree, and then the exact value
// between them rounds there too. `found` is false when they do not (the
// bounds too far apart to tell).
struct Nearest {
    bool found;
    arithmetic::ExtBits bits;
};

inline Nearest nearest_between(mpfr_srcptr lower, mpfr_srcptr upper) {
    Number low(EXT_PRECISION);
    Number high(EXT_PRECISION);
    mpfr_set(low.get(), lower, MPFR_RNDN);
    mpfr_set(high.get(), upper, MPFR_RNDN);
    if (!mpfr_equal_p(low.get(), high.get())) return Nearest{false, {}};
    return Nearest{true, bits_of(low.get())};
}

// pi / divisor and multiplier / divisor (divisor > 0), to the nearest ExtReal.
inline Nearest nearest_pi_over(unsigned long divisor) {
    Number lower(WORKING_PRECISION);
    Number upper(WORKING_PRECISION);
    mpfr_const_pi(lower.get(), MPFR_RNDD);
    mpfr_const_pi(upper.get(), MPFR_RNDU);
    mpfr_div_ui(lower.get(), lower.get(), divisor, MPFR_RNDD);
    mpfr_div_ui(upper.get(), upper.get(), divisor, MPFR_RNDU);
    return nearest_between(lower.get(), upper.get());
}

inline Nearest nearest_quotient(unsigned long multiplier, unsigned long divisor) {
    Number lower(WORKING_PRECISION);
    Number upper(WORKING_PRECISION);
    mpfr_set_ui(lower.get(), multiplier, MPFR_RNDN);  // exact
    mpfr_set_ui(upper.get(), multiplier, MPFR_RNDN);
    mpfr_div_ui(lower.get(), lower.get(), divisor, MPFR_RNDD);
    mpfr_div_ui(upper.get(), upper.get(), divisor, MPFR_RNDU);
    return nearest_between(lower.get(), upper.get());
}

// 10^n to the nearest ExtReal (MPFR rounds a power correctly), and whether
// that is 10^n exactly.
struct PowerOfTen {
    arithmetic::ExtBits bits;
    bool exact;
};

inline PowerOfTen power_of_ten(unsigned long n) {
    Number power(EXT_PRECISION);
    const int ternary = mpfr_ui_pow_ui(power.get(), 10, n, MPFR_RNDN);
    return PowerOfTen{bits_of(power.get()), ternary == 0};
}

}  // namespace mpfr_reference

#endif
