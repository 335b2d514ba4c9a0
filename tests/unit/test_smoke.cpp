/*
 * Links against the library and checks two exactly representable long double results.
 */
#include <gtest/gtest.h>
#include "textnum/arithmetic.hpp"
TEST(Smoke, Builds) { EXPECT_EQ(textnum::x87_sub(5.0L, 3.0L), 2.0L); EXPECT_EQ(textnum::x87_div(6.0L, 3.0L), 2.0L); }
