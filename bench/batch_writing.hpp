// What the two batch generators share: the draws from std::mt19937_64,
// the digit strings built from integers, the measurements as a user types
// them, and the shape of every command (how many measurements it reads,
// which is the number of sides, which products of them its formulas form).
// The realistic generator (bench/generate_batch.cpp) and the edge-case one
// (tests/differential/generate_edge_batch.cpp) write their batches from
// these; tests/unit/test_command_shapes.cpp checks the shapes against the
// calculator's own command table.
//
// Every draw takes whole 64-bit words of std::mt19937_64, whose sequence the
// C++ standard fixes (the library's distributions it does not), and no
// floating-point arithmetic is done at all: every number is built as a digit
// string from integers. So x86-64 and aarch64 write the same bytes.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace batch_writing {

using Rng = std::mt19937_64;

inline constexpr std::string_view LINE_END = "\r\n";
inline constexpr std::size_t OUTPUT_CHUNK = 1 << 20;
inline constexpr std::uint64_t MILLION = 1000000;

// ---------------------------------------------------------------------------
// Draws

// 0 to bound - 1, unbiased, from whole words of the engine.
inline std::uint64_t draw_below(Rng& rng, std::uint64_t bound) {
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t word = rng();
        if (word >= threshold) return word % bound;
    }
}

// low to high, both included.
inline std::int64_t draw_between(Rng& rng, std::int64_t low, std::int64_t high) {
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + draw_below(rng, span + 1));
}

inline bool draw_chance(Rng& rng, std::uint64_t per_million) { return draw_below(rng, MILLION) < per_million; }

// An index into a table of weights.
template <std::size_t N>
inline std::size_t draw_weighted(Rng& rng, const std::array<std::uint32_t, N>& weights) {
    std::uint64_t total = 0;
    for (const std::uint32_t weight : weights) total += weight;
    std::uint64_t pick = draw_below(rng, total);
    for (std::size_t i = 0; i < N; ++i) {
        if (pick < weights[i]) return i;
        pick -= weights[i];
    }
    return N - 1;
}

template <std::size_t N>
inline std::string_view draw_entry(Rng& rng, const std::array<std::string_view, N>& entries) {
    return entries[draw_below(rng, N)];
}

// ---------------------------------------------------------------------------
// Digit strings

inline void append_unsigned(std::string& text, std::uint64_t value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, written.ptr);
}

inline void append_signed(std::string& text, std::int64_t value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, written.ptr);
}

inline void append_hex(std::string& text, std::uint64_t value, bool upper) {
    char digits[20];
    const auto written = std::to_chars(digits, digits + sizeof digits, value, 16);
    for (char* digit = digits; digit != written.ptr; ++digit) {
        const char c = *digit;
        text.push_back(upper && c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    }
}

inline void append_random_digits(std::string& text, Rng& rng, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + draw_below(rng, 10)));
}

// count digits, the first of them not 0.
inline void append_leading_digits(std::string& text, Rng& rng, std::uint64_t count) {
    if (count == 0) return;
    text.push_back(static_cast<char>('1' + draw_below(rng, 9)));
    append_random_digits(text, rng, count - 1);
}

inline std::uint64_t power_of_ten(std::uint64_t exponent) {
    std::uint64_t power = 1;
    for (std::uint64_t i = 0; i < exponent; ++i) power *= 10;
    return power;
}

// units / 10^decimals, written with exactly that many decimals.
inline void append_fixed(std::string& text, std::uint64_t units, std::uint64_t decimals) {
    const std::uint64_t scale = power_of_ten(decimals);
    append_unsigned(text, units / scale);
    if (decimals == 0) return;
    text.push_back('.');
    std::string fraction;
    append_unsigned(fraction, units % scale);
    text.append(decimals - fraction.size(), '0');
    text += fraction;
}

// ---------------------------------------------------------------------------
// The commands: how many measurements each code reads, which one is the
// number of polygon sides, and every product of measurements that its
// formulas form on the way (a "term": "001" is R x R x n), constants aside.
// A term holding a measurement alone is one that a constant greater than 1
// multiplies (r x 2 x pi). The overflow pair is the first product of two
// measurements that the formulas form.

inline constexpr std::size_t MAX_MEASUREMENTS = 4;

struct CommandShape {
    std::uint8_t measurements;
    std::int8_t sides_position;  // -1: no polygon sides
    std::string_view overflow_pair;
    std::string_view terms;  // space-separated groups of measurement indices
};

inline constexpr std::array<CommandShape, 17> COMMAND_SHAPES = {{
    {0, -1, "", ""},                    // 0: passed over
    {4, -1, "01", "01 12 02 32"},       // 1: triangular prism SA: b, t, H, c
    {3, -1, "01", "01 02 21"},          // 2: rectangular prism SA: h, w, l
    {2, -1, "00", "00 0 01"},           // 3: cylinder SA: r, h
    {2, -1, "00", "00 0 01"},           // 4: cone SA by slant height: r, s
    {2, -1, "00", "00 0 11 01"},        // 5: cone SA by height: r, h
    {1, -1, "00", "00"},                // 6: sphere SA: r
    {3, -1, "01", "01 012"},            // 7: triangular prism volume: b, t, H
    {3, -1, "01", "01 201"},            // 8: rectangular prism volume: l, w, h
    {2, -1, "00", "00 100"},            // 9: cylinder volume: r, h
    {2, -1, "00", "00 100"},            // 10: cone volume: r, h
    {1, -1, "00", "00 000"},            // 11: sphere volume: r
    {0, -1, "", ""},                    // 12: end of the batch
    {3, 1, "00", "1 0 00 001 20 201"},  // 13: regular pyramid SA: R, n, f
    {3, 1, "00", "1 0 00 001 20 201"},  // 14: regular prism SA: R, n, f
    {3, 1, "00", "00 001 0012"},        // 15: regular pyramid volume: R, n, h
    {3, 1, "00", "00 001 0012"},        // 16: regular prism volume: R, n, h
}};

// ---------------------------------------------------------------------------
// Measurements and codes as a user types them

// Whole, or with 1 to 4 decimals, 0.5 to 1000.
inline void append_user_measurement(std::string& text, Rng& rng) {
    if (draw_chance(rng, 250000)) {
        append_unsigned(text, static_cast<std::uint64_t>(draw_between(rng, 1, 1000)));
        return;
    }
    const std::uint64_t decimals = static_cast<std::uint64_t>(draw_between(rng, 1, 4));
    const std::uint64_t scale = power_of_ten(decimals);
    std::uint64_t low = 5 * scale / 10;
    std::uint64_t high = 10 * scale - 1;
    switch (draw_below(rng, 3)) {
        case 0: break;
        case 1:
            low = 10 * scale;
            high = 100 * scale - 1;
            break;
        default:
            low = 100 * scale;
            high = 1000 * scale;
            break;
    }
    append_fixed(
        text,
        static_cast<std::uint64_t>(draw_between(rng, static_cast<std::int64_t>(low), static_cast<std::int64_t>(high))),
        decimals);
}

inline void append_user_sides(std::string& text, Rng& rng) {
    append_unsigned(text, static_cast<std::uint64_t>(draw_between(rng, 3, 12)));
}

// The same as tokens of their own.
inline std::string user_measurement(Rng& rng) {
    std::string token;
    append_user_measurement(token, rng);
    return token;
}

inline std::string user_sides(Rng& rng) {
    std::string token;
    append_user_sides(token, rng);
    return token;
}

// One of the fifteen served codes (1 to 11, 13 to 16), in equal shares.
inline std::int16_t draw_served_code(Rng& rng) {
    const auto pick = static_cast<std::int16_t>(draw_between(rng, 1, 15));
    return pick >= 12 ? static_cast<std::int16_t>(pick + 1) : pick;
}

inline std::int16_t draw_polygon_code(Rng& rng) { return static_cast<std::int16_t>(draw_between(rng, 13, 16)); }

// ---------------------------------------------------------------------------
// Writing and arguments

// A whole decimal count, nothing before or after it.
inline bool parse_count(const char* text, std::uint64_t& value) {
    const char* end = text + std::strlen(text);
    const auto parsed = std::from_chars(text, end, value);
    return parsed.ec == std::errc{} && parsed.ptr == end && end != text;
}

inline void write_line(std::string& text, std::string_view line) {
    text += line;
    text += LINE_END;
}

// Hands the text written so far to standard output.
inline void flush(std::string& text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
    text.clear();
}

// 0, or 1 after telling on standard error that the batch could not be written.
inline int finish_output(const char* program) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: the batch could not be written\n", program);
        return 1;
    }
    return 0;
}

}  // namespace batch_writing
