#include "arithmetic/x87/backend.hpp"

namespace arithmetic::x87 {

namespace {
// Rounds of an idle loop between the no-wait store and the read of its
// word: time for a slow coprocessor to answer.
constexpr int PROBE_IDLE_ROUNDS = 20;
}  // namespace

std::uint16_t probe_control_word() {
    asm volatile("fninit");
    volatile std::uint16_t word = 0;
    std::uint16_t stored = 0;
    asm volatile("fnstcw %0" : "=m"(stored));
    word = stored;
    for (int round = 0; round < PROBE_IDLE_ROUNDS; ++round) asm volatile("");
    return word;
}

}  // namespace arithmetic::x87
