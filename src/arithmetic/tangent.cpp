// The tangent in an MPFR number of 64 bits with the extended format's
// exponent range: the operand's bits loaded exactly, mpfr_tan rounded to
// nearest even, a tiny result rounded once more onto the denormal grid, and
// the result packed back. No allocation: the two numbers' limbs live beside
// them (MPFR's custom interface), and the GMP integers mpfr_tan works with
// come from the static pool.
#include "arithmetic/tangent.hpp"

#include <gmp.h>
#include <mpfr.h>

#include "arithmetic/mpfr/gmp_memory_pool.hpp"
#include "arithmetic/mpfr_number.hpp"

namespace arithmetic {

namespace {

using mpfr_number::EXPONENT_OFFSET;
using mpfr_number::GREATEST_EXPONENT;
using mpfr_number::LEAST_EXPONENT;
using mpfr_number::loaded;
using mpfr_number::Number;
using mpfr_number::PRECISION;
using mpfr_number::significand_of;
using mpfr_number::SMALLEST_NORMAL_EXPONENT;

Number operand_number;
Number result_number;

// Once, before the first MPFR call of this unit: a plain flag, not a
// guarded static (one thread; no C++ run-time support is called for).
bool numbers_prepared = false;

[[gnu::cold, gnu::noinline]] void prepare_numbers() {
    mpfr::install_gmp_memory_pool();
    mpfr_custom_init_set(result_number.value, MPFR_ZERO_KIND, 0, PRECISION, result_number.limbs);
    numbers_prepared = true;
}

// The tangent of a non-zero operand below 2^63 is neither zero nor an
// infinity: a finite value on the extended grid, a denormal's significand
// MPFR's shifted right by the difference to field 1.
ExtBits stored_result() {
    const mpfr_srcptr r = result_number.value;
    const std::uint16_t sign = mpfr_signbit(r) ? EXT_SIGN_BIT : std::uint16_t{0};
    const mpfr_exp_t field = mpfr_get_exp(r) + EXPONENT_OFFSET;
    const std::uint64_t significand = significand_of(result_number);
    if (field >= 1) return ExtBits{significand, static_cast<std::uint16_t>(sign | field)};
    return ExtBits{significand >> (1 - field), sign};
}

}  // namespace

RoundedTangent correctly_rounded_tangent(ExtBits operand) {
    if (!numbers_prepared) prepare_numbers();
    // MPFR's exponent range belongs to the whole thread: the extended one
    // for this call, and whatever was found put back.
    const mpfr_exp_t found_least = mpfr_get_emin();
    const mpfr_exp_t found_greatest = mpfr_get_emax();
    const bool changed = found_least != LEAST_EXPONENT || found_greatest != GREATEST_EXPONENT;
    if (changed) {
        mpfr_set_emin(LEAST_EXPONENT);
        mpfr_set_emax(GREATEST_EXPONENT);
    }

    int ternary = mpfr_tan(result_number.value, loaded(operand_number, operand), MPFR_RNDN);
    const bool tiny = mpfr_get_exp(result_number.value) < SMALLEST_NORMAL_EXPONENT;
    if (tiny) ternary = mpfr_subnormalize(result_number.value, ternary, MPFR_RNDN);
    std::uint16_t flags = 0;
    if (ternary != 0) flags = tiny ? SW_PRECISION | SW_UNDERFLOW : SW_PRECISION;
    const ExtBits y = stored_result();

    if (changed) {
        mpfr_set_emin(found_least);
        mpfr_set_emax(found_greatest);
    }
    return RoundedTangent{y, flags};
}

}  // namespace arithmetic
