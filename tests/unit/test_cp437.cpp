// Code page 437's upper half as a terminal is shown it: the two characters
// the report writes, and what every entry of the table must be to show on
// a terminal at all (a printable character of its own, one UTF-16 unit),
// with its UTF-8 form well made and read back to the same character.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "host/cp437.hpp"

namespace {

using host::cp437_to_utf8;
using host::CP437_UPPER_HALF;
using host::CP437_UPPER_HALF_START;
using host::CP437_UTF8_MAX;

std::string rendered(std::uint8_t byte) {
    std::uint8_t out[CP437_UTF8_MAX] = {};
    const std::size_t length = cp437_to_utf8(byte, out);
    return std::string(reinterpret_cast<const char*>(out), length);
}

// The code point of a UTF-8 form of two or three bytes, read back by the
// rules of UTF-8: a lead byte of its length, continuation bytes 10xxxxxx,
// and the shortest form; -1 for a form that breaks one.
long decoded(const std::string& form) {
    const auto byte = [&form](std::size_t i) { return static_cast<unsigned char>(form[i]); };
    for (std::size_t i = 1; i < form.size(); ++i) {
        if ((byte(i) & 0xC0) != 0x80) return -1;
    }
    if (form.size() == 2 && (byte(0) & 0xE0) == 0xC0) {
        const long code = ((byte(0) & 0x1FL) << 6) | (byte(1) & 0x3F);
        return code >= 0x80 ? code : -1;
    }
    if (form.size() == 3 && (byte(0) & 0xF0) == 0xE0) {
        const long code = ((byte(0) & 0x0FL) << 12) | ((byte(1) & 0x3FL) << 6) | (byte(2) & 0x3F);
        return code >= 0x800 ? code : -1;
    }
    return -1;
}

TEST(Cp437, TheReportsTwoCharacters) {
    EXPECT_EQ(CP437_UPPER_HALF[0xE3 - CP437_UPPER_HALF_START], u'\u03C0');  // π
    EXPECT_EQ(CP437_UPPER_HALF[0xF6 - CP437_UPPER_HALF_START], u'\u00F7');  // ÷
    EXPECT_EQ(rendered(0xE3), "\xCF\x80");
    EXPECT_EQ(rendered(0xF6), "\xC3\xB7");
}

TEST(Cp437, AsciiIsItself) {
    for (unsigned byte = 0; byte < CP437_UPPER_HALF_START; ++byte) {
        EXPECT_EQ(rendered(static_cast<std::uint8_t>(byte)), std::string(1, static_cast<char>(byte))) << byte;
    }
}

// 128 characters, each one of its own: none in ASCII or among the control
// characters up to 9Fh (U+00A0, the no-break space, is the lowest), none a
// surrogate or a non-character of the UTF-16 unit that holds it.
TEST(Cp437, EveryEntryIsAPrintableCharacterOfItsOwn) {
    std::set<char16_t> seen;
    for (unsigned i = 0; i < 128; ++i) {
        const char16_t code = CP437_UPPER_HALF[i];
        EXPECT_GE(code, 0x00A0) << "byte " << std::hex << (i + 0x80);
        EXPECT_FALSE(code >= 0xD800 && code <= 0xDFFF) << "byte " << std::hex << (i + 0x80);
        EXPECT_LT(code, 0xFFFE) << "byte " << std::hex << (i + 0x80);
        EXPECT_TRUE(seen.insert(code).second)
            << "byte " << std::hex << (i + 0x80) << " repeats U+" << static_cast<unsigned>(code);
    }
    EXPECT_EQ(seen.size(), 128u);
}

// Each UTF-8 form is the shortest for its character, no longer than
// CP437_UTF8_MAX, and reads back to the table's code point.
TEST(Cp437, EveryUtf8FormReadsBackToItsCharacter) {
    for (unsigned byte = CP437_UPPER_HALF_START; byte <= 0xFF; ++byte) {
        const std::string form = rendered(static_cast<std::uint8_t>(byte));
        const char16_t code = CP437_UPPER_HALF[byte - CP437_UPPER_HALF_START];
        EXPECT_EQ(form.size(), code < 0x800 ? 2u : 3u) << "byte " << std::hex << byte;
        EXPECT_LE(form.size(), CP437_UTF8_MAX);
        EXPECT_EQ(decoded(form), static_cast<long>(code)) << "byte " << std::hex << byte;
    }
}

}  // namespace
