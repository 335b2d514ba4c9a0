// The constants of the formulas, bit for bit: each is the ExtReal nearest to
// the real number it stands for, and every report digit depends on its last
// bit.
#include <gtest/gtest.h>

#include "arithmetic/checked.hpp"
#include "arithmetic/ext_real.hpp"
#include "calculator/report_lines.hpp"
#include "ext_bits_text.hpp"

namespace {

struct ConstantRow {
    const char* name;
    textnum::ExtReal value;
    std::uint16_t sign_exponent;  // biased: unbiased exponent + 16383
    std::uint64_t significand;
};

class Constant : public ::testing::TestWithParam<ConstantRow> {};

TEST_P(Constant, HasItsBits) {
    const ConstantRow& row = GetParam();
    EXPECT_EQ(bits_text(row.value), bits_text(row.sign_exponent, row.significand));
}

const ConstantRow CONSTANT_ROWS[] = {
    {"pi", calculator::PI_EXT, 0x4000, 0xC90FDAA22168C235},                    // exponent 1
    {"four_thirds", calculator::FOUR_THIRDS_EXT, 0x3FFF, 0xAAAAAAAAAAAAAAAB},  // exponent 0, rounded up
    {"deg_to_rad", calculator::DEG_TO_RAD_EXT, 0x3FF9, 0x8EFA351294E9C8AE},    // exponent -6
    // pi / 4 as the sine and cosine reduce by it: PI_EXT / 4 exactly.
    {"pi_quarter", textnum::PI_QUARTER_EXT, 0x3FFE, 0xC90FDAA22168C235},
};

INSTANTIATE_TEST_SUITE_P(Formulas, Constant, ::testing::ValuesIn(CONSTANT_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
