#include <gtest/gtest.h>

#include "ext_bits_text.hpp"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "mpfr_reference.hpp"
#include "textnum/powers_of_ten.hpp"

namespace {

using arithmetic::ExtReal;

constexpr std::uint16_t BIAS = 16383;

TEST(SmallPowersOfTen, AreTheExactIntegers) {
    std::int32_t power = 1;
    for (int i = 0; i < 8; ++i, power *= 10) EXPECT_EQ(textnum::SMALL_POWERS_OF_TEN[i], power) << "10^" << i;
}

#if defined(STERVOLR_TESTS_WITH_MPFR)
// Entry k must be the ExtReal nearest to 10^(8·2^k), as MPFR computes it.
TEST(LargePowersOfTen, EveryEntryIsTheNearestExtReal) {
    for (int k = 0; k < textnum::LARGE_POWER_COUNT; ++k) {
        const mpfr_reference::PowerOfTen nearest = mpfr_reference::power_of_ten(8ul << k);
        EXPECT_EQ(bits_text(textnum::LARGE_POWERS_OF_TEN_EXT[k]),
                  bits_text(nearest.bits.sign_exponent, nearest.bits.significand))
            << "10^" << (8 << k);
    }
}

// Entry n is 10^n itself, and 10^n is an ExtReal exactly up to 10^27.
TEST(ExactPowersOfTen, EveryEntryIsTheExactPower) {
    for (std::uint32_t n = 0; n <= textnum::LAST_EXACT_POWER_OF_TEN; ++n) {
        const mpfr_reference::PowerOfTen power = mpfr_reference::power_of_ten(n);
        EXPECT_TRUE(power.exact) << "10^" << n;
        EXPECT_EQ(bits_text(textnum::EXACT_POWERS_OF_TEN[n]),
                  bits_text(power.bits.sign_exponent, power.bits.significand))
            << "10^" << n;
    }
    EXPECT_FALSE(mpfr_reference::power_of_ten(textnum::LAST_EXACT_POWER_OF_TEN + 1).exact);
}
#endif

TEST(LargePowersOfTen, TheFirstTwoAreExact) {
    EXPECT_EQ(bits_text(textnum::LARGE_POWERS_OF_TEN_EXT[0]), bits_text(arithmetic::ext_from_int64(100000000)));
    EXPECT_EQ(bits_text(textnum::LARGE_POWERS_OF_TEN_EXT[1]), bits_text(arithmetic::ext_from_int64(10000000000000000)));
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
        const arithmetic::ConversionMode mode;
        result = textnum::scale_by_power_of_ten(arithmetic::ExtReal::from_bits(row.value_se, row.value_significand),
                                                row.exponent);
    }
    EXPECT_EQ(bits_text(result), bits_text(row.result_se, row.result_significand));
}

INSTANTIATE_TEST_SUITE_P(Rows, ScaleByPowerOfTen, testing::ValuesIn(SCALE_ROWS),
                         [](const testing::TestParamInfo<ScaleRow>& info) { return std::string(info.param.name); });

TEST(ScaleByPowerOfTenZero, ReturnsTheValueWithNoOperation) {
    // A denormal and a signalling NaN would raise the denormal or invalid flag
    // if any operation touched them.
    const ExtReal denormal = arithmetic::ExtReal::from_bits(0x0000, 0x0000000000000001);
    const ExtReal signalling_nan = arithmetic::ExtReal::from_bits(0x7FFF, 0x8000000000000001);
    arithmetic::backend::clear_flags();  // the calculator's clear leaves the masked flags up
    const arithmetic::ConversionMode mode;
    EXPECT_EQ(bits_text(textnum::scale_by_power_of_ten(denormal, 0)), "0000:0000000000000001");
    EXPECT_EQ(bits_text(textnum::scale_by_power_of_ten(signalling_nan, 0)), "7FFF:8000000000000001");
    EXPECT_EQ(arithmetic::arithmetic_status() & arithmetic::SW_EXCEPTIONS, 0);
}

// ---------------------------------------------------------------------------
// The exact 128-bit product, in both of its forms (on a host without a
// 128-bit integer type both are the four-product one).

struct WideRow {
    std::uint64_t a;
    std::uint64_t b;
    std::uint64_t high;
    std::uint64_t low;
};

constexpr WideRow WIDE_ROWS[] = {
    {0, 0xFFFFFFFFFFFFFFFF, 0, 0},
    {1, 0xFFFFFFFFFFFFFFFF, 0, 0xFFFFFFFFFFFFFFFF},
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE, 0x0000000000000001},
    {0x100000000, 0x100000000, 1, 0},
    {0xFFFFFFFF00000001, 0x00000001FFFFFFFF, 0x00000001FFFFFFFD, 0x00000002FFFFFFFF},
    // 5^27 times 10^19's significand.
    {0x6765C793FA10079D, 0x8AC7230489E80000, 0x380D4BD8A8678C1B, 0xB542C80DEB480000},
};

TEST(WideProduct, IsTheExactProduct) {
    for (const WideRow& row : WIDE_ROWS) {
        for (const textnum::WideProduct p :
             {textnum::wide_product(row.a, row.b), textnum::wide_product_of_halves(row.a, row.b)}) {
            EXPECT_EQ(p.high, row.high) << std::hex << row.a << " x " << row.b;
            EXPECT_EQ(p.low, row.low) << std::hex << row.a << " x " << row.b;
        }
    }
    std::mt19937_64 random(1);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same cases every run
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t a = random() >> (random() % 64);
        const std::uint64_t b = random() >> (random() % 64);
        const textnum::WideProduct one = textnum::wide_product(a, b);
        const textnum::WideProduct halves = textnum::wide_product_of_halves(a, b);
        ASSERT_EQ(halves.low, a * b);
        ASSERT_TRUE(one.high == halves.high && one.low == halves.low) << std::hex << a << " x " << b;
    }
}

// ---------------------------------------------------------------------------
// stored_integer_of_scaled_magnitude against what the backend's product and
// store give, under the conversion mode.

std::int64_t stored_by_the_backend(ExtReal magnitude, std::uint32_t n) {
    const arithmetic::ConversionMode mode;
    return arithmetic::ext_to_int64(arithmetic::ext_mul(magnitude, textnum::EXACT_POWERS_OF_TEN[n]));
}

struct StoredRow {
    const char* name;
    std::uint16_t sign_exponent;
    std::uint64_t significand;
    std::uint32_t n;
    std::int64_t stored;
};

constexpr std::int64_t INDEFINITE = INT64_MIN;

const StoredRow STORED_ROWS[] = {
    // Ties of the store go to even; below one half is 0, one half itself too.
    {"two_and_half_to_two", 0x4000, 0xA000000000000000, 0, 2},
    {"three_and_half_to_four", 0x4000, 0xE000000000000000, 0, 4},
    {"half_to_zero", 0x3FFE, ONE, 0, 0},
    {"just_above_half_to_one", 0x3FFE, 0x8000000000000001, 0, 1},
    {"quarter_to_zero", 0x3FFD, ONE, 0, 0},
    {"smallest_normal_to_zero", 0x0001, ONE, 27, 0},
    // Ties of the product at its 64th bit, to even: (2^63 + 2) x 10 keeps
    // its lower neighbour, (2^63 + 6) x 10 goes up.
    {"product_tie_kept_even", 0x4038, 0x8000000000000002, 1, 1441151880758558720},
    {"product_tie_rounded_up", 0x4038, 0x8000000000000006, 1, 1441151880758558721},
    // Where the product's rounding moves the integer: the exact product
    // rounds to ...023 and ...147, the two roundings give ...024 and ...148.
    {"product_rounding_moves_integer_up", 0x4038, 0xCC20C08B79061596, 1, 2298276263789917024},
    {"product_rounding_moves_integer_up_e16", 0x4008, 0xC65A506BD6225675, 16, 7934111585227159148},
    {"product_rounding_moves_integer_down", 0x401B, 0xEAAF60D281DAAD10, 10, 4921702663134053726},
    // The product rounded up to the next power of two.
    {"product_carries_into_new_binade", 0x4035, 0xA3D70A3D70A3D70A, 2, 2305843009213693952},  // 2^61
    // The largest integer a store holds, and the first value that rounds past it.
    {"largest_stored", 0x403D, 0xFFFFFFFFFFFFFFFE, 0, INT64_MAX},
    {"rounds_to_two_pow_63", 0x403D, 0xFFFFFFFFFFFFFFFF, 0, INDEFINITE},
    {"two_pow_63", 0x403E, ONE, 0, INDEFINITE},
    {"overflow_past_largest_finite", 0x7FFE, 0xFFFFFFFFFFFFFFFF, 27, INDEFINITE},
    // The sign is not looked at.
    {"negative_as_its_magnitude", 0xC000, 0xA000000000000000, 1, 25},
};

class StoredIntegerOfScaledMagnitude : public testing::TestWithParam<StoredRow> {};

TEST_P(StoredIntegerOfScaledMagnitude, IsWhatTheStoreGives) {
    const StoredRow& row = GetParam();
    const ExtReal value = arithmetic::ExtReal::from_bits(row.sign_exponent, row.significand);
    EXPECT_EQ(textnum::stored_integer_of_scaled_magnitude(value.bits(), row.n), row.stored);
    EXPECT_EQ(stored_by_the_backend(arithmetic::ext_abs(value), row.n), row.stored);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoredIntegerOfScaledMagnitude, testing::ValuesIn(STORED_ROWS),
                         [](const testing::TestParamInfo<StoredRow>& info) { return std::string(info.param.name); });

TEST(StoredIntegerOfScaledMagnitudeLimits, LeavesWhatItDoesNotWorkOut) {
    for (const arithmetic::ExtBits bits :
         {arithmetic::ExtBits{0, 0x0000}, arithmetic::ExtBits{1, 0x0000},
          arithmetic::ExtBits{0x4000000000000000, 0x3FFF},  // unnormal
          arithmetic::ExtBits{ONE, 0x7FFF}, arithmetic::ExtBits{0xC000000000000000, 0x7FFF}}) {
        EXPECT_EQ(textnum::stored_integer_of_scaled_magnitude(bits, 1), INDEFINITE)
            << bits_text(bits.sign_exponent, bits.significand);
    }
    EXPECT_EQ(textnum::stored_integer_of_scaled_magnitude(arithmetic::ExtBits{ONE, 0x3FFF}, 28), INDEFINITE);
}

// Random magnitudes whose scaled value lands anywhere from below one half to
// beyond 2^63, every exact power, significands with long runs of zeros (exact
// products, ties) as well as full ones.
TEST(StoredIntegerOfScaledMagnitudeSweep, AgreesWithTheBackendEverywhere) {
    std::mt19937_64 random(20261222);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same cases every run
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 10; ++i) {
        const auto n = static_cast<std::uint32_t>(random() % (textnum::LAST_EXACT_POWER_OF_TEN + 1));
        std::uint64_t significand = random() | ONE;
        if (i % 3 == 0) significand &= ~std::uint64_t{0} << (random() % 64);
        // 10^n is about 2^(3.32 n): results from about 2^-3 to 2^66.
        const auto field = static_cast<std::uint16_t>(BIAS - 3 - (n * 3322) / 1000 + random() % 70);
        const ExtReal value = arithmetic::ExtReal::from_bits(field, significand);
        const std::int64_t expected = stored_by_the_backend(value, n);
        const std::int64_t got = textnum::stored_integer_of_scaled_magnitude(value.bits(), n);
        if (got != expected) {
            ++mismatches;
            ADD_FAILURE() << bits_text(value) << " x 10^" << n << ": " << got << ", the backend " << expected;
        }
    }
}

}  // namespace
