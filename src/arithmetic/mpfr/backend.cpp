// The mpfr backend: the x87's extended-real arithmetic, bit for bit, on a
// host without an x87. An ExtReal is its bare 80-bit pattern. A number
// operation unpacks its operands into MPFR numbers of 64 bits, computes
// once, rounded to nearest even within the extended format's exponent
// range, rounds a tiny result once onto the denormal grid, and packs the
// result back. Its common case, normal operands with a normal result (and
// a complete partial remainder of normal operands), is computed on the
// significands in integers instead (arithmetic/mpfr/normal_operations.hpp),
// which round as MPFR does. Zeros, infinities, NaNs, the encodings the x87
// refuses, and the operations that only move bits (sign changes, integer
// conversions, rounding to an integer, comparisons) are decided on the
// bits, as the x87 decides them with every exception masked. The tangents
// MPFR computed are kept, by their operand.
//
// No allocation and nothing at exit: the MPFR numbers are three static
// variables whose limbs (one of 64 bits, or two of 32) live beside them
// (MPFR's custom interface), set up once with the exponent range, never
// cleared; the few small GMP integers MPFR's tangent works with come from a
// static pool of blocks; the kept tangents fill a static table.
// Like the one x87 of a thread, the state here (control word, flags,
// exponent range, the pool, the table) serves one thread.
#include "arithmetic/mpfr/backend.hpp"

#include <gmp.h>
#include <mpfr.h>

#include "arithmetic/mpfr/gmp_memory_pool.hpp"
#include "arithmetic/mpfr/kept_tangent_slot.hpp"
#include "arithmetic/mpfr/normal_operations.hpp"
#include "arithmetic/mpfr_number.hpp"
#include "arithmetic/tangent.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace arithmetic::mpfr {

// Fibonacci hashing: the top bits of the product mix every bit.
unsigned kept_tangent_slot(ExtBits operand) {
    constexpr unsigned INDEX_BITS = 8;  // 256 slots
    const std::uint64_t key = operand.significand ^ (std::uint64_t{operand.sign_exponent} << 48);
    return static_cast<unsigned>((key * 0x9E3779B97F4A7C15u) >> (64 - INDEX_BITS));
}

namespace {

// ---------------------------------------------------------------------------
// The extended format in the x87's terms.

constexpr std::uint64_t QUIET_BIT = 0x4000000000000000;        // significand bit 62 of a NaN
constexpr std::uint64_t FRACTION_BITS = 0x7FFFFFFFFFFFFFFF;    // all but the integer bit
constexpr std::uint64_t HALF_OF_DROPPED = 0x8000000000000000;  // a dropped part of exactly 1/2, left-aligned

// The x87's answer to an invalid operation: the real indefinite, sign set,
// exponent 7FFFh, significand C000000000000000h.
constexpr Value DEFAULT_NAN{0xC000000000000000, 0xFFFF};
constexpr Value ONE{EXT_INTEGER_BIT, 0x3FFF};
// FISTP's answer to an invalid operation: the integer indefinite.
constexpr std::int64_t INTEGER_INDEFINITE = INT64_MIN;
// FPREM completes in one step while the exponent of a exceeds that of b by
// at most 63; a denormal counts with the exponent of its leading one bit
// (its normalized exponent), a pseudo-denormal with that of field 1.
constexpr long FIRST_INCOMPLETE_REMAINDER_DIFFERENCE = 64;

// What an 80-bit pattern is to the x87 (80387 and later).
enum class Kind : std::uint8_t {
    Zero,         // exponent field 0, significand 0, either sign
    Finite,       // a normal, a denormal (field 0), a pseudo-denormal (field 0, integer bit set)
    Infinity,     // field 7FFFh, significand 8000000000000000h
    Nan,          // field 7FFFh, integer bit set, a fraction; quiet when bit 62 is set
    Unsupported,  // integer bit clear under a non-zero field: unnormal, pseudo-infinity, pseudo-NaN
};

unsigned exponent_field(Value x) { return x.sign_exponent & EXT_EXPONENT_FIELD; }
std::uint16_t sign_of(Value x) { return x.sign_exponent & EXT_SIGN_BIT; }
bool is_negative(Value x) { return sign_of(x) != 0; }

Kind kind_of(Value x) {
    const unsigned field = exponent_field(x);
    if (field == 0) return x.significand == 0 ? Kind::Zero : Kind::Finite;
    if ((x.significand & EXT_INTEGER_BIT) == 0) return Kind::Unsupported;
    if (field != EXT_EXPONENT_FIELD) return Kind::Finite;
    return (x.significand & FRACTION_BITS) == 0 ? Kind::Infinity : Kind::Nan;
}

// Neither a number nor an infinity: the operation's answer is a NaN.
bool has_no_value(Kind k) { return k == Kind::Nan || k == Kind::Unsupported; }

bool is_signalling(Value x, Kind k) { return k == Kind::Nan && (x.significand & QUIET_BIT) == 0; }

Value zero_with_sign(std::uint16_t sign) { return Value{0, sign}; }
Value infinity_with_sign(std::uint16_t sign) {
    return Value{EXT_INTEGER_BIT, static_cast<std::uint16_t>(sign | EXT_EXPONENT_FIELD)};
}

// A pseudo-denormal has the value of exponent field 1, and every result
// the x87 computes from one has that encoding: 0000:8000000000000000h
// becomes 0001:8000000000000000h. Every other finite pattern is kept.
Value canonical(Value x) {
    if (exponent_field(x) == 0 && (x.significand & EXT_INTEGER_BIT) != 0)
        return Value{x.significand, static_cast<std::uint16_t>(x.sign_exponent | 1)};
    return x;
}

// ---------------------------------------------------------------------------
// The environment: a stored control word and the sticky exception flags.

std::uint16_t stored_control_word = CW_AFTER_RESET;
std::uint16_t raised_flags = 0;

void raise(std::uint16_t flags) { raised_flags = static_cast<std::uint16_t>(raised_flags | flags); }

Value invalid_operation() {
    raise(SW_INVALID);
    return DEFAULT_NAN;
}

// ---------------------------------------------------------------------------
// NaN operands, the same for every operation: an encoding the x87 refuses
// makes any operation invalid with the default NaN, whatever the other
// operand is; a signalling NaN raises invalid and is delivered quieted
// (bit 62 set).

Value quieted(Value x) { return Value{x.significand | QUIET_BIT, x.sign_exponent}; }

// Of two NaNs the x87 delivers the one with the larger significand (so a
// quiet one over a signalling one: bit 62 outweighs the rest), whatever
// the order; of two equal significands the one with the sign clear (the
// sign stays set only when both have it). FFFF:C000000000000001h with
// 7FFF:C000000000000001h gives the latter in either order.
Value chosen_of_two_nans(Value a, Value b) {
    if (a.significand != b.significand) return a.significand > b.significand ? a : b;
    return Value{a.significand, static_cast<std::uint16_t>(a.sign_exponent & b.sign_exponent)};
}

// At least one of a and b has no value.
Value propagated_nan(Value a, Kind ka, Value b, Kind kb) {
    if (ka == Kind::Unsupported || kb == Kind::Unsupported) return invalid_operation();
    if (is_signalling(a, ka) || is_signalling(b, kb)) raise(SW_INVALID);
    if (kb != Kind::Nan) return quieted(a);
    if (ka != Kind::Nan) return quieted(b);
    return quieted(chosen_of_two_nans(a, b));
}

// a has no value.
Value propagated_nan(Value a, Kind ka) {
    if (ka == Kind::Unsupported) return invalid_operation();
    if (is_signalling(a, ka)) raise(SW_INVALID);
    return quieted(a);
}

// ---------------------------------------------------------------------------
// MPFR numbers of 64 bits with the extended format's range. MPFR holds a
// value as 0.1xxx...b × 2^e, the x87 as 1.xxx...b × 2^(field - 16383), so
// e = field - 16382. The smallest denormal 2^-16445 is 0.1b × 2^-16444 (the
// least e, MPFR's emin) and the largest finite (2 - 2^-63) × 2^16383 is
// 0.11...1b × 2^16384 (the greatest e, MPFR's emax). A result below the
// smallest normal 2^-16382 (e below -16381) is rounded once more, onto the
// denormal grid of multiples of 2^-16445, by mpfr_subnormalize, which is
// told how the first rounding went and so rounds as the x87 rounds the
// exact value (once, to nearest even).

using mpfr_number::EXPONENT_OFFSET;
using mpfr_number::GREATEST_EXPONENT;
using mpfr_number::LEAST_EXPONENT;
using mpfr_number::Number;
using mpfr_number::PRECISION;
using mpfr_number::significand_of;
using mpfr_number::SMALLEST_NORMAL_EXPONENT;
constexpr mpfr_rnd_t TO_NEAREST_EVEN = MPFR_RNDN;

Number first_operand;
Number second_operand;
Number result_number;

// Once, before the first MPFR operation: a plain flag, not a guarded
// static (one thread; and no C++ run-time support is called for).
bool numbers_prepared = false;

[[gnu::cold, gnu::noinline]] void prepare_numbers() {
    install_gmp_memory_pool();
    mpfr_set_emin(LEAST_EXPONENT);
    mpfr_set_emax(GREATEST_EXPONENT);
    mpfr_custom_init_set(result_number.value, MPFR_ZERO_KIND, 0, PRECISION, result_number.limbs);
    numbers_prepared = true;
}

// MPFR's exponent range belongs to the whole thread: the backend sets it to
// the extended format's at its first operation and leaves it so, but a
// library or a caller may set another since, under which results come out
// cut short (0001:FFFFFFFFFFFFFFFFh times 0.5 as 0000:7FFFFFFFFFFFFFFFh, not
// the smallest normal). Every operation that reaches MPFR runs inside one
// of these: it finds the range, computes under the extended one, and puts
// back whatever it found. In the common case, the range found is the
// backend's own, two reads and no change.
class ExtendedRange {
public:
    ExtendedRange() {
        if (!numbers_prepared) prepare_numbers();
        found_least_ = mpfr_get_emin();
        found_greatest_ = mpfr_get_emax();
        changed_ = found_least_ != LEAST_EXPONENT || found_greatest_ != GREATEST_EXPONENT;
        if (changed_) set(LEAST_EXPONENT, GREATEST_EXPONENT);
    }
    ~ExtendedRange() {
        if (changed_) set(found_least_, found_greatest_);
    }
    ExtendedRange(const ExtendedRange&) = delete;
    ExtendedRange& operator=(const ExtendedRange&) = delete;

private:
    [[gnu::cold, gnu::noinline]] static void set(mpfr_exp_t least, mpfr_exp_t greatest) {
        mpfr_set_emin(least);
        mpfr_set_emax(greatest);
    }
    mpfr_exp_t found_least_;
    mpfr_exp_t found_greatest_;
    bool changed_;
};

// A finite non-zero ExtReal into n, exactly (mpfr_number::loaded).
mpfr_srcptr loaded(Number& n, Value x) { return mpfr_number::loaded(n, bits_of(x)); }

// The result of an operation on finite non-zero operands: a zero, an
// infinity (MPFR's answer to an overflow under rounding to nearest, the
// only way one arises here) or a finite value on the extended grid. A
// denormal's significand is MPFR's shifted right by the difference to field
// 1; subnormalization has left the bits shifted out zero.
Value stored_result() {
    const mpfr_srcptr r = result_number.value;
    const std::uint16_t sign = mpfr_signbit(r) ? EXT_SIGN_BIT : std::uint16_t{0};
    if (mpfr_zero_p(r)) return zero_with_sign(sign);
    if (mpfr_inf_p(r)) return infinity_with_sign(sign);
    const mpfr_exp_t field = mpfr_get_exp(r) + EXPONENT_OFFSET;
    const std::uint64_t significand = significand_of(result_number);
    if (field >= 1) return Value{significand, static_cast<std::uint16_t>(sign | field)};
    return Value{significand >> (1 - field), sign};
}

// The rounded result, given the ternary value of MPFR's rounding, with the
// flags the x87 raises for it: precision when it is inexact, underflow when
// it is also below the smallest normal, overflow when it became an
// infinity. Only a result below the smallest normal needs the second
// rounding; the test before the call spares the common case a library call.
Value rounded_result(int ternary) {
    const mpfr_srcptr r = result_number.value;
    const bool tiny = mpfr_regular_p(r) && mpfr_get_exp(r) < SMALLEST_NORMAL_EXPONENT;
    if (tiny) ternary = mpfr_subnormalize(result_number.value, ternary, TO_NEAREST_EVEN);
    if (ternary != 0) {
        raise(SW_PRECISION);
        if (tiny || mpfr_zero_p(r)) raise(SW_UNDERFLOW);
    }
    if (mpfr_inf_p(r)) raise(SW_OVERFLOW);
    return stored_result();
}

// The operations on two finite non-zero operands, rounded once.
Value computed_sum(Value a, Value b) {
    const ExtendedRange range;
    return rounded_result(
        mpfr_add(result_number.value, loaded(first_operand, a), loaded(second_operand, b), TO_NEAREST_EVEN));
}

Value computed_product(Value a, Value b) {
    const ExtendedRange range;
    return rounded_result(
        mpfr_mul(result_number.value, loaded(first_operand, a), loaded(second_operand, b), TO_NEAREST_EVEN));
}

Value computed_quotient(Value a, Value b) {
    const ExtendedRange range;
    return rounded_result(
        mpfr_div(result_number.value, loaded(first_operand, a), loaded(second_operand, b), TO_NEAREST_EVEN));
}

// Both operands normal (field 1 to 7FFEh, integer bit set): the common
// case, which goes straight to MPFR.
bool is_normal(Value x) {
    return exponent_field(x) - 1u < EXT_EXPONENT_FIELD - 1u && (x.significand & EXT_INTEGER_BIT) != 0;
}

bool both_normal(Value a, Value b) { return is_normal(a) && is_normal(b); }

// ---------------------------------------------------------------------------
// The operations on operands that both have a value.

Value sum(Value a, Kind ka, Value b, Kind kb) {
    if (ka == Kind::Infinity || kb == Kind::Infinity) {
        if (ka == kb && sign_of(a) != sign_of(b)) return invalid_operation();  // inf - inf
        return ka == Kind::Infinity ? a : b;
    }
    // Under rounding to nearest a zero sum is -0 only from -0 + -0.
    if (ka == Kind::Zero && kb == Kind::Zero) return zero_with_sign(sign_of(a) & sign_of(b));
    if (ka == Kind::Zero) return canonical(b);
    if (kb == Kind::Zero) return canonical(a);
    return computed_sum(a, b);
}

Value product(Value a, Kind ka, Value b, Kind kb) {
    const std::uint16_t sign = sign_of(a) ^ sign_of(b);
    if (ka == Kind::Infinity || kb == Kind::Infinity) {
        if (ka == Kind::Zero || kb == Kind::Zero) return invalid_operation();  // 0 × inf
        return infinity_with_sign(sign);
    }
    if (ka == Kind::Zero || kb == Kind::Zero) return zero_with_sign(sign);
    return computed_product(a, b);
}

// An infinite dividend gives an infinity even over a zero divisor, with no
// zero-divide flag; a finite non-zero one over zero raises zero divide.
Value quotient(Value a, Kind ka, Value b, Kind kb) {
    const std::uint16_t sign = sign_of(a) ^ sign_of(b);
    if (ka == Kind::Infinity) return kb == Kind::Infinity ? invalid_operation() : infinity_with_sign(sign);
    if (kb == Kind::Infinity) return zero_with_sign(sign);
    if (kb == Kind::Zero) {
        if (ka == Kind::Zero) return invalid_operation();  // 0 / 0
        raise(SW_ZERO_DIVIDE);
        return infinity_with_sign(sign);
    }
    if (ka == Kind::Zero) return zero_with_sign(sign);
    return computed_quotient(a, b);
}

// The magnitude order of two patterns that have a value: a zero, a
// denormal and a normal of field 1 all have the value significand ×
// 2^-16445, so field 0 counts as field 1.
int magnitude_order(Value a, Value b) {
    const unsigned fa = std::max(exponent_field(a), 1u);
    const unsigned fb = std::max(exponent_field(b), 1u);
    if (fa != fb) return fa < fb ? -1 : 1;
    if (a.significand != b.significand) return a.significand < b.significand ? -1 : 1;
    return 0;
}

// FISTP of a finite value: the significand shifted right to the units
// place, the dropped part deciding the rounding (above one half up, at one
// half to the even neighbour) and, when not zero, raising precision (an
// integer out of range raises invalid alone).
std::int64_t rounded_integer(Value a) {
    const bool negative = is_negative(a);
    const int exponent = static_cast<int>(std::max(exponent_field(a), 1u)) - EXT_EXPONENT_BIAS;
    if (exponent >= 63) {
        // 2^63 and beyond: only -2^63 itself is in range.
        if (negative && exponent == 63 && a.significand == EXT_INTEGER_BIT) return INT64_MIN;
        raise(SW_INVALID);
        return INTEGER_INDEFINITE;
    }
    if (exponent < -1) {  // below 1/2
        raise(SW_PRECISION);
        return 0;
    }
    const int shift = 63 - exponent;  // 1 to 64
    std::uint64_t magnitude = shift == 64 ? 0 : a.significand >> shift;
    const std::uint64_t dropped = a.significand << (64 - shift);
    if (dropped > HALF_OF_DROPPED || (dropped == HALF_OF_DROPPED && (magnitude & 1) != 0)) ++magnitude;
    // 2^63 - 1/2 rounds to 2^63: in range only as -2^63.
    if (magnitude == EXT_INTEGER_BIT && !negative) {
        raise(SW_INVALID);
        return INTEGER_INDEFINITE;
    }
    if (dropped != 0) raise(SW_PRECISION);
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

// The tangents computed so far, by their operand's bits: a batch's polygon
// commands hand the tangent few distinct reduced angles (a number of sides
// gives at most two), and MPFR's tangent costs some hundred times a basic
// operation. An entry holds the whole of what MPFR gave (Y and the flags),
// so a hit gives exactly that. 256 slots of two entries, the one used last
// in front: two operands of one slot do not push each other out (the
// realistic batch's 3FFE:A0D97BB4E78701C4h and 3FFD:B2B8C2573A243ADAh share
// one, and took 467 of MPFR's tangents in 2x10^4 commands with one entry a
// slot). A static table, filled by the first use of each entry; one
// thread, as the rest of the backend's state.
struct KeptTangent {
    ExtBits operand;
    RoundedTangent tangent;
    bool filled;
};

KeptTangent kept_tangents[256][2];  // as many slots as kept_tangent_slot tells apart

bool holds(const KeptTangent& entry, ExtBits operand) {
    return entry.filled && entry.operand.significand == operand.significand &&
           entry.operand.sign_exponent == operand.sign_exponent;
}

// correctly_rounded_tangent(operand), from the table when it holds it.
RoundedTangent kept_tangent(ExtBits operand) {
    KeptTangent* const slot = kept_tangents[kept_tangent_slot(operand)];
    if (holds(slot[0], operand)) return slot[0].tangent;
    if (!holds(slot[1], operand)) slot[1] = KeptTangent{operand, correctly_rounded_tangent(operand), true};
    std::swap(slot[0], slot[1]);
    return slot[0].tangent;
}

std::uint16_t quotient_condition_codes(unsigned quotient_bits) {
    return static_cast<std::uint16_t>(((quotient_bits & 4) != 0 ? SW_C0 : 0) | ((quotient_bits & 2) != 0 ? SW_C3 : 0) |
                                      ((quotient_bits & 1) != 0 ? SW_C1 : 0));
}

}  // namespace

// ---------------------------------------------------------------------------
// The environment.

void reset() {
    stored_control_word = CW_AFTER_RESET;
    raised_flags = 0;
}

std::uint16_t control_word() { return stored_control_word | CW_RESERVED_READS_SET; }

void load_control_word(std::uint16_t cw) { stored_control_word = cw; }

std::uint16_t status_word() { return raised_flags; }

void clear_flags() { raised_flags = 0; }

void raise_flags(std::uint16_t flags) { raise(flags); }

std::uint16_t probe_control_word() {
    reset();
    return control_word();
}

// ---------------------------------------------------------------------------
// Operations.

namespace {

// An outcome of the normal operations, its precision flag raised.
Value taken(normal_operations::Outcome outcome) {
    if (outcome.inexact) raise(SW_PRECISION);
    return outcome.value;
}

// Every case of a basic operation but the common one: two normal operands
// go to MPFR; a NaN or a refused encoding propagates as the x87 does, from
// the operands as given (in a subtraction a NaN b keeps its sign); every
// other special case follows the x87's table. `taken_b` is b as the
// operation uses it.
template <Value (*computed)(Value, Value), Value (*special)(Value, Kind, Value, Kind)>
[[gnu::noinline]] Value other_basic_operation(Value a, Value b, Value taken_b) {
    if (both_normal(a, b)) return computed(a, taken_b);
    const Kind ka = kind_of(a);
    const Kind kb = kind_of(b);
    if (has_no_value(ka) || has_no_value(kb)) return propagated_nan(a, ka, b, kb);
    return special(a, ka, taken_b, kb);
}

// The four basic operations: two normal operands with a normal result are
// computed on their significands, inlined into each operation; the rest is
// one call away.
template <normal_operations::Outcome (*exact)(Value, Value), Value (*computed)(Value, Value),
          Value (*special)(Value, Kind, Value, Kind)>
[[gnu::always_inline]] inline Value basic_operation(Value a, Value b, Value taken_b) {
    if (both_normal(a, b)) {
        const normal_operations::Outcome outcome = exact(a, taken_b);
        if (outcome.done) return taken(outcome);
    }
    return other_basic_operation<computed, special>(a, b, taken_b);
}

}  // namespace

Value add(Value a, Value b) { return basic_operation<normal_operations::sum, computed_sum, sum>(a, b, b); }

Value sub(Value a, Value b) {  // a + (-b)
    return basic_operation<normal_operations::sum, computed_sum, sum>(a, b, negate(b));
}

Value mul(Value a, Value b) { return basic_operation<normal_operations::product, computed_product, product>(a, b, b); }

Value div(Value a, Value b) {
    return basic_operation<normal_operations::quotient, computed_quotient, quotient>(a, b, b);
}

// sqrt(-0) = -0; any other negative operand, -inf too, is invalid.
Value sqrt(Value a) {
    const Kind ka = kind_of(a);
    if (has_no_value(ka)) return propagated_nan(a, ka);
    if (ka == Kind::Zero) return a;
    if (is_negative(a)) return invalid_operation();
    if (ka == Kind::Infinity) return a;
    const normal_operations::Outcome outcome = normal_operations::square_root(a);
    if (outcome.done) return taken(outcome);
    const ExtendedRange range;
    return rounded_result(mpfr_sqrt(result_number.value, loaded(first_operand, a), TO_NEAREST_EVEN));
}

// An integer result is exact and at least 1 in magnitude, or a zero with
// the operand's sign: decided on the bits, no subnormalization.
Value round_to_integer(Value a) {
    const Kind ka = kind_of(a);
    if (has_no_value(ka)) return propagated_nan(a, ka);
    if (ka != Kind::Finite) return a;
    return taken(normal_operations::integer_rounding(a));
}

Value negate(Value a) { return Value{a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ EXT_SIGN_BIT)}; }

Value abs(Value a) { return Value{a.significand, static_cast<std::uint16_t>(a.sign_exponent & ~EXT_SIGN_BIT)}; }

// FILD: the magnitude shifted up to the integer bit; 0 is +0.
Value from_int64(std::int64_t v) {
    if (v == 0) return zero_with_sign(0);
    const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const int leading_zeros = std::countl_zero(magnitude);
    const std::uint16_t sign = v < 0 ? EXT_SIGN_BIT : std::uint16_t{0};
    return Value{magnitude << leading_zeros,
                 static_cast<std::uint16_t>(sign | (EXT_EXPONENT_BIAS + 63 - leading_zeros))};
}

std::int64_t to_int64(Value a) {
    const Kind ka = kind_of(a);
    if (ka == Kind::Zero) return 0;
    if (ka != Kind::Finite) {
        raise(SW_INVALID);
        return INTEGER_INDEFINITE;
    }
    return rounded_integer(a);
}

// FCOM: -0 equals +0; any NaN, quiet ones too, or a refused encoding is
// unordered and invalid.
Comparison compare(Value a, Value b) {
    const Kind ka = kind_of(a);
    const Kind kb = kind_of(b);
    if (has_no_value(ka) || has_no_value(kb)) {
        raise(SW_INVALID);
        return Comparison::Unordered;
    }
    if (ka == Kind::Zero && kb == Kind::Zero) return Comparison::Equal;
    if (is_negative(a) != is_negative(b)) return is_negative(a) ? Comparison::Less : Comparison::Greater;
    const int order = magnitude_order(a, b);
    if (order == 0) return Comparison::Equal;
    return (order < 0) != is_negative(a) ? Comparison::Less : Comparison::Greater;
}

Reported add_reporting(Value a, Value b) { return Reported{add(a, b), status_word()}; }
Reported sub_reporting(Value a, Value b) { return Reported{sub(a, b), status_word()}; }
Reported mul_reporting(Value a, Value b) { return Reported{mul(a, b), status_word()}; }
Reported div_reporting(Value a, Value b) { return Reported{div(a, b), status_word()}; }
Reported sqrt_reporting(Value a) { return Reported{sqrt(a), status_word()}; }

// FPREM. A dividend zero is itself and an infinite divisor leaves the
// dividend as it is (a pseudo-denormal made canonical), quotient 0; a zero
// divisor or an infinite dividend is invalid (not a zero divide). When the
// step would not complete, the dividend comes back unreduced: the caller
// takes an incomplete step as a failure and reads no value from it. A
// complete step is exact (mpfr_fmodquo): the remainder has the dividend's
// sign, a zero remainder too, and the quotient's three low bits stand in
// C0, C3 and C1 of the status reported. On a NaN result the x87 leaves C0
// and C3 as they were; here they are clear.
Remainder partial_remainder(Value a, Value b) {
    const Kind ka = kind_of(a);
    const Kind kb = kind_of(b);
    if (has_no_value(ka) || has_no_value(kb)) return Remainder{propagated_nan(a, ka, b, kb), 0, false, status_word()};
    if (ka == Kind::Infinity || kb == Kind::Zero) return Remainder{invalid_operation(), 0, false, status_word()};
    if (ka == Kind::Zero || kb == Kind::Infinity) return Remainder{canonical(a), 0, false, status_word()};
    const normal_operations::RemainderStep step = normal_operations::remainder_step(a, b);
    if (step.done)
        return Remainder{step.remainder, step.quotient_bits, false,
                         static_cast<std::uint16_t>(status_word() | quotient_condition_codes(step.quotient_bits))};
    const ExtendedRange range;
    const mpfr_srcptr dividend = loaded(first_operand, a);
    const mpfr_srcptr divisor = loaded(second_operand, b);
    if (mpfr_get_exp(dividend) - mpfr_get_exp(divisor) >= FIRST_INCOMPLETE_REMAINDER_DIFFERENCE)
        return Remainder{canonical(a), 0, true, static_cast<std::uint16_t>(status_word() | SW_C2)};
    long low_quotient = 0;
    mpfr_fmodquo(result_number.value, &low_quotient, dividend, divisor, TO_NEAREST_EVEN);
    const unsigned quotient_bits = static_cast<unsigned>(low_quotient < 0 ? -low_quotient : low_quotient) & 7u;
    return Remainder{stored_result(), quotient_bits, false,
                     static_cast<std::uint16_t>(status_word() | quotient_condition_codes(quotient_bits))};
}

// FPTAN of a refused encoding below 2^63 fills both Y and X with the
// default NaN.
Tangent partial_tangent(Value a) {
    if (exponent_field(a) >= FIRST_UNREDUCED_TANGENT_FIELD) return Tangent{a, ONE, true, status_word()};
    const Kind ka = kind_of(a);
    if (ka == Kind::Unsupported) {
        const Value nan = invalid_operation();
        return Tangent{nan, nan, false, status_word()};
    }
    if (ka == Kind::Zero) return Tangent{a, ONE, false, status_word()};
    const RoundedTangent tangent = kept_tangent(bits_of(a));
    raise(tangent.flags);
    return Tangent{value_from_bits(tangent.y), ONE, false, status_word()};
}

}  // namespace arithmetic::mpfr
