// operand_differential [--count N] [--seed S]: N random operand sets, each
// run through every operation of the arithmetic interface on the x87 and on
// the mpfr backend, compared bit for bit (both_backends.hpp says what must
// agree). The sets are a mix of random bit patterns, values of realistic
// magnitude, values a few units from the edges of the format, and pairs
// made to meet a rounding tie, the overflow threshold, the denormal range
// or FPREM's exponent-difference limit. The same seed gives the same sets.
//
// Prints the counts (sets, operations, mismatches by operation) and the
// first mismatches in bits; of the tangent, how many of the x87's results
// differ from the correctly rounded one and by how many units in the last
// place at most. Exits 1 on any mismatch but the tangent's value, 2 on a
// bad argument.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "both_backends.hpp"

namespace {

using differential::ext;
using differential::ExtBits;
using differential::Operation;
using differential::Outcome;

constexpr std::uint64_t DEFAULT_COUNT = 1000000;
constexpr std::uint64_t DEFAULT_SEED = 1;
constexpr int MISMATCHES_SHOWN = 10;

// ---------------------------------------------------------------------------
// Deterministic random numbers: splitmix64.

struct Random {
    std::uint64_t state;
};

std::uint64_t next(Random& r) {
    std::uint64_t z = (r.state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

// 0 to n - 1 (n at most 2^32: the bias of a 64-bit draw stays far below
// anything that matters here).
unsigned below(Random& r, unsigned n) { return static_cast<unsigned>((next(r) >> 32) % n); }

int between(Random& r, int low, int high) {
    return low + static_cast<int>(below(r, static_cast<unsigned>(high - low + 1)));
}

std::uint16_t random_sign(Random& r) { return (next(r) & 1) != 0 ? arithmetic::EXT_SIGN_BIT : 0; }

// ---------------------------------------------------------------------------
// Operands.

constexpr std::uint16_t BIAS = arithmetic::EXT_EXPONENT_BIAS;
constexpr std::uint64_t INTEGER_BIT = arithmetic::EXT_INTEGER_BIT;

// Values at the edges of the format and of the conversions.
const ExtBits EDGE_VALUES[] = {
    ext(0x0000, 0x0000000000000000),  // zero
    ext(0x0000, 0x0000000000000001),  // smallest denormal
    ext(0x0000, 0x4000000000000000),  // 2^-16383
    ext(0x0000, 0x7FFFFFFFFFFFFFFF),  // largest denormal
    ext(0x0000, 0x8000000000000000),  // pseudo-denormal 2^-16382
    ext(0x0001, 0x8000000000000000),  // smallest normal
    ext(0x003F, 0x8000000000000000),  // 2^-16320: a remainder's dividend over small divisors
    ext(0x3FBF, 0x8000000000000000),  // 2^-64: half a unit of 1
    ext(0x3FFE, 0x8000000000000000),  // 1/2
    ext(0x3FFE, 0xC90FDAA22168C235),  // pi / 4
    ext(0x3FFF, 0x8000000000000000),  // 1
    ext(0x4000, 0xC90FDAA22168C235),  // pi
    ext(0x403D, 0x8000000000000000),  // 2^62
    ext(0x403E, 0x8000000000000000),  // 2^63
    ext(0x403F, 0x8000000000000000),  // 2^64
    ext(0x5FFF, 0x8000000000000000),  // 2^8192: the first whose square overflows
    ext(0x7FBE, 0x8000000000000000),  // half a unit of the largest finite
    ext(0x7FFE, 0xFFFFFFFFFFFFFFFF),  // largest finite
    ext(0x7FFF, 0x8000000000000000),  // infinity
};

const ExtBits& any_edge(Random& r) { return EDGE_VALUES[below(r, std::size(EDGE_VALUES))]; }

ExtBits abs_of(ExtBits x) { return ext(x.sign_exponent & 0x7FFF, x.significand); }

// x moved by steps along the line of extended values, carrying into the
// exponent field, with a new sign.
ExtBits nudged(ExtBits x, int steps, std::uint16_t sign) {
    const differential::Place place = differential::place_of(abs_of(x)) + steps;
    ExtBits moved = differential::pattern_at(place < 0 ? 0 : place);
    moved.sign_exponent = static_cast<std::uint16_t>(moved.sign_exponent | sign);
    return moved;
}

ExtBits near_edge(Random& r) { return nudged(any_edge(r), between(r, -3, 3), random_sign(r)); }

ExtBits any_bits(Random& r) { return ext(static_cast<std::uint16_t>(next(r)), next(r)); }

// The fields where the encodings differ most: 0 (zeros, denormals,
// pseudo-denormals), 7FFFh (infinities, NaNs of both kinds, pseudo-NaNs),
// and unnormals; often with a short significand.
ExtBits special_field(Random& r) {
    static constexpr std::uint16_t FIELDS[] = {0x0000, 0x0001, 0x3FFF, 0x7FFE, 0x7FFF};
    std::uint64_t significand = next(r);
    if ((next(r) & 1) != 0) significand &= 0xC000000000000007;
    return ext(static_cast<std::uint16_t>(FIELDS[below(r, std::size(FIELDS))] | random_sign(r)), significand);
}

ExtBits normal_with_exponent(Random& r, int exponent) {
    return ext(static_cast<std::uint16_t>((BIAS + exponent) | random_sign(r)), next(r) | INTEGER_BIT);
}

// What measurements and intermediate results look like: from 2^-40 to 2^40.
ExtBits realistic(Random& r) { return normal_with_exponent(r, between(r, -40, 40)); }

ExtBits any_normal(Random& r) { return normal_with_exponent(r, between(r, 1 - BIAS, BIAS)); }

// A normal of 1 to 12 significant bits: exact sums and products, ties.
ExtBits short_normal(Random& r) {
    const int bits = between(r, 1, 12);
    const std::uint64_t top = (next(r) | 1) & ((std::uint64_t{1} << bits) - 1);
    const std::uint64_t significand = (top | (std::uint64_t{1} << (bits - 1))) << (64 - bits);
    return ext(static_cast<std::uint16_t>((BIAS + between(r, -70, 70)) | random_sign(r)), significand);
}

ExtBits any_operand(Random& r) {
    switch (below(r, 8)) {
        case 0: return any_bits(r);
        case 1: return special_field(r);
        case 2:
        case 3: return realistic(r);
        case 4: return any_normal(r);
        case 5: return short_normal(r);
        default: return near_edge(r);
    }
}

// ---------------------------------------------------------------------------
// Pairs made to meet a corner.

struct OperandSet {
    ExtBits a;
    ExtBits b;
    std::int64_t integer;
};

int exponent_of(ExtBits x) { return (x.sign_exponent & 0x7FFF) - BIAS; }

// x / y on the x87 (the flags it raises are cleared before any compared
// operation).
ExtBits x87_quotient(ExtBits x, ExtBits y) {
    return arithmetic::x87::bits_of(
        arithmetic::x87::div(arithmetic::x87::value_from_bits(x), arithmetic::x87::value_from_bits(y)));
}

ExtBits power_of_two(int exponent, std::uint16_t sign) {
    return ext(static_cast<std::uint16_t>((BIAS + exponent) | sign), INTEGER_BIT);
}

// a + b with b half a unit of a (or one step off it): the exact sum lies
// halfway between two neighbours.
void addition_tie(Random& r, OperandSet& s) {
    s.a = realistic(r);
    s.b = nudged(power_of_two(exponent_of(s.a) - 64, 0), between(r, -1, 1), random_sign(r));
}

// A 33-bit odd significand times a 32-bit odd one: a product of 65 bits
// ends in a one right below the 64 kept, a tie. Exponents anywhere from
// the denormal range to overflow.
void product_tie(Random& r, OperandSet& s) {
    const std::uint64_t a33 = (next(r) >> 31) | 0x100000000 | 1;
    const std::uint64_t b32 = (next(r) >> 32) | 0x80000000 | 1;
    static constexpr int PRODUCT_EXPONENTS[] = {-16444, -16420, -16383, -16382, -40, 0, 40, 16383};
    const int product_exponent = PRODUCT_EXPONENTS[below(r, std::size(PRODUCT_EXPONENTS))] + between(r, -2, 2);
    const int ea = between(r, -8000, 8000);
    s.a = ext(static_cast<std::uint16_t>((BIAS + ea) | random_sign(r)), a33 << 31);
    s.b = ext(static_cast<std::uint16_t>((BIAS + product_exponent - ea) | random_sign(r)), b32 << 32);
}

// A denormal or tiny normal over or times a small power of two: halfway
// points on the denormal grid.
void denormal_grid_tie(Random& r, OperandSet& s) {
    const std::uint64_t significand = next(r) >> between(r, 1, 63);
    s.a = ext(static_cast<std::uint16_t>(((next(r) & 3) == 0 ? 1 : 0) | random_sign(r)), significand);
    s.b = nudged(power_of_two(-between(r, 1, 8), 0), between(r, -1, 1), random_sign(r));
    if ((next(r) & 1) != 0) s.b = nudged(power_of_two(between(r, 1, 8), 0), between(r, -1, 1), random_sign(r));
}

// Products, sums and quotients at the overflow threshold, and products at
// the smallest normal.
void near_threshold(Random& r, OperandSet& s) {
    const ExtBits largest = ext(0x7FFE, 0xFFFFFFFFFFFFFFFF);
    const ExtBits smallest_normal = ext(0x0001, 0x8000000000000000);
    switch (below(r, 4)) {
        case 0:  // a × b with b = largest / a
            s.a = normal_with_exponent(r, between(r, -16000, 16383));
            s.b = nudged(x87_quotient(largest, abs_of(s.a)), between(r, -2, 2), random_sign(r));
            break;
        case 1:  // largest + up to two units
            s.a = nudged(largest, -between(r, 0, 2), 0);
            s.b = nudged(power_of_two(16383 - 64, 0), between(r, -2, 2), 0);
            if ((next(r) & 1) != 0) s.b = nudged(power_of_two(16383 - 63, 0), between(r, -2, 2), 0);
            break;
        case 2:  // largest over a divisor a step from 1
            s.a = nudged(largest, -between(r, 0, 2), 0);
            s.b = nudged(power_of_two(0, 0), between(r, -2, 2), 0);
            break;
        default:  // a × b with b = smallest normal / a
            s.a = normal_with_exponent(r, between(r, -16382, 16000));
            s.b = nudged(x87_quotient(smallest_normal, abs_of(s.a)), between(r, -2, 2), random_sign(r));
            break;
    }
}

// A dividend whose exponent exceeds the divisor's by 58 to 68, the divisor
// normal or denormal.
void remainder_pair(Random& r, OperandSet& s) {
    if ((next(r) & 1) != 0) {
        s.b = realistic(r);
        s.a = normal_with_exponent(r, exponent_of(s.b) + between(r, 58, 68));
    } else {
        const int zeros = between(r, 0, 63);
        s.b = ext(random_sign(r), (next(r) | INTEGER_BIT) >> zeros);
        s.a = normal_with_exponent(r, 1 - BIAS - zeros + between(r, 58, 68));
    }
}

// b with a's significand and a field and sign of its own: two NaNs whose
// significands tie, one quiet and one signalling, x - x, x / x, FPREM of x
// by itself, and the same significand as a denormal.
void same_significand(Random& r, OperandSet& s) {
    static constexpr std::uint16_t FIELDS[] = {0x0000, 0x3FFF, 0x7FFF};
    if ((next(r) & 1) != 0) s.a = ext(static_cast<std::uint16_t>(0x7FFF | random_sign(r)), next(r) | INTEGER_BIT);
    std::uint64_t significand = s.a.significand;
    if ((next(r) & 3) == 0) significand ^= 0x4000000000000000;
    const std::uint16_t field = (next(r) & 1) != 0 ? s.a.sign_exponent & 0x7FFF : FIELDS[below(r, std::size(FIELDS))];
    s.b = ext(static_cast<std::uint16_t>(field | random_sign(r)), significand);
}

std::int64_t any_integer(Random& r) {
    return static_cast<std::int64_t>(next(r) >> below(r, 64)) * ((next(r) & 1) != 0 ? -1 : 1);
}

OperandSet any_set(Random& r) {
    OperandSet s{any_operand(r), any_operand(r), any_integer(r)};
    switch (below(r, 13)) {
        case 0: addition_tie(r, s); break;
        case 1: product_tie(r, s); break;
        case 2: denormal_grid_tie(r, s); break;
        case 3: near_threshold(r, s); break;
        case 4: remainder_pair(r, s); break;
        case 5: same_significand(r, s); break;
        default: break;
    }
    if ((next(r) & 7) == 0) std::swap(s.a, s.b);
    return s;
}

// ---------------------------------------------------------------------------
// The run.

// The x87's tangents against the correctly rounded ones, apart for the
// operands it takes as they are (below 1 in magnitude) and those it first
// reduces by its own pi (from 1 to 2^63).
struct TangentCounts {
    std::uint64_t complete = 0;
    std::uint64_t different = 0;
    std::uint64_t largest_ulps = 0;
    ExtBits worst_operand{};
};

struct Counts {
    std::uint64_t sets = 0;
    std::uint64_t operations = 0;
    std::uint64_t runs[differential::OPERATION_COUNT + 1] = {};
    std::uint64_t mismatches[differential::OPERATION_COUNT + 1] = {};
    TangentCounts tangent_below_one;
    TangentCounts tangent_reduced;
    int shown = 0;
};

constexpr int FROM_INT64 = differential::OPERATION_COUNT;  // its own counter

void count_mismatch(Counts& c, int index, const std::string& text) {
    ++c.mismatches[index];
    if (c.shown < MISMATCHES_SHOWN) {
        ++c.shown;
        std::printf("mismatch: %s\n", text.c_str());
    }
}

void compare_operation(Counts& c, Operation op, ExtBits a, ExtBits b) {
    const Outcome on_x87 = differential::run_on<differential::X87>(op, a, b);
    const Outcome on_mpfr = differential::run_on<differential::Mpfr>(op, a, b);
    const int index = static_cast<int>(op);
    ++c.runs[index];
    ++c.operations;
    if (!differential::outcomes_agree(op, on_x87, on_mpfr))
        count_mismatch(c, index, differential::mismatch_text(op, a, b, on_x87, on_mpfr));
    if (op == Operation::PartialTangent && !on_x87.incomplete) {
        const bool reduced = (a.sign_exponent & 0x7FFF) >= BIAS;
        TangentCounts& t = reduced ? c.tangent_reduced : c.tangent_below_one;
        ++t.complete;
        const std::uint64_t ulps = differential::ulp_distance(on_x87.value, on_mpfr.value);
        if (ulps != 0) ++t.different;
        if (ulps > t.largest_ulps) {
            t.largest_ulps = ulps;
            t.worst_operand = a;
        }
    }
}

void compare_from_int64(Counts& c, std::int64_t v) {
    const Outcome on_x87 = differential::run_from_int64_on<differential::X87>(v);
    const Outcome on_mpfr = differential::run_from_int64_on<differential::Mpfr>(v);
    ++c.runs[FROM_INT64];
    ++c.operations;
    if (!differential::same_bits(on_x87.value, on_mpfr.value) || on_x87.flags != on_mpfr.flags) {
        char text[160];
        (void)std::snprintf(text, sizeof text, "from_int64 %" PRId64 "\n  x87:  %s\n  mpfr: %s", v,
                            differential::bits_text(on_x87.value).c_str(),
                            differential::bits_text(on_mpfr.value).c_str());
        count_mismatch(c, FROM_INT64, text);
    }
}

void compare_set(Counts& c, const OperandSet& s) {
    ++c.sets;
    for (const Operation op : differential::BINARY_OPERATIONS) compare_operation(c, op, s.a, s.b);
    for (const Operation op : differential::UNARY_OPERATIONS) compare_operation(c, op, s.a, s.b);
    compare_from_int64(c, s.integer);
}

void print_tangent_counts(const char* range, const TangentCounts& t) {
    std::printf("tangent, |a| %s: %" PRIu64 " complete, %" PRIu64 " differ from the correctly rounded, by at most ",
                range, t.complete, t.different);
    if (t.largest_ulps == differential::UNMEASURABLE_ULPS)
        std::printf("2^64 ulps or more");
    else
        std::printf("%" PRIu64 " ulps", t.largest_ulps);
    std::printf(" (operand %s)\n", differential::bits_text(t.worst_operand).c_str());
}

// Returns the number of mismatches that count (all but the tangent's value,
// which is measured, not compared).
std::uint64_t print_counts(const Counts& c) {
    std::printf("sets %" PRIu64 ", operations %" PRIu64 "\n", c.sets, c.operations);
    std::uint64_t total = 0;
    for (int index = 0; index <= differential::OPERATION_COUNT; ++index) {
        const char* name =
            index == FROM_INT64 ? "from_int64" : differential::operation_name(static_cast<Operation>(index));
        std::printf("  %-18s %12" PRIu64 " runs %10" PRIu64 " mismatches\n", name, c.runs[index], c.mismatches[index]);
        total += c.mismatches[index];
    }
    std::printf("mismatches %" PRIu64 "\n", total);
    print_tangent_counts("below 1", c.tangent_below_one);
    print_tangent_counts("1 to 2^63", c.tangent_reduced);
    return total;
}

bool read_number(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t count = DEFAULT_COUNT;
    std::uint64_t seed = DEFAULT_SEED;
    for (int i = 1; i < argc; i += 2) {
        std::uint64_t* const value = std::strcmp(argv[i], "--count") == 0  ? &count
                                     : std::strcmp(argv[i], "--seed") == 0 ? &seed
                                                                           : nullptr;
        if (value == nullptr || i + 1 >= argc || !read_number(argv[i + 1], *value)) {
            (void)std::fputs("usage: operand_differential [--count N] [--seed S]\n", stderr);
            return 2;
        }
    }
    arithmetic::x87::reset();  // 037Fh: every exception masked, 64 bits, to nearest
    arithmetic::mpfr::reset();
    Random random{seed};
    Counts counts;
    for (std::uint64_t i = 0; i < count; ++i) compare_set(counts, any_set(random));
    return print_counts(counts) == 0 ? 0 : 1;
}
