// The arithmetic linked on its own, without the text and number layer or
// the host: it needs nothing from above. A fault goes to the handler
// installed here, with the faults of the operation and the calculator's
// control word loaded again.
#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include "arithmetic/checked.hpp"
#include "arithmetic/control.hpp"

namespace {

std::jmp_buf after_fault;
std::uint16_t faults_seen = 0;

[[noreturn]] void record_fault(std::uint16_t faults) {
    faults_seen = faults;
    std::longjmp(after_fault, 1);  // NOLINT(cert-err52-cpp): nothing to destroy between here and main
}

// The faults the handler saw for `operation`, or 0 if it returned a value.
template <typename Operation>
std::uint16_t faults_of(Operation operation) {
    faults_seen = 0;
    if (setjmp(after_fault) == 0) (void)operation();  // NOLINT(cert-err52-cpp): see record_fault
    return faults_seen;
}

}  // namespace

int main() {
    using namespace arithmetic;
    start_arithmetic();
    set_fault_handler(record_fault);
    const std::uint16_t calculator_word = arithmetic_control_word();
    int failures = 0;
    auto expect = [&failures](bool holds, const char* what) {
        if (!holds) {
            std::printf("FAILED: %s\n", what);
            ++failures;
        }
    };
    const ExtReal one = ext_from_int64(1);
    const ExtReal zero = ext_from_int64(0);
    expect(faults_of([&] { return checked_add(one, one); }) == 0, "1 + 1 faults nothing");
    expect(faults_of([&] { return checked_div(one, zero); }) == SW_ZERO_DIVIDE, "1 / 0 is a zero divide");
    expect(arithmetic_control_word() == calculator_word, "the calculator's control word is loaded again after a fault");
    expect(faults_of([&] { return checked_sqrt(ext_negate(one)); }) == SW_INVALID, "sqrt(-1) is invalid");
    return failures == 0 ? 0 : 1;
}
