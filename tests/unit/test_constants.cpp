// The constants of the formulas, bit for bit: each must be the ExtReal
// nearest to the real number it stands for, as MPFR computes it, since
// every report digit depends on its last bit.
#include <gtest/gtest.h>

#include <string>

#include "arithmetic/checked.hpp"
#include "calculator/report_lines.hpp"
#include "ext_bits_text.hpp"
#include "mpfr_reference.hpp"

#if defined(STERVOLR_TESTS_WITH_MPFR)

namespace {

struct ConstantRow {
    const char* name;
    arithmetic::ExtReal value;
    mpfr_reference::Nearest (*nearest)();
};

class Constant : public ::testing::TestWithParam<ConstantRow> {};

TEST_P(Constant, IsTheNearestExtReal) {
    const ConstantRow& row = GetParam();
    const mpfr_reference::Nearest nearest = row.nearest();
    ASSERT_TRUE(nearest.found) << "the bounds do not decide the rounding";
    EXPECT_EQ(bits_text(row.value), bits_text(nearest.bits.sign_exponent, nearest.bits.significand));
}

const ConstantRow CONSTANT_ROWS[] = {
    {"pi", calculator::PI_EXT, [] { return mpfr_reference::nearest_pi_over(1); }},
    {"four_thirds", calculator::FOUR_THIRDS_EXT, [] { return mpfr_reference::nearest_quotient(4, 3); }},
    {"deg_to_rad", calculator::DEG_TO_RAD_EXT, [] { return mpfr_reference::nearest_pi_over(180); }},
    {"pi_quarter", arithmetic::PI_QUARTER_EXT, [] { return mpfr_reference::nearest_pi_over(4); }},
};

INSTANTIATE_TEST_SUITE_P(Formulas, Constant, ::testing::ValuesIn(CONSTANT_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

// The sine and cosine reduce by PI_EXT / 4 itself: the nearest to pi / 4 is
// exactly that, one exponent step below PI_EXT times two.
TEST(PiQuarter, IsPiExtOverFourExactly) {
    const arithmetic::ExtBits pi = calculator::PI_EXT.bits();
    const arithmetic::ExtBits quarter = arithmetic::PI_QUARTER_EXT.bits();
    EXPECT_EQ(quarter.significand, pi.significand);
    EXPECT_EQ(quarter.sign_exponent, pi.sign_exponent - 2);
}

}  // namespace

#endif
