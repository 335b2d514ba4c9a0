// The mpfr backend within a process whose other users of MPFR may set its
// exponent range: every operation computes under the extended format's
// range whatever range it finds, and leaves the range found as it was.
#include <gtest/gtest.h>

#include <string>

#include "arithmetic/checked.hpp"
#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "ext_bits_text.hpp"

#if defined(STERVOLR_ARITHMETIC_MPFR)
#include <mpfr.h>

namespace {

using arithmetic::ExtReal;

// One result of every kind of operation that reaches MPFR, with the flags
// it raised: the bits and the status as text.
std::string outcomes() {
    const ExtReal largest_denormal_doubled = ExtReal::from_bits(0x0001, 0xFFFFFFFFFFFFFFFF);
    const ExtReal half = ExtReal::from_bits(0x3FFE, 0x8000000000000000);
    const ExtReal largest = ExtReal::from_bits(0x7FFE, 0xFFFFFFFFFFFFFFFF);
    const ExtReal three = ExtReal::from_bits(0x4000, 0xC000000000000000);
    const ExtReal tiny = ExtReal::from_bits(0x0000, 0x0000000000000003);
    std::string text;
    const auto add = [&text](ExtReal value) {
        text +=
            bits_text(value) + " " + std::to_string(arithmetic::arithmetic_status() & arithmetic::SW_EXCEPTIONS) + "\n";
        arithmetic::backend::clear_flags();
    };
    arithmetic::backend::clear_flags();
    add(arithmetic::ext_mul(largest_denormal_doubled, half));  // onto the denormal grid: a tie, to even
    add(arithmetic::ext_mul(tiny, half));
    add(arithmetic::ext_add(largest, largest));  // overflow
    add(arithmetic::ext_div(three, largest));
    add(arithmetic::ext_sqrt(three));
    add(arithmetic::ext_round_to_integer(ExtReal::from_bits(0x403C, 0xFFFFFFFFFFFFFFFF)));
    add(arithmetic::ext_partial_remainder(ExtReal::from_bits(0x403D, 0xC90FDAA22168C235), arithmetic::PI_QUARTER_EXT)
            .remainder);
    add(arithmetic::ext_partial_tangent(ExtReal::from_bits(0x3F00, 0x8000000000000001)).y);
    add(arithmetic::ext_partial_tangent(three).y);
    return text;
}

struct Range {
    const char* name;
    mpfr_exp_t least;
    mpfr_exp_t greatest;
};

TEST(MpfrExponentRange, AnotherRangeGivesTheSameBitsAndStays) {
    const std::string own = outcomes();
    EXPECT_NE(own.find("0001:8000000000000000 48"), std::string::npos) << own;  // the tie, inexact and underflow
    const mpfr_exp_t least = mpfr_get_emin();
    const mpfr_exp_t greatest = mpfr_get_emax();
    for (const Range range : {Range{"MPFR's widest", mpfr_get_emin_min(), mpfr_get_emax_max()},
                              Range{"MPFR's default", -((mpfr_exp_t{1} << 30) - 1), (mpfr_exp_t{1} << 30) - 1},
                              Range{"narrow", -100, 100}, Range{"narrow above", -16444, 1000}}) {
        ASSERT_EQ(mpfr_set_emin(range.least), 0) << range.name;
        ASSERT_EQ(mpfr_set_emax(range.greatest), 0) << range.name;
        EXPECT_EQ(outcomes(), own) << range.name;
        EXPECT_EQ(mpfr_get_emin(), range.least) << range.name;
        EXPECT_EQ(mpfr_get_emax(), range.greatest) << range.name;
    }
    mpfr_set_emin(least);
    mpfr_set_emax(greatest);
}

}  // namespace
#endif
