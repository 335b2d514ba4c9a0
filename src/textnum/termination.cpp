#include "textnum/termination.hpp"

#include "host/host.hpp"
#include "textnum/run_events.hpp"
#include "textnum/run_time_errors.hpp"
#include "textnum/streams.hpp"

namespace textnum {

namespace {

// Where termination stands, for an interrupt that comes during it.
enum class Stage : std::uint8_t { Running, HandingOver, Message, Diagnostics };
Stage stage = Stage::Running;
bool interrupt_taken_in_termination = false;
std::uint16_t recorded_exit_code = 0;
ErrorLocation recorded_location = NO_LOCATION;

constexpr bool is_location(ErrorLocation where) { return where.segment != 0 || where.offset != 0; }

char hex_digit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

constexpr std::size_t MESSAGE_SIZE = 64;

// "Runtime error NNN at SSSS:OOOO." and CR LF, its length.
std::size_t format_run_time_error_message(std::uint16_t number, ErrorLocation where, char (&text)[MESSAGE_SIZE]) {
    constexpr std::string_view PREFIX = "Runtime error ";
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
    return length;
}

// The run ends as by the user interrupt: 255, no message.
void end_as_interrupted() {
    recorded_exit_code = EXIT_INTERRUPTED;
    recorded_location = NO_LOCATION;
}

// A read or write call was left for the user interrupt: the program ends as
// by halt_program(255). While termination hands the rest of the report
// over, before any message, the run ends so too, and nothing of the report
// is lost for it: the interrupt is held from then on and the block it left
// is handed over whole (only a second interrupt, to a write that waits for
// room that never comes, lets it go). Once the message has begun, the
// message and the error's code stand; a diagnostic's write that the
// interrupt left makes a good end 255.
bool end_by_user_interrupt() {
    switch (stage) {
        case Stage::Running: terminate_program(EXIT_INTERRUPTED, NO_LOCATION);
        case Stage::HandingOver:
            end_as_interrupted();
            if (interrupt_taken_in_termination) return false;
            interrupt_taken_in_termination = true;
            (void)host::hold_interrupt();
            return true;
        case Stage::Message:
        case Stage::Diagnostics: break;
    }
    if (recorded_exit_code == 0) recorded_exit_code = EXIT_INTERRUPTED;
    return false;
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
    stage = Stage::HandingOver;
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

    // The message's first byte goes out while the interrupt is still free:
    // one that comes before it is handed over (during the look at a
    // terminal's room) ends the run as anywhere else, the report all out and
    // no message. From its hand-over on the interrupt is held: one that
    // comes while the rest is written leaves the message whole and the exit
    // code the error's; only a message that waits for room gives way to it.
    // Where there is no message, one that came after the last call the
    // streams made, which no call took, ends the run as an interrupt too.
    char message[MESSAGE_SIZE];
    const std::size_t message_length =
        is_location(recorded_location) ? format_run_time_error_message(recorded_exit_code, recorded_location, message)
                                       : 0;
    stage = Stage::Message;
    const bool message_begun = message_length != 0 && write_direct(std::string_view(message, 1));
    const bool untaken = host::hold_interrupt();
    if (message_begun) {
        write_direct(std::string_view(message + 1, message_length - 1));
    } else if (untaken || message_length != 0) {
        end_as_interrupted();
    }
    stage = Stage::Diagnostics;
    // The ending hook (the shell's diagnostics: the cause in words on
    // standard error, after the report's own message, and the exit code
    // --strict makes); an interrupt that leaves one of its writes makes a
    // good end 255, and that stands.
    const std::uint16_t before_ending_hook = recorded_exit_code;
    const std::uint16_t answered = run_events().ending(before_ending_hook, is_location(recorded_location));
    if (recorded_exit_code == before_ending_hook) recorded_exit_code = answered;
    // One that came during the diagnostics or while the handlers go, which
    // no call took, makes a good end 255 as well.
    if (host::remove_handlers() && recorded_exit_code == 0) recorded_exit_code = EXIT_INTERRUPTED;
    host::exit_process(static_cast<std::uint8_t>(recorded_exit_code & 0xFFu));
}

// A write that the interrupt left (it waited for room that never came)
// ends the text there: false then.
bool write_direct(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (host::write(host::STANDARD_OUTPUT, &byte, 1).interrupted) return false;
    }
    return true;
}

void reset_termination() {
    stage = Stage::Running;
    interrupt_taken_in_termination = false;
    recorded_exit_code = 0;
    recorded_location = NO_LOCATION;
    set_interrupt_ending(end_by_user_interrupt);
}

}  // namespace textnum
