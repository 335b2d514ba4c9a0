// Code page 437's upper half as a terminal is shown it: every one of the
// 128 characters against the C library's own CP437 converter, and the
// UTF-8 forms of the two bytes the report writes.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>

#include "host/cp437.hpp"

namespace {

using textnum::host::cp437_to_utf8;
using textnum::host::CP437_UPPER_HALF;
using textnum::host::CP437_UTF8_MAX;

std::string rendered(std::uint8_t byte) {
    std::uint8_t out[CP437_UTF8_MAX] = {};
    const std::size_t length = cp437_to_utf8(byte, out);
    return std::string(reinterpret_cast<const char*>(out), length);
}

// One byte through iconv(3), CP437 to the given character set.
std::string converted(iconv_t converter, std::uint8_t byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* in_at = in;
    char* out_at = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
        return "(not converted)";
    }
    return std::string(out, sizeof out - out_left);
}

TEST(Cp437, EveryUpperHalfByteAsTheSystemConverterGivesIt) {
    const iconv_t to_utf8 = iconv_open("UTF-8", "CP437");
    const iconv_t to_utf16 = iconv_open("UTF-16BE", "CP437");
    // iconv_open answers (iconv_t)-1 where it has no such converter.
    ASSERT_NE(reinterpret_cast<std::intptr_t>(to_utf8), -1) << "the C library has no CP437 converter";
    ASSERT_NE(reinterpret_cast<std::intptr_t>(to_utf16), -1);
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        const char16_t code = CP437_UPPER_HALF[byte - 0x80];
        const std::string utf16{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        EXPECT_EQ(converted(to_utf16, b), utf16) << "code point of byte " << std::hex << byte;
        EXPECT_EQ(rendered(b), converted(to_utf8, b)) << "UTF-8 of byte " << std::hex << byte;
    }
    iconv_close(to_utf8);
    iconv_close(to_utf16);
}

TEST(Cp437, TheReportsTwoCharactersAndAsciiUnchanged) {
    EXPECT_EQ(rendered(0xE3), "\xCF\x80");      // π, U+03C0
    EXPECT_EQ(rendered(0xF6), "\xC3\xB7");      // ÷, U+00F7
    EXPECT_EQ(rendered(0xB0), "\xE2\x96\x91");  // light shade, U+2591: three bytes
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        EXPECT_EQ(rendered(static_cast<std::uint8_t>(byte)), std::string(1, static_cast<char>(byte)));
    }
}

}  // namespace
