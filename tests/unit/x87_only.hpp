// Tests of what only the x87 backend can show: the rounding and precision
// control of its control word. The mpfr backend always computes with the
// 64-bit significand, to nearest, whatever word is loaded, so there such a
// test would pass without testing anything: it is reported skipped instead.
#pragma once

#include <gtest/gtest.h>

#if defined(STERVOLR_ARITHMETIC_X87)
#define SKIP_UNLESS_X87_BACKEND() static_cast<void>(0)
#else
#define SKIP_UNLESS_X87_BACKEND() \
    GTEST_SKIP() << "x87 backend only: the mpfr backend keeps no rounding or precision control"
#endif
