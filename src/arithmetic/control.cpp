#include "arithmetic/control.hpp"

namespace arithmetic {

namespace {

CoprocessorKind recorded_kind = CoprocessorKind::I80387;
std::uint16_t recorded_control_word = CW_LATER_GEN;

// The reset value of a coprocessor's control word, 037Fh, seen through the
// mask 0F3Fh that leaves out the bits an 8087 and an 80287 set differently.
constexpr std::uint16_t PROBE_MASK = 0x0F3F;
constexpr std::uint16_t PROBE_EXPECTED = 0x033F;

constexpr ExtReal ONE = ExtReal::from_bits(0x3FFF, 0x8000000000000000);
constexpr ExtReal ZERO = ExtReal::from_bits(0x0000, 0x0000000000000000);

// After a reset every exception is masked: 1 / 0 is +infinity. Under the
// projective closure of an 80287 after reset, -infinity equals +infinity.
CoprocessorKind classify_coprocessor() {
    reset_arithmetic();
    const ExtReal infinity = ext_div(ONE, ZERO);
    const Comparison compared = ext_compare(ext_negate(infinity), infinity);
    reset_arithmetic();
    return compared == Comparison::Equal ? CoprocessorKind::I80287 : CoprocessorKind::I80387;
}

}  // namespace

bool coprocessor_answers_probe() { return (backend::probe_control_word() & PROBE_MASK) == PROBE_EXPECTED; }

void start_arithmetic() {
    // An 8087 would be told by an 8086/8088 processor, which no host of
    // this program is.
    recorded_kind = classify_coprocessor();
    recorded_control_word = recorded_kind == CoprocessorKind::I80387 ? CW_LATER_GEN : CW_OLDER_GEN;
    reset_arithmetic();
    load_arithmetic_control_word(host_control_word(recorded_control_word));
}

CoprocessorKind coprocessor_kind() { return recorded_kind; }
std::uint16_t calculator_control_word() { return recorded_control_word; }

}  // namespace arithmetic
