// What the fuzz targets share: stopping on a broken invariant, the bytes as
// text, and ExtReal values placed on one line of integers so that two of
// them can be compared by their 80 bits, as a distance in units of the last
// place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "arithmetic/ext_real.hpp"

namespace fuzz_support {

// A broken invariant: say which, then stop the way libFuzzer records a
// crash, with the input that caused it.
[[noreturn]] inline void violation(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    if (!detail.empty()) {
        std::fprintf(stderr, "  [");
        for (char c : detail) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F)
                std::fputc(byte, stderr);
            else
                std::fprintf(stderr, "\\x%02X", static_cast<unsigned>(byte));
        }
        std::fprintf(stderr, "]\n");
    }
    __builtin_trap();
}

inline void require(bool holds, const char* what, std::string_view detail = {}) {
    if (!holds) violation(what, detail);
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

inline std::string bits_text(arithmetic::ExtBits b) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(b.sign_exponent),
                  static_cast<unsigned long long>(b.significand));
    return text;
}

inline constexpr std::uint16_t EXPONENT_FIELD = 0x7FFF;
inline constexpr std::uint16_t SIGN_BIT = 0x8000;
inline constexpr std::uint64_t INTEGER_BIT = 0x8000000000000000;
inline constexpr std::uint64_t FRACTION_BITS = 0x7FFFFFFFFFFFFFFF;

inline bool is_negative(arithmetic::ExtBits b) { return (b.sign_exponent & SIGN_BIT) != 0; }
inline std::uint16_t exponent_field(arithmetic::ExtBits b) { return b.sign_exponent & EXPONENT_FIELD; }

// Zeros and denormals (field 0, integer bit clear) and normals (field 1 to
// 7FFEh, integer bit set): the encodings the arithmetic produces.
inline bool is_canonical_finite(arithmetic::ExtBits b) {
    const std::uint16_t field = exponent_field(b);
    if (field == EXPONENT_FIELD) return false;
    return field == 0 ? (b.significand & INTEGER_BIT) == 0 : (b.significand & INTEGER_BIT) != 0;
}

// A canonical finite value as a signed integer, monotonic in the value:
// consecutive ExtReals are consecutive integers, both zeros are 0, and a
// denormal's unit equals that of the smallest normals.
inline __int128 ordinal(arithmetic::ExtBits b) {
    const std::uint16_t field = exponent_field(b);
    const __int128 magnitude = field == 0 ? static_cast<__int128>(b.significand)
                                          : (static_cast<__int128>(field) << 63) + (b.significand & FRACTION_BITS);
    return is_negative(b) ? -magnitude : magnitude;
}

// Units in the last place between two canonical finite values.
inline unsigned __int128 ulp_distance(arithmetic::ExtBits a, arithmetic::ExtBits b) {
    const __int128 d = ordinal(a) - ordinal(b);
    return static_cast<unsigned __int128>(d < 0 ? -d : d);
}

// ---------------------------------------------------------------------------
// The digits of an integer as a command line and an exponent take them,
// written from their grammar: an optional sign, then decimal digits up to
// 2147483647 or "$" and hexadecimal digits of at most 32 bits. Finding no
// digit is no failure. On failure the position is the byte it failed at, or
// the text's length when it failed for want of a byte.

struct ModelScan {
    bool ok;
    std::size_t position;  // after the digits, or where it failed
    std::uint32_t value;   // two's complement when negative
};

inline int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline ModelScan model_scan_integer(std::string_view t, std::size_t i) {
    if (i == t.size()) return {false, i, 0};
    bool minus = false;
    if (t[i] == '+' || t[i] == '-') {
        minus = t[i] == '-';
        ++i;
        if (i == t.size()) return {false, i, 0};
    }
    std::uint64_t magnitude = 0;  // wide enough to see a value go past its bound
    if (t[i] == '$') {
        ++i;
        if (i == t.size()) return {false, i, 0};
        for (; i < t.size() && hex_digit_value(t[i]) >= 0; ++i) {
            magnitude = magnitude * 16 + static_cast<std::uint64_t>(hex_digit_value(t[i]));
            if (magnitude > 0xFFFFFFFFull) return {false, i, 0};
        }
    } else {
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(t[i] - '0');
            if (magnitude > 2147483647ull) return {false, i, 0};
        }
    }
    const auto low = static_cast<std::uint32_t>(magnitude);
    return {true, i, minus ? 0u - low : low};
}

}  // namespace fuzz_support
