#include <gtest/gtest.h>

#include "ext_bits_text.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

#include "textnum/arithmetic.hpp"
#include "textnum/powers_of_ten.hpp"

namespace {

using textnum::ExtReal;

constexpr std::uint16_t BIAS = 16383;

TEST(SmallPowersOfTen, AreTheExactIntegers) {
    std::int32_t power = 1;
    for (int i = 0; i < 8; ++i, power *= 10) EXPECT_EQ(textnum::SMALL_POWERS_OF_TEN[i], power) << "10^" << i;
}

// Each entry as the nearest ExtReal to 10^(8·2^k), worked out with exact
// rational arithmetic.
struct LargePowerRow {
    int k;
    std::uint64_t significand;
    std::int16_t exponent;  // unbiased
};

constexpr LargePowerRow LARGE_POWER_ROWS[] = {
    {0, 0xBEBC200000000000, 26},    {1, 0x8E1BC9BF04000000, 53},   {2, 0x9DC5ADA82B70B59E, 106},
    {3, 0xC2781F49FFCFA6D5, 212},   {4, 0x93BA47C980E98CE0, 425},  {5, 0xAA7EEBFB9DF9DE8E, 850},
    {6, 0xE319A0AEA60E91C7, 1700},  {7, 0xC976758681750C17, 3401}, {8, 0x9E8B3B5DC53D5DE5, 6803},
    {9, 0xC46052028A20979B, 13606},
};

TEST(LargePowersOfTen, EveryEntryIsTheNearestExtReal) {
    for (const LargePowerRow& row : LARGE_POWER_ROWS) {
        EXPECT_EQ(bits_text(textnum::LARGE_POWERS_OF_TEN_EXT[row.k]),
                  bits_text(static_cast<std::uint16_t>(row.exponent + BIAS), row.significand))
            << "entry " << row.k;
    }
}

TEST(LargePowersOfTen, TheTwoQuotedEntriesMatch) {
    // 10^32 and 10^4096, with their significands and exponents as quoted.
    EXPECT_EQ(bits_text(textnum::LARGE_POWERS_OF_TEN_EXT[2]), bits_text(106 + BIAS, 0x9DC5ADA82B70B59E));
    EXPECT_EQ(bits_text(textnum::LARGE_POWERS_OF_TEN_EXT[9]), bits_text(13606 + BIAS, 0xC46052028A20979B));
}

TEST(LargePowersOfTen, TheFirstTwoAreExact) {
    EXPECT_EQ(bits_text(textnum::LARGE_POWERS_OF_TEN_EXT[0]), bits_text(textnum::ext_from_int64(100000000)));
    EXPECT_EQ(bits_text(textnum::LARGE_POWERS_OF_TEN_EXT[1]), bits_text(textnum::ext_from_int64(10000000000000000)));
}

// ---------------------------------------------------------------------------
// scale_by_power_of_ten: expected bits from the same order of roundings
// carried out in exact rational arithmetic.

struct ScaleRow {
    const char* name;
    std::uint16_t value_se;
    std::uint64_t value_significand;
    std::int16_t exponent;
    std::uint16_t result_se;
    std::uint64_t result_significand;
};

constexpr std::uint64_t ONE = 0x8000000000000000;

const ScaleRow SCALE_ROWS[] = {
    {"ten", 0x3FFF, ONE, 1, 0x4002, 0xA000000000000000},
    {"small_power_only_is_exact", 0x3FFF, ONE, 7, 0x4016, 0x9896800000000000},
    {"tenth_by_division", 0x3FFF, ONE, -1, 0x3FFB, 0xCCCCCCCCCCCCCCCD},
    // 9 / 10 ends in ...666; 9 times the nearest 0.1 would end in ...667.
    {"nine_divided_never_times_reciprocal", 0x4002, 0x9000000000000000, -1, 0x3FFE, 0xE666666666666666},
    // 10^4 × 10^32 × 10^64: two rounded products, here still the nearest.
    {"e100", 0x3FFF, ONE, 100, 0x414B, 0x924D692CA61BE758},
    // 1 / (10^4 × 10^32 × 10^64): one unit above the nearest ...EBD.
    {"e_minus_100", 0x3FFF, ONE, -100, 0x3EB2, 0xDFF9772470297EBE},
    // 10^1000 as 10^8 × 10^32 × 10^64 × 10^128 × 10^256 × 10^512: nearest ends ...C05.
    {"e1000", 0x3FFF, ONE, 1000, 0x4CF8, 0xF38DB1F9DD3DAC06},
    // 25 × 10^28: the accumulator and exponent of the token 2.5e29.
    {"e28_of_25", 0x4003, 0xC800000000000000, 28, 0x4060, 0xC9F2C9CD04674EDE},
    // Past the table: one factor 10^4096 first, then 10^1. Nearest ends ...D81.
    {"beyond_table_upward", 0x3FFF, ONE, 4097, 0x7528, 0xF57866832CA8BD82},
    {"beyond_table_downward", 0x3FFF, ONE, -4097, 0x0AD5, 0x857D9D6D7572197E},
    // Divided by 10^4096 and then by 10^844: the second division lands among
    // the denormals and rounds there.
    {"into_the_denormals", 0x4000, 0xC000000000000000, -4940, 0x0000, 0x000000132976AB26},
    // 7 × 10^4096 × 10^904: beyond the largest ExtReal, infinity under the
    // masked overflow.
    {"overflow_to_infinity", 0x4001, 0xE000000000000000, 5000, 0x7FFF, 0x8000000000000000},
};

class ScaleByPowerOfTen : public testing::TestWithParam<ScaleRow> {};

TEST_P(ScaleByPowerOfTen, RoundsInTheGivenOrder) {
    const ScaleRow& row = GetParam();
    ExtReal result;
    {
        const textnum::ConversionMode mode;
        result = textnum::scale_by_power_of_ten(textnum::ExtReal::from_bits(row.value_se, row.value_significand),
                                                row.exponent);
    }
    EXPECT_EQ(bits_text(result), bits_text(row.result_se, row.result_significand));
}

INSTANTIATE_TEST_SUITE_P(Rows, ScaleByPowerOfTen, testing::ValuesIn(SCALE_ROWS),
                         [](const testing::TestParamInfo<ScaleRow>& info) { return std::string(info.param.name); });

TEST(ScaleByPowerOfTenZero, ReturnsTheValueWithNoOperation) {
    // A denormal and a signalling NaN would raise the denormal or invalid flag
    // if any operation touched them.
    const ExtReal denormal = textnum::ExtReal::from_bits(0x0000, 0x0000000000000001);
    const ExtReal signalling_nan = textnum::ExtReal::from_bits(0x7FFF, 0x8000000000000001);
    textnum::backend::clear_flags();  // the calculator's clear leaves the masked flags up
    const textnum::ConversionMode mode;
    EXPECT_EQ(bits_text(textnum::scale_by_power_of_ten(denormal, 0)), "0000:0000000000000001");
    EXPECT_EQ(bits_text(textnum::scale_by_power_of_ten(signalling_nan, 0)), "7FFF:8000000000000001");
    EXPECT_EQ(textnum::arithmetic_status() & textnum::SW_EXCEPTIONS, 0);
}

}  // namespace
