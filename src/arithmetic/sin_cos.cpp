// Sine and cosine as the x87 computes them from one partial remainder by
// PI_QUARTER_EXT and one partial tangent.
#include "arithmetic/checked.hpp"

namespace arithmetic {

namespace {

constexpr ExtReal ONE = ExtReal::from_bits(0x3FFF, 0x8000000000000000);

// sqrt(X x X + Y x Y): one stage (staged), X x X first.
constexpr auto hypotenuse = [](auto x, auto y) { return sqrt_ext((x * x) + (y * y)); };

// Steps shared by the sine and the cosine of one finite non-zero argument
// of normal exponent: the reduction by PI_QUARTER_EXT, the partial tangent
// of r' and the magnitude h. The two octants of one angle differ by two, so
// they have the same parity and the same r'.
struct ReducedAngle {
    unsigned sine_octant;  // q mod 8; the cosine's is two more
    PartialTangent tangent;
    ExtReal h;  // sqrt(X x X + Y x Y), not yet signed
};

// The two ways the steps run. Checked: every fault ends the program where
// it is raised. Inside a stage: no fault is tested, each is left up in the
// flags for the stage's one test, whose replay then runs the checked steps;
// what has no value at all (an infinite argument, a reduction that does not
// complete) raises the invalid operation it ends with, by an operation of
// its own, so that the test sees it.
enum class Steps : std::uint8_t { Checked, InStage };

constexpr ExtReal INFINITY_EXT = ExtReal::from_bits(0x7FFF, 0x8000000000000000);

// infinity - infinity: the default NaN, and the invalid flag up.
ExtReal raised_invalid() { return ext_sub(INFINITY_EXT, INFINITY_EXT); }

template <Steps steps>
[[gnu::always_inline]] inline ReducedAngle reduced_angle(ExtReal x) {
    const ExtReal a = ext_abs(x);

    // One step of the partial remainder: r = a - q x PI_QUARTER_EXT, exact.
    // It does not complete for a of 2^63 and above: no value, an invalid
    // operation.
    const PartialRemainder reduced = ext_partial_remainder(a, PI_QUARTER_EXT);
    if constexpr (steps == Steps::Checked) {
        if (reduced.incomplete) arithmetic_fault(SW_INVALID);
        if ((reduced.status & CALCULATOR_FAULTS) != 0) arithmetic_fault(reduced.status);
    } else {
        if (__builtin_expect(reduced.incomplete, 0)) {
            const ExtReal invalid = raised_invalid();
            return ReducedAngle{0, PartialTangent{invalid, invalid, false, 0}, invalid};
        }
    }
    const unsigned octant = reduced.quotient_bits;

    ExtReal r = reduced.remainder;
    if ((octant & 1u) != 0) {
        if constexpr (steps == Steps::Checked)
            r = checked_sub(PI_QUARTER_EXT, reduced.remainder);
        else
            r = ext_sub(PI_QUARTER_EXT, reduced.remainder);
    }

    // The partial tangent: X = 1 and Y = tan r'.
    const PartialTangent tangent = ext_partial_tangent(r);
    if constexpr (steps == Steps::Checked) {
        if ((tangent.status & CALCULATOR_FAULTS) != 0) arithmetic_fault(tangent.status);
        return ReducedAngle{octant, tangent, staged(hypotenuse, tangent.x, tangent.y).value};
    } else {
        const StagedReal h = hypotenuse(StagedReal(tangent.x), StagedReal(tangent.y));
        return ReducedAngle{octant, tangent, h.value};
    }
}

// B / h for one octant: B is Y or X by the octant, h negative when exactly
// one of o >= 4 and a negative sine's argument holds.
template <Steps steps>
[[gnu::always_inline]] inline ExtReal finished(const ReducedAngle& angle, unsigned octant, bool odd_function_negative) {
    const unsigned quadrant_octant = octant & 3u;
    const ExtReal b = (quadrant_octant == 0 || quadrant_octant == 3) ? angle.tangent.y : angle.tangent.x;
    const ExtReal h = (octant >= 4) != odd_function_negative ? ext_negate(angle.h) : angle.h;
    if constexpr (steps == Steps::Checked)
        return checked_div(b, h);
    else
        return ext_div(b, h);
}

unsigned cosine_octant(unsigned sine_octant) { return (sine_octant + 2) & 7u; }

template <Steps steps>
[[gnu::always_inline]] inline ExtReal sine_or_cosine(ExtReal x, SinCos selector) {
    const bool sine = selector == SinCos::Sine;
    const ExtBits bits = x.bits();
    const unsigned exponent = bits.sign_exponent & EXT_EXPONENT_FIELD;
    const bool negative = (bits.sign_exponent & EXT_SIGN_BIT) != 0;

    // The argument classes: zeros and denormals, NaNs, infinities.
    if (exponent == 0) return sine ? x : ONE;
    if (exponent == EXT_EXPONENT_FIELD) {
        if ((bits.significand << 1) != 0) return x;  // NaN
        if constexpr (steps == Steps::Checked)
            arithmetic_fault(SW_INVALID);  // infinity
        else
            return raised_invalid();
    }

    const ReducedAngle angle = reduced_angle<steps>(x);
    if (sine) return finished<steps>(angle, angle.sine_octant, negative);
    return finished<steps>(angle, cosine_octant(angle.sine_octant), false);  // the cosine is even
}

// The cosine first, as a formula that names it before the sine: a fault
// of the shared steps is the one the cosine would raise, and the sine
// would raise it again, at the same statement.
template <Steps steps>
[[gnu::always_inline]] inline SineCosine both_of(ExtReal x) {
    const ExtBits bits = x.bits();
    const unsigned exponent = bits.sign_exponent & EXT_EXPONENT_FIELD;
    const bool negative = (bits.sign_exponent & EXT_SIGN_BIT) != 0;

    if (exponent == 0) return SineCosine{x, ONE};
    if (exponent == EXT_EXPONENT_FIELD) {
        if ((bits.significand << 1) != 0) return SineCosine{x, x};  // NaN
        if constexpr (steps == Steps::Checked) {
            arithmetic_fault(SW_INVALID);  // infinity
        } else {
            const ExtReal invalid = raised_invalid();
            return SineCosine{invalid, invalid};
        }
    }

    const ReducedAngle angle = reduced_angle<steps>(x);
    const ExtReal cosine = finished<steps>(angle, cosine_octant(angle.sine_octant), false);
    const ExtReal sine = finished<steps>(angle, angle.sine_octant, negative);
    return SineCosine{sine, cosine};
}

// ---------------------------------------------------------------------------
// The sines and cosines a stage computed, kept by their argument's bits and
// the control word they were computed under: a batch's polygon commands ask
// for few distinct angles (a count of sides gives two, and the realistic
// batches' sides are 3 to 12), and the reduction, the partial tangent, the
// root and the divisions are a long chain where a kept result is a look-up.
// The same argument under the same control word gives the same bits every
// time, so a kept result is exactly what computing it again would give; and
// so are the flags: an entry keeps the exception flags its computation
// raised (the masked ones: only a computation that raised no fault is
// kept), and a hit raises them again. An argument is kept the second time
// it comes. A stage that has faulted before its sine is past keeping (its
// replay computes everything anew, checked): its sine is computed, with no
// look-up.
//
// Two ways of 128 sets, by a Fibonacci hash of the argument's bits and the
// kind of result: a new argument goes first in its set, the one it displaces
// second. A static table (12 KiB, of which only the sets used are brought
// in), for one thread, as the coprocessor's status word is the thread's own.
enum class Kept : std::uint8_t { Nothing, Sine, SineAndCosine };

struct KeptAngle {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::uint16_t control_word;
    std::uint16_t flags;  // the exception flags the computation raised, or FLAGS_NOT_YET_TOLD
    Kept kind;
    ExtBits sine;
    ExtBits cosine;
};

// An argument met once: its results not kept yet.
constexpr std::uint16_t FLAGS_NOT_YET_TOLD = 0xFFFF;

constexpr unsigned KEPT_SET_BITS = 7;
KeptAngle kept_angles[1u << KEPT_SET_BITS][2];

// The high half folded into the low before the multiplication, whose top
// bits are the set: the angles of a batch are often one significand at
// several exponents (pi / 3, pi / 6, pi / 12), which would otherwise differ
// in the high bits alone and share a set.
KeptAngle* kept_set(ExtBits argument, Kept kind) {
    std::uint64_t key = argument.significand ^ (std::uint64_t{argument.sign_exponent} << 48) ^
                        (std::uint64_t{static_cast<std::uint8_t>(kind)} << 62);
    key ^= key >> 32;
    return kept_angles[(key * 0x9E3779B97F4A7C15u) >> (64 - KEPT_SET_BITS)];
}

// Arguments that are never kept (a batch whose counts of sides never
// repeat) pay the look-up and the noting for nothing: after
// UNKEPT_BEFORE_SKIPPING arguments in a row met for the first time, only
// one call in SKIPPED_A_LOOK_UP + 1 looks up, the others compute as they
// come. A kept result found starts the count again. Whether a call looks
// up changes nothing but its cost: a kept result is the computed one.
constexpr unsigned UNKEPT_BEFORE_SKIPPING = 64;
constexpr unsigned SKIPPED_A_LOOK_UP = 63;

struct LookingUp {
    unsigned unkept_in_a_row;
    unsigned skipped_since_last;
};
LookingUp looking_up{};

// One test of the whole key, not a branch a field: an argument that is not
// kept finds entries that agree in some fields and not in others, in no
// order a predictor could learn.
bool holds(const KeptAngle& entry, ExtBits argument, std::uint16_t control_word, Kept kind) {
    const bool same_tag =
        (entry.kind == kind) & (entry.sign_exponent == argument.sign_exponent) & (entry.control_word == control_word);
    return same_tag & (entry.significand == argument.significand);
}

// An argument worth keeping: a finite non-zero one of normal exponent,
// whose sine and cosine take the reduction. The others are a test and a
// copy, or raise the invalid operation they end with.
bool reduced_by_its_steps(ExtBits argument) {
    const unsigned exponent = argument.sign_exponent & EXT_EXPONENT_FIELD;
    return exponent != 0 && exponent != EXT_EXPONENT_FIELD;
}

// The kept result of a stage's sine (Kept::Sine) or sine and cosine
// (Kept::SineAndCosine) of x, or `compute` run and its result kept.
template <typename Compute>
[[gnu::always_inline]] inline SineCosine kept_or_computed(ExtReal x, Kept kind, Compute compute) {
    if (looking_up.skipped_since_last != 0) {
        --looking_up.skipped_since_last;
        return compute();
    }
    const ExtBits argument = x.bits();
    const std::uint16_t before = backend::status_word();
    if (!reduced_by_its_steps(argument) || (before & CALCULATOR_FAULTS) != 0) return compute();

    const std::uint16_t control_word = backend::control_word();
    KeptAngle* const set = kept_set(argument, kind);
    KeptAngle* seen = nullptr;
    for (unsigned way = 0; way < 2; ++way) {
        KeptAngle& entry = set[way];
        if (holds(entry, argument, control_word, kind)) {
            if (entry.flags == FLAGS_NOT_YET_TOLD) {
                seen = &entry;
                break;
            }
            looking_up.unkept_in_a_row = 0;
            if ((before & entry.flags) != entry.flags) backend::raise_flags(entry.flags);
            return SineCosine{ExtReal::from_bits(entry.sine.sign_exponent, entry.sine.significand),
                              ExtReal::from_bits(entry.cosine.sign_exponent, entry.cosine.significand)};
        }
    }

    // The first time, computed as it comes, among the flags already up, and
    // only its argument noted: telling the flags it raises takes an FNCLEX,
    // which waits for the coprocessor to fall idle, and an argument that
    // never comes back (a batch whose counts of sides never repeat) is not
    // worth it.
    if (seen == nullptr) {
        if (++looking_up.unkept_in_a_row >= UNKEPT_BEFORE_SKIPPING) looking_up.skipped_since_last = SKIPPED_A_LOOK_UP;
        set[1] = set[0];
        set[0] =
            KeptAngle{argument.significand, argument.sign_exponent, control_word, FLAGS_NOT_YET_TOLD, kind, {}, {}};
        return compute();
    }

    // The second time, computed with the flags cleared, to tell the ones it
    // raises, then those of before raised again with them; and kept.
    const std::uint16_t flags_before = before & SW_EXCEPTIONS;
    if (flags_before != 0) backend::clear_flags();
    const SineCosine result = compute();
    const std::uint16_t raised = backend::status_word() & SW_EXCEPTIONS;
    if (flags_before != 0) backend::raise_flags(flags_before);
    if ((raised & CALCULATOR_FAULTS) == 0) {
        seen->flags = raised;
        seen->sine = result.sine.bits();
        seen->cosine = result.cosine.bits();
    }
    return result;
}

}  // namespace

ExtReal sin_ext(ExtReal x) { return sin_cos_core(x, SinCos::Sine); }
ExtReal cos_ext(ExtReal x) { return sin_cos_core(x, SinCos::Cosine); }

ExtReal sin_cos_core(ExtReal x, SinCos selector) { return sine_or_cosine<Steps::Checked>(x, selector); }

SineCosine sin_and_cos_ext(ExtReal x) { return both_of<Steps::Checked>(x); }

ExtReal staged_sin_ext(ExtReal x) {
    return kept_or_computed(x, Kept::Sine,
                            [x] {
                                const ExtReal sine = sine_or_cosine<Steps::InStage>(x, SinCos::Sine);
                                return SineCosine{sine, sine};
                            })
        .sine;
}

SineCosine staged_sin_and_cos_ext(ExtReal x) {
    return kept_or_computed(x, Kept::SineAndCosine, [x] { return both_of<Steps::InStage>(x); });
}

}  // namespace arithmetic
