// The characters of code page 437's upper half, as a terminal shows them.
//
// The report is bytes in code page 437; its lower half is ASCII. A
// terminal that reads UTF-8 (posix.cpp) or a Windows console written in
// UTF-16 (windows.cpp) is given, for each byte from 80h on, the character
// that code page 437 draws for it: E3h is π, F6h is ÷. Files and pipes
// never go through this table, nor do the diagnostics, which are text of
// the system's own character set (host.hpp, write_native_text).
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

inline constexpr std::uint8_t CP437_UPPER_HALF_START = 0x80;

// Indexed by the byte minus 80h: the character's Unicode code point. Every
// one of them lies below 10000h, so one UTF-16 unit holds it.
inline constexpr char16_t CP437_UPPER_HALF[128] = {
    // 80h: accented Latin letters
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    // 90h: accented Latin letters, currency signs
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    // A0h: accented letters, ordinals, Spanish punctuation, fractions
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    // B0h: shades, then box drawing up to DAh
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    // C0h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    // D0h: box drawing, then blocks from DBh
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // E0h: Greek letters and mathematical signs
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    // F0h: mathematical signs, the no-break space last
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// The longest UTF-8 form of a byte: three bytes (the table's code points
// from 800h on).
inline constexpr std::size_t CP437_UTF8_MAX = 3;

// Writes the UTF-8 form of one code page 437 byte at `out` (room for
// CP437_UTF8_MAX bytes) and returns its length: a byte below 80h is itself.
constexpr std::size_t cp437_to_utf8(std::uint8_t byte, std::uint8_t* out) {
    if (byte < CP437_UPPER_HALF_START) {
        out[0] = byte;
        return 1;
    }
    const char16_t code = CP437_UPPER_HALF[byte - CP437_UPPER_HALF_START];
    if (code < 0x800) {
        out[0] = static_cast<std::uint8_t>(0xC0 | (code >> 6));
        out[1] = static_cast<std::uint8_t>(0x80 | (code & 0x3F));
        return 2;
    }
    out[0] = static_cast<std::uint8_t>(0xE0 | (code >> 12));
    out[1] = static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (code & 0x3F));
    return 3;
}

}  // namespace host
