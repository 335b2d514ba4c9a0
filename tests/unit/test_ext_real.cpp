// ExtReal is an 80-bit value and nothing more: no arithmetic of its own and
// no way to or from a C++ floating type, so that every operation on it is
// one of the arithmetic interface's, and a formula can only be written in
// Real, whose operators are checked.
#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "arithmetic/checked.hpp"
#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "ext_bits_text.hpp"

namespace {

using arithmetic::ExtReal;
using arithmetic::Real;

template <typename A, typename B>
concept Addable = requires(A a, B b) {
    a + b;
};
template <typename A, typename B>
concept Multipliable = requires(A a, B b) {
    a* b;
};
template <typename A, typename B>
concept Dividable = requires(A a, B b) {
    a / b;
};
template <typename A, typename B>
concept Subtractable = requires(A a, B b) {
    a - b;
};
template <typename A>
concept Negatable = requires(A a) {
    -a;
};

static_assert(!Addable<ExtReal, ExtReal> && !Subtractable<ExtReal, ExtReal> && !Multipliable<ExtReal, ExtReal> &&
              !Dividable<ExtReal, ExtReal> && !Negatable<ExtReal>);
static_assert(!Addable<ExtReal, int> && !Multipliable<double, ExtReal> && !Dividable<ExtReal, long double>);
static_assert(!std::is_convertible_v<double, ExtReal> && !std::is_constructible_v<ExtReal, double> &&
              !std::is_constructible_v<ExtReal, long double> && !std::is_constructible_v<ExtReal, int>);
static_assert(!std::is_convertible_v<ExtReal, double> && !std::is_convertible_v<ExtReal, long double> &&
              !std::is_constructible_v<double, ExtReal>);
// The formulas' notation: Real with Real or with a constant.
static_assert(std::same_as<decltype(Real() * ExtReal()), Real> && std::same_as<decltype(ExtReal() / Real()), Real>);
static_assert(!std::is_constructible_v<Real, double> && !std::is_constructible_v<Real, int>);

TEST(ExtRealValue, HoldsItsBitsAndStartsAtPlusZero) {
    EXPECT_EQ(bits_text(ExtReal()), "0000:0000000000000000");
    // Every pattern comes back as written: a signalling NaN, an unnormal,
    // a negative denormal.
    EXPECT_EQ(bits_text(ExtReal::from_bits(0x7FFF, 0x8000000000000001)), "7FFF:8000000000000001");
    EXPECT_EQ(bits_text(ExtReal::from_bits(0x4000, 0x4000000000000000)), "4000:4000000000000000");
    EXPECT_EQ(bits_text(ExtReal::from_bits(0x8000, 0x0000000000000001)), "8000:0000000000000001");
}

// As FISTP: an integer in range exactly, a value with a fraction rounded
// to nearest even with the precision flag raised; out of range, invalid
// alone.
TEST(ExtRealToInt64, RaisesPrecisionWhenInexact) {
    struct Row {
        ExtReal value;
        std::int64_t integer;
        std::uint16_t flags;
    };
    const Row rows[] = {
        {ExtReal::from_bits(0x4000, 0xC000000000000000), 3, 0},                               // 3
        {ExtReal::from_bits(0x8000, 0x0000000000000000), 0, 0},                               // -0
        {ExtReal::from_bits(0x4000, 0xA000000000000000), 2, arithmetic::SW_PRECISION},        // 2.5
        {ExtReal::from_bits(0xBFFE, 0x8000000000000000), 0, arithmetic::SW_PRECISION},        // -0.5
        {ExtReal::from_bits(0x0000, 0x0000000000000001), 0, arithmetic::SW_PRECISION},        // a denormal
        {ExtReal::from_bits(0x403D, 0xFFFFFFFFFFFFFFFF), INT64_MIN, arithmetic::SW_INVALID},  // 2^63 - 1/2
    };
    for (const Row& row : rows) {
        arithmetic::backend::clear_flags();
        EXPECT_EQ(arithmetic::ext_to_int64(row.value), row.integer) << bits_text(row.value);
        EXPECT_EQ(arithmetic::arithmetic_status() & (arithmetic::SW_PRECISION | arithmetic::SW_INVALID), row.flags)
            << bits_text(row.value);
    }
    arithmetic::backend::clear_flags();
}

}  // namespace
