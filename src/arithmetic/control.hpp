// The arithmetic's environment: the exception flags, the control word, the
// conversion mode of number reading and writing, and the coprocessor found
// at start-up with the calculator's control word.
#pragma once

#include <cstdint>

#include "arithmetic/ext_real.hpp"

namespace arithmetic {

// ---------------------------------------------------------------------------
// The status flags and the control word.

inline std::uint16_t arithmetic_status() { return backend::status_word(); }

// Clears the fault flags (invalid, zero divide, overflow), the only ones the
// program ever tests; the masked denormal, underflow and inexact flags may
// stay raised, as nothing reads them. Skipping FNCLEX (which waits for the
// coprocessor to fall idle) when only those are up saved 32% of the user
// time (paired whole-process runs of the realistic 2x10^5-command batch,
// December 2026).
inline void clear_arithmetic_flags() {
    if ((backend::status_word() & CALCULATOR_FAULTS) != 0) backend::clear_flags();
}

inline std::uint16_t arithmetic_control_word() { return backend::control_word(); }
inline void load_arithmetic_control_word(std::uint16_t cw) { backend::load_control_word(cw); }
// Flags cleared, the control word CW_AFTER_RESET.
inline void reset_arithmetic() { backend::reset(); }

// The coprocessor itself runs with every exception masked, so that no
// instruction ever traps: a faulting one delivers its default result, and
// the test of its flags right behind it ends the program. Only the masks
// differ from the calculator's word; precision, rounding and infinity
// control are its own.
inline constexpr std::uint16_t host_control_word(std::uint16_t calculator_word) {
    return static_cast<std::uint16_t>(calculator_word | SW_EXCEPTIONS);
}

// The conversion mode: number reading and number writing run under
// CW_CONVERSION with the fault flags cleared, and on leaving clear them again
// before the caller's control word is restored, so that no fault raised
// inside a conversion can reach the calculator.
//
// A conversion that tests the overflow and invalid flags its own work
// raised clears them on entry (Cleared). Number writing tests none while it
// works: the flags it finds on entry can go with those it raises, in the one
// clear on leaving (ClearedOnLeaving). Number reading reads the status once,
// at its end, and clears the fault flags itself when it finds any
// (LeftToTheConversion): the mode then only switches the control word.
enum class FlagsOnEntry : std::uint8_t { Cleared, ClearedOnLeaving, LeftToTheConversion };

class ConversionMode {
public:
    explicit ConversionMode(FlagsOnEntry entry = FlagsOnEntry::Cleared)
        : saved_(arithmetic_control_word()),
          // The calculator's own word already masks everything in the
          // coprocessor, so the load is mostly not needed.
          switched_((saved_ & ~CW_RESERVED_READS_SET) != CW_CONVERSION),
          clear_on_leaving_(entry != FlagsOnEntry::LeftToTheConversion) {
        if (switched_) load_arithmetic_control_word(CW_CONVERSION);
        if (entry == FlagsOnEntry::Cleared) clear_arithmetic_flags();
    }
    ~ConversionMode() {
        if (clear_on_leaving_) clear_arithmetic_flags();
        if (switched_) load_arithmetic_control_word(saved_);
    }
    ConversionMode(const ConversionMode&) = delete;
    ConversionMode& operator=(const ConversionMode&) = delete;

private:
    std::uint16_t saved_;
    bool switched_;
    bool clear_on_leaving_;
};

// ---------------------------------------------------------------------------
// The calculator's environment.

// The coprocessor kind found at start-up.
enum class CoprocessorKind : std::uint8_t { None = 0, I8087 = 1, I80287 = 2, I80387 = 3 };

// The start-up probe: whether a coprocessor answers with its reset control
// word. The caller decides what a missing one means.
bool coprocessor_answers_probe();

// Records the coprocessor's kind and the calculator's control word for it,
// and loads that word: the start of every run's arithmetic, once a
// coprocessor is known to be there.
void start_arithmetic();

CoprocessorKind coprocessor_kind();
std::uint16_t calculator_control_word();

}  // namespace arithmetic
