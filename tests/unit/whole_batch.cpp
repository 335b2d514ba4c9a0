/*
 * Runs a batch program in-process on the fake host and reports how it ended. The script is turned
 * into host settings, the program runs to its exit code, and the text that reached the report is
 * then rebuilt from the host's recorded write calls and the same script.
 */
#include "whole_batch.hpp"

#include <vector>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "fake_host.hpp"

namespace whole_batch {
namespace {

// What reached standard output: the refused and interrupted calls took
// nothing (but a write the held interrupt let through), a shortened call
// its first bytes.
std::string delivered_to_report(const Script& script) {
    std::string taken;
    const std::vector<fake_host::WriteCall>& calls = fake_host::write_calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Numbered from 1 over the writes to every handle, before the handle check: if a console
        // write comes first, the report's first write is number 2. A script's 0 therefore matches
        // no call.
        const int nth = static_cast<int>(i) + 1;
        if (calls[i].handle != REPORT) continue;
        if (nth == script.fail_write_nth) continue;
        if (nth == script.interrupt_write_nth && !fake_host::interrupt_arrived_while_held()) continue;
        if (nth == script.short_write_nth) {
            // A count beyond the call's length takes all its bytes, since substr stops at the end.
            taken += calls[i].bytes.substr(0, script.short_write_count);
            continue;
        }
        taken += calls[i].bytes;
    }
    return taken;
}

}  // namespace

Outcome run(const Script& script) {
    const std::uint16_t test_control_word = arithmetic::arithmetic_control_word();
    fake_host::reset();
    fake_host::set_input(script.input, script.input_chunk);
    fake_host::set_device(fake_host::CONSOLE_HANDLE, script.console_device);
    fake_host::set_device(REPORT, script.report_device);
    // Zero means the failure was not asked for, so its setter is not called.
    if (script.create_failure != 0) fake_host::fail_create(script.create_failure);
    if (script.fail_read_nth != 0) fake_host::fail_read(script.fail_read_nth, script.fail_read_error);
    if (script.interrupt_read_nth != 0) fake_host::interrupt_read(script.interrupt_read_nth);
    if (script.fail_write_nth != 0) fake_host::fail_write(script.fail_write_nth, script.fail_write_error);
    if (script.short_write_nth != 0) fake_host::shorten_write(script.short_write_nth, script.short_write_count);
    if (script.interrupt_write_nth != 0) fake_host::interrupt_write(script.interrupt_write_nth);
    if (script.interrupt_after_last_call) fake_host::interrupt_after_last_call();
    if (script.interrupt_at_removal) fake_host::interrupt_at_removal();
    if (script.fail_close_error != 0) fake_host::fail_close(script.fail_close_error);

    const int exit_code = fake_host::run(script.program);
    // Flags go before the word is loaded: on the x87, a flag still set raises its exception once a
    // loaded word unmasks it.
    arithmetic::clear_arithmetic_flags();
    arithmetic::load_arithmetic_control_word(test_control_word);
    return Outcome{exit_code, delivered_to_report(script)};
}

}  // namespace whole_batch
