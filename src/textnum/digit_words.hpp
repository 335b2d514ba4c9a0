// Decimal digits taken eight bytes at a time: a word of eight bytes as the
// input holds them (the first in the low byte, as a little-endian host
// loads them), its digits told from its other bytes and read as one
// integer, with no branch on any byte.
#pragma once

#include <bit>
#include <cstdint>

namespace textnum {

// Whether a word of eight input bytes is loaded as here: the first byte in
// the low eight bits. Every host the program is built for is so; another
// reads its lines byte by byte.
inline constexpr bool DIGIT_WORDS = std::endian::native == std::endian::little;

// The high bit of each byte of `bytes` that is no decimal digit, the other
// bits clear. Each byte is tested on its own: no carry or borrow crosses
// into the next one.
constexpr std::uint64_t non_digit_bytes(std::uint64_t bytes) {
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;
    const std::uint64_t low_seven = bytes & ~HIGH_BITS;
    const std::uint64_t above_nine = low_seven + 0x4646464646464646;  // high bit from 3Ah up
    const std::uint64_t below_zero = 0xAFAFAFAFAFAFAFAF - low_seven;  // high bit below 30h
    return (above_nine | below_zero | bytes) & HIGH_BITS;
}

// The high bit of each byte of `bytes` that is the point, the other bits
// clear; each byte on its own.
constexpr std::uint64_t point_bytes(std::uint64_t bytes) {
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;
    const std::uint64_t other = bytes ^ 0x2E2E2E2E2E2E2E2E;  // the point's bytes zero
    return ~((((other & ~HIGH_BITS) + ~HIGH_BITS) | other)) & HIGH_BITS;
}

// Eight digit bytes as their integer, the first the most significant; a
// zero byte counts as the digit 0, so that fewer digits shifted up to the
// top bytes read as themselves. Three multiplications, each joining
// neighbours: into pairs, fours, and the eight.
constexpr std::uint64_t integer_of_eight_digits(std::uint64_t bytes) {
    bytes = ((bytes & 0x0F0F0F0F0F0F0F0F) * (10 * 256 + 1)) >> 8;
    bytes = ((bytes & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
    return ((bytes & 0x0000FFFF0000FFFF) * (10000 * 4294967296 + 1)) >> 32;
}

}  // namespace textnum
