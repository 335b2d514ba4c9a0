#include "textnum/termination.hpp"

#include "host/host.hpp"
#include "textnum/run_events.hpp"
#include "textnum/run_time_errors.hpp"
#include "textnum/streams.hpp"

namespace textnum {

namespace {

bool terminating = false;
std::uint16_t recorded_exit_code = 0;
ErrorLocation recorded_location = NO_LOCATION;

constexpr bool is_location(ErrorLocation where) { return where.segment != 0 || where.offset != 0; }

char hex_digit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

// "Runtime error NNN at SSSS:OOOO." and CR LF.
void write_run_time_error_message(std::uint16_t number, ErrorLocation where) {
    constexpr std::string_view PREFIX = "Runtime error ";
    char text[64];
    std::size_t length = 0;
    for (char c : PREFIX) text[length++] = c;
    const unsigned low = number & 0xFFu;
    text[length++] = static_cast<char>('0' + low / 100);
    text[length++] = static_cast<char>('0' + low / 10 % 10);
    text[length++] = static_cast<char>('0' + low % 10);
    for (char c : std::string_view(" at ")) text[length++] = c;
    for (int shift = 12; shift >= 0; shift -= 4) text[length++] = hex_digit(where.segment >> shift);
    text[length++] = ':';
    for (int shift = 12; shift >= 0; shift -= 4) text[length++] = hex_digit(where.offset >> shift);
    text[length++] = '.';
    text[length++] = '\r';
    text[length++] = '\n';
    write_direct(std::string_view(text, length));
}

// A read or write call was left for the user interrupt: the program ends as
// by halt_program(255). Inside termination itself the interrupted block is
// lost and termination goes on; a batch that would have ended well says so
// by its exit code.
void end_by_user_interrupt() {
    if (!terminating) terminate_program(EXIT_INTERRUPTED, NO_LOCATION);
    if (recorded_exit_code == 0) recorded_exit_code = EXIT_INTERRUPTED;
}

}  // namespace

void start_termination() {
    host::start_host();
    set_interrupt_ending(end_by_user_interrupt);
}

void raise_run_time_error(std::uint16_t number, ErrorLocation where) { terminate_program(number, where); }

void halt_program(std::uint16_t exit_code, ErrorLocation lost_tail_site) {
    terminate_program(exit_code, NO_LOCATION, lost_tail_site);
}

void terminate_program(std::uint16_t exit_code, ErrorLocation where, ErrorLocation lost_tail_site) {
    terminating = true;
    recorded_exit_code = exit_code;
    recorded_location = where;

    close_stream(input_stream);
    close_stream(report_stream);
    // A complete batch whose last block could not be handed over is no
    // success: the tail of the report is lost, so the end becomes that error.
    if (recorded_exit_code == 0 && pending_error() != 0) {
        recorded_exit_code = pending_error();
        recorded_location = lost_tail_site;
    }

    // The interrupt is held from here on: one that comes while the message
    // is written leaves it whole and the exit code the error's; only a
    // message that waits for room gives way to it.
    host::hold_interrupt();
    if (is_location(recorded_location)) write_run_time_error_message(recorded_exit_code, recorded_location);
    // The ending hook (the shell's diagnostics: the cause in words on
    // standard error, after the report's own message, and the exit code
    // --strict makes); an interrupt that leaves one of its writes makes a
    // good end 255, and that stands.
    const std::uint16_t before_ending_hook = recorded_exit_code;
    const std::uint16_t answered = run_events().ending(before_ending_hook, is_location(recorded_location));
    if (recorded_exit_code == before_ending_hook) recorded_exit_code = answered;
    host::remove_handlers();
    host::exit_process(static_cast<std::uint8_t>(recorded_exit_code & 0xFFu));
}

// A write that the interrupt left (it waited for room that never came)
// ends the text there.
void write_direct(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (host::write(host::STANDARD_OUTPUT, &byte, 1).interrupted) return;
    }
}

void reset_termination() {
    terminating = false;
    recorded_exit_code = 0;
    recorded_location = NO_LOCATION;
    set_interrupt_ending(end_by_user_interrupt);
}

}  // namespace textnum
