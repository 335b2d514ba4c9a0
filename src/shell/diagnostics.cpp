#include "shell/diagnostics.hpp"

#include <cstddef>

#include "calculator/commands.hpp"
#include "host/host.hpp"
#include "textnum/line_reader.hpp"
#include "textnum/run_events.hpp"
#include "textnum/run_time_errors.hpp"
#include "textnum/streams.hpp"

namespace shell {

using textnum::CommandCode;
using textnum::end_for_interrupt;
using textnum::ERROR_INVALID_OPERATION;
using textnum::ERROR_MALFORMED_NUMBER;
using textnum::ERROR_OVERFLOW;
using textnum::ERROR_ZERO_DIVIDE;
using textnum::input_line;
using textnum::input_stream;
using textnum::IntegerConversion;
using textnum::last_number_token;
using textnum::line_of_last_text;
using textnum::LineNumber;
using textnum::LineText;
using textnum::MAX_LINE_TEXT;
using textnum::MAX_NUMBER_TOKEN;
using textnum::NumberFault;
using textnum::NumberToken;
using textnum::PASSED_OVER_KEPT;
using textnum::PassedOver;
using textnum::pending_error;
using textnum::pending_refusal;
using textnum::recent_line_ends;
using textnum::RecentLineEnds;
using textnum::report_stream;
using textnum::scan_integer;
using textnum::StreamCall;
using textnum::StreamRefusal;
using textnum::TextStream;

namespace {

constexpr std::string_view PROGRAM_NAME = "stervolr";
#if defined(_WIN32)
constexpr std::string_view MANUAL = "stervolr.txt";
#else
constexpr std::string_view MANUAL = "stervolr(1)";
#endif

constexpr std::uint8_t NUL = 0x00;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t BLANK = 0x20;
constexpr std::uint8_t TAB = 0x09;
constexpr std::uint8_t DELETE = 0x7F;
constexpr std::uint8_t BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t UTF16_LITTLE_ENDIAN_MARK[] = {0xFF, 0xFE};
constexpr std::uint8_t UTF16_BIG_ENDIAN_MARK[] = {0xFE, 0xFF};

// A text of the input is shown by its first 40 bytes at most; what a
// measurement's line holds after the number by its first 20.
constexpr std::size_t SHOWN_TEXT_BYTES = 40;
constexpr std::size_t SHOWN_REST_BYTES = 20;
// A path is shown whole up to here: the line has room for it.
constexpr std::size_t SHOWN_PATH_BYTES = 512;

// ---------------------------------------------------------------------------
// The run's notes.

bool quiet = false;
bool strict = false;
bool mistake_seen = false;
const char* batch_name = nullptr;  // null: standard input

struct CommandInProgress {
    bool active;
    CommandCode code;
    std::string_view name;
    std::uint8_t measurements;
    std::uint8_t missing;
    LineNumber line;  // of its command line
};
CommandInProgress command{};
LineNumber last_command_line = 0;  // 0: no command line read yet

// Whether the batch ran a command, and how its first command line read:
// a batch that holds no command at all is said at its end.
bool command_run = false;
enum class FirstLine : std::uint8_t { NotRead, EndOfInput, EndOfBatch, Other };
FirstLine first_line = FirstLine::NotRead;

// The codes outside 1 to 16 said, each with a line of its own, before one
// line says that the rest are passed over without one. With the lines that
// come once at most (the end of the batch, the missing measurements, a
// run-time error) and the banner, standard error stays below 3 KiB however
// long the batch: a Windows pipe may hold no more than 4 KiB.
constexpr std::uint32_t PASSED_OVER_CODES_SAID = 10;
std::uint32_t passed_over_codes_said = 0;
// The same for the mistakes inside the lines (a second number, an LF
// alone, a number cut short), which share one count: the last one said
// tells that the rest go untold.
constexpr std::uint32_t LINE_MISTAKES_SAID = 5;
std::uint32_t line_mistakes_said = 0;

// The cause of the pending error, when it is one of those noted here (a
// refusal of the system the streams keep themselves).
enum class Cause : std::uint8_t { None, MalformedNumber };
struct PendingCause {
    Cause cause;
    NumberFault fault;
    LineNumber line;  // 0: before any input line
    std::uint8_t token[SHOWN_TEXT_BYTES];
    std::uint8_t token_length;
    bool token_cut;
    std::uint64_t whole_length;  // more than MAX_NUMBER_TOKEN: only those were read
};
PendingCause pending{};

// ---------------------------------------------------------------------------
// One line, built in a buffer of its own and written with one call, so that
// the lines of runs sharing a standard error do not mix.

class Line {
public:
    // "stervolr: " first, but for a line that goes on from the one before.
    explicit Line(bool prefixed = true) {
        if (prefixed) add(PROGRAM_NAME).add(": ");
    }

    Line& add(std::string_view text) {
        for (char c : text) put(c);
        return *this;
    }

    Line& number(std::uint64_t value) {
        char digits[20];
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0) put(digits[--count]);
        return *this;
    }

    Line& signed_number(std::int32_t value) {
        if (value < 0) put('-');
        return number(value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value));
    }

    // "line N: ", for a line of the input; "NAME:N: " for a line of the
    // batch's FILE, as compilers and GNU tools place theirs.
    Line& at_line(LineNumber line) {
        if (line == 0) return *this;
        if (batch_name == nullptr) return add("line ").number(line).add(": ");
        return name(batch_name).add(":").number(line).add(": ");
    }

    // "NAME: " for the batch as a whole, when it has a name.
    Line& about_batch() {
        if (batch_name != nullptr) name(batch_name).add(": ");
        return *this;
    }

    // A name the user typed (a path, an argument), as typed: a backslash
    // is the Windows folder separator and stays one; only the bytes that
    // would upset a terminal are shown as \xNN. Cut, with "...", where the
    // line would have no room for the rest.
    Line& name(std::string_view typed) {
        const bool cut = typed.size() > SHOWN_PATH_BYTES;
        for (char c : typed.substr(0, SHOWN_PATH_BYTES)) {
            const auto byte = static_cast<std::uint8_t>(c);
            if (byte < BLANK || byte == DELETE) {
                escaped(byte);
            } else {
                put(c);
            }
        }
        if (cut) add("...");
        return *this;
    }

    // Bytes shown safely: a control byte, DEL and every byte from 80h as
    // \xNN (an LF as \n, a CR as \r), a backslash as \\; cut at `limit`
    // bytes, with "..." after a cut. A name the user gave (a path, an
    // argument) and the system's words keep their bytes from 80h: they are
    // characters of the user's own language.
    Line& shown(const std::uint8_t* bytes, std::size_t length, std::size_t limit, bool cut = false,
                bool keep_upper_half = false) {
        if (length > limit) {
            length = limit;
            cut = true;
        }
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint8_t byte = bytes[i];
            if (byte == '\\') {
                add("\\\\");
            } else if (byte < BLANK || byte == DELETE || (byte > DELETE && !keep_upper_half)) {
                escaped(byte);
            } else {
                put(static_cast<char>(byte));
            }
        }
        if (cut) add("...");
        return *this;
    }

    Line& quoted(const std::uint8_t* bytes, std::size_t length, bool cut = false,
                 std::size_t limit = SHOWN_TEXT_BYTES) {
        put('\'');
        shown(bytes, length, limit, cut);
        put('\'');
        return *this;
    }

    // Ends the line and writes it on standard error, unless --quiet said
    // nothing (`always` for the command line's own errors). A refused write
    // is ignored; one cut short by the user interrupt is that interrupt.
    void write(bool always = false) {
        for (char c : host::NATIVE_LINE_END) buffer_[length_++] = c;
        if (quiet && !always) return;
        const host::Transfer written =
            host::write_native_text(host::STANDARD_ERROR, reinterpret_cast<const std::uint8_t*>(buffer_), length_);
        if (written.interrupted) (void)end_for_interrupt();
    }

    // \n, \r, or \xNN.
    Line& escaped(std::uint8_t byte) {
        if (byte == LF) return add("\\n");
        if (byte == CR) return add("\\r");
        put('\\'), put('x'), put(HEX[byte >> 4]), put(HEX[byte & 0xF]);
        return *this;
    }

private:
    static constexpr char HEX[] = "0123456789ABCDEF";
    // Room for a shown path and the words around it; the line end always fits.
    static constexpr std::size_t CAPACITY = 4 * SHOWN_PATH_BYTES + 256;

    void put(char c) {
        if (length_ < CAPACITY - host::NATIVE_LINE_END.size()) buffer_[length_++] = c;
    }

    char buffer_[CAPACITY];
    std::size_t length_ = 0;
};

// The system's words, which keep their bytes from 80h (the user's language)
// and show a control byte safely.
Line& system_words(Line& line, std::string_view words) {
    return line.shown(reinterpret_cast<const std::uint8_t*>(words.data()), words.size(), SHOWN_PATH_BYTES, false, true);
}

// A mistake of the batch: said (unless --quiet) and counted for --strict.
void write_mistake(Line& line) {
    mistake_seen = true;
    line.write();
}

// A mistake inside a line: the same, within the shared count.
void write_line_mistake(Line& line) {
    mistake_seen = true;
    if (line_mistakes_said >= LINE_MISTAKES_SAID) return;
    ++line_mistakes_said;
    if (line_mistakes_said == LINE_MISTAKES_SAID) line.add(" (further such mistakes go untold)");
    line.write();
}

// ---------------------------------------------------------------------------
// The words.

// Why a text that is no integer may have been meant as one. The hint for
// LF line ends names the manual, where the line ends are told.
struct Hint {
    std::string_view text;
    bool see_manual;
};

// UTF-16 text (PowerShell 5's ">", Notepad's "Unicode"): its byte-order
// mark, or a NUL before or after the first character.
bool is_utf16(const std::uint8_t* bytes, std::size_t length) {
    if (length < 2) return false;
    if ((bytes[0] == UTF16_LITTLE_ENDIAN_MARK[0] && bytes[1] == UTF16_LITTLE_ENDIAN_MARK[1]) ||
        (bytes[0] == UTF16_BIG_ENDIAN_MARK[0] && bytes[1] == UTF16_BIG_ENDIAN_MARK[1])) {
        return true;
    }
    return (bytes[0] == NUL) != (bytes[1] == NUL);
}

// A text that begins with an LF, on a line after the first, follows a line
// end CR LF: with no other LF in it, the line before ended in CR LF LF. A
// text with an LF that a CR LF ended, in a batch of CR LF lines, holds an
// LF alone; one that runs to the end of the input without a CR is the rest
// of the batch in LF lines.
Hint hint_for(const LineText& text, LineNumber line_number) {
    const std::uint8_t* bytes = text.bytes;
    const std::size_t length = text.length;
    if (is_utf16(bytes, length)) {
        return {"the batch is UTF-16 text; save it as plain text with CR LF line ends", false};
    }
    std::size_t line_feeds = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] == LF) ++line_feeds;
    }
    if (line_feeds == 1 && bytes[0] == LF && line_number > 1) {
        return {"the line before ends in CR LF LF; it needs CR LF", false};
    }
    const RecentLineEnds ends = recent_line_ends();
    if (line_feeds != 0 && ends.last_ended && ends.cr_lf_before_last && length < MAX_LINE_TEXT) {
        return {"an LF alone ends no line; the batch's lines end in CR LF", false};
    }
    if (line_feeds != 0) return {"the batch has LF line ends; it needs CR LF: see ", true};
    if (length >= 3 && bytes[0] == BYTE_ORDER_MARK[0] && bytes[1] == BYTE_ORDER_MARK[1] &&
        bytes[2] == BYTE_ORDER_MARK[2]) {
        return {"a UTF-8 byte-order mark stands before the code", false};
    }
    std::size_t blanks = 0;
    while (blanks < length && bytes[blanks] == BLANK) ++blanks;
    if (blanks == length) return {"the line holds only blanks", false};
    if (bytes[length - 1] == BLANK) return {"a blank follows the code", false};
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] == '.') return {"a command code has no decimal point", false};
    }
    if (bytes[blanks] == TAB) return {"a tab stands before the code; only blanks may", false};
    return {{}, false};
}

// The program's own words for an error number, where the system gave none.
std::string_view words_for(std::uint16_t number) {
    static constexpr std::string_view DEVICE_CONDITIONS[] = {
        "disk is write-protected", "unit not recognised",  "drive not ready", "command not recognised by the device",
        "data error (CRC)",        "bad request length",   "seek error",      "media type not recognised",
        "sector not found",        "printer out of paper", "write fault",     "read fault",
        "general failure",
    };
    constexpr std::size_t DEVICE_CONDITION_COUNT = sizeof DEVICE_CONDITIONS / sizeof DEVICE_CONDITIONS[0];
    if (number >= host::DEVICE_FAILURE_BASE &&
        static_cast<std::size_t>(number - host::DEVICE_FAILURE_BASE) < DEVICE_CONDITION_COUNT) {
        return DEVICE_CONDITIONS[number - host::DEVICE_FAILURE_BASE];
    }
    switch (number) {
        case host::FILE_NOT_FOUND: return "file not found";
        case host::PATH_NOT_FOUND: return "path not found";
        case host::TOO_MANY_OPEN_FILES: return "no handle free";
        case host::ACCESS_DENIED: return "access denied";
        case host::INVALID_HANDLE: return "invalid handle";
        case host::DISK_FULL: return "the disk is full";
        case ERROR_MALFORMED_NUMBER: return "a number is malformed";
        case ERROR_ZERO_DIVIDE: return "division by zero";
        case ERROR_OVERFLOW: return "overflow";
        case ERROR_INVALID_OPERATION: return "invalid operation";
        default: return "stream error";
    }
}

// The system's words for its code, else the program's for the number.
Line& cause_words(Line& line, int system_error, std::uint16_t number) {
    char words[256];
    const std::size_t length = host::describe_system_error(system_error, words, sizeof words);
    if (length == 0) return line.add(words_for(number));
    return system_words(line, std::string_view(words, length));
}

// "cannot write the report", "cannot read the batch", ...
std::string_view refused_call(const TextStream* stream, StreamCall call) {
    if (stream == &input_stream) return call == StreamCall::Close ? "cannot close the batch" : "cannot read the batch";
    if (stream == &report_stream)
        return call == StreamCall::Close ? "cannot close the report" : "cannot write the report";
    switch (call) {
        case StreamCall::Open: return "cannot open the console";
        case StreamCall::Close: return "cannot close the console";
        default: return "cannot write to the console";
    }
}

bool is_arithmetic_fault(std::uint16_t number) {
    return number == ERROR_ZERO_DIVIDE || number == ERROR_OVERFLOW || number == ERROR_INVALID_OPERATION;
}

Line& command_words(Line& line, const CommandInProgress& which) {
    return line.add("command ").signed_number(which.code).add(" (").add(which.name).add(")");
}

// The reader is gone: the report's write met a pipe with no reader (or
// the system's like of it), which needs no word, as for any filter.
bool report_reader_gone(const StreamRefusal& refusal) {
    return refusal.stream == &report_stream && refusal.call == StreamCall::Write &&
           host::reader_has_gone(refusal.system_error);
}

// "line 3: the input ends inside command 9 (cylinder, volume): 1 of its 2
// measurements missing, taken as 0", at the line of the command's code.
void write_missing_measurements() {
    if (!command.active || command.missing == 0) return;
    Line line;
    line.at_line(command.line).add("the input ends inside ");
    command_words(line, command).add(": ").number(command.missing).add(" of its ").number(command.measurements);
    line.add(command.measurements == 1 ? " measurement" : " measurements").add(" missing, taken as 0");
    command.missing = 0;
    write_mistake(line);
}

// Why a number is none: "is not a number", or what it is out of.
void malformed_words(Line& line, const PendingCause& cause) {
    line.quoted(cause.token, cause.token_length, cause.token_cut);
    if (cause.whole_length > MAX_NUMBER_TOKEN) {
        line.add(" (").number(cause.whole_length).add(" bytes, of which the first ").number(MAX_NUMBER_TOKEN);
        line.add(" are read)");
    }
    switch (cause.fault) {
        case NumberFault::ExponentOutOfRange: line.add(" is out of range: the exponent may be -4998 to 4998"); break;
        case NumberFault::Overflow: line.add(" is out of range: the largest number is 1.18973149535723176e4932"); break;
        default: line.add(" is not a number"); break;
    }
}

// The cause of a run-time error, with the input line where it was found and
// its number: "line 7: '2,5' is not a number (run-time error 106)". It is
// written under --quiet too, as the one word on why the run failed; but a
// report whose reader has gone is no failure anyone is left to hear of.
void write_run_time_error(std::uint16_t number) {
    if (report_reader_gone(pending_refusal())) return;
    Line line;
    if (is_arithmetic_fault(number)) {
        if (command.active) {
            line.at_line(command.line);
            command_words(line, command).add(": ");
        }
        line.add(words_for(number));
    } else if (pending.cause == Cause::MalformedNumber && number == ERROR_MALFORMED_NUMBER) {
        line.at_line(pending.line);
        malformed_words(line, pending);
    } else if (const StreamRefusal& refusal = pending_refusal(); refusal.stream != nullptr) {
        // A read is placed at the line it was reading; a write at the command
        // whose lines were being written. Neither moves once the error is
        // pending: nothing more is read, and no command line is taken.
        line.at_line(refusal.stream == &input_stream ? input_line() : last_command_line)
            .add(refused_call(refusal.stream, refusal.call))
            .add(": ");
        cause_words(line, refusal.system_error, number);
    } else {
        line.at_line(last_command_line).add(words_for(number));
    }
    line.add(" (run-time error ").number(number).add(")");
    line.write(true);
}

// "the batch is empty", "line 1: the batch ends at its first line", when it
// ended well with no command run and nothing else said.
void write_no_command() {
    if (command_run || mistake_seen) return;
    Line line;
    if (first_line == FirstLine::EndOfInput) {
        line.about_batch().add("the batch is empty: it holds no command");
    } else if (first_line == FirstLine::EndOfBatch) {
        line.at_line(1).add("the batch ends at its first line: it holds no command");
    } else {
        return;
    }
    write_mistake(line);
}

// Any command line but one of a command's code after the first line:
// what is to be said of it, if anything. Out of line, with the frame its
// diagnostic needs, which the common line does without.
[[gnu::cold, gnu::noinline]] void diagnose_unusual_command_line(const LineText& text, IntegerConversion converted,
                                                                LineNumber line_number) {
    if (first_line == FirstLine::NotRead) {
        first_line = FirstLine::Other;
        if (converted.error_position != 0 && text.length == 0 && input_line() == line_number) {
            first_line = FirstLine::EndOfInput;
        } else if (converted.error_position == 0 && converted.value == calculator::END_OF_BATCH) {
            first_line = FirstLine::EndOfBatch;
        }
    }
    if (converted.error_position != 0) {
        if (text.length == 0) {
            // The end of the input reads as the empty text too: only a line
            // that was ended is an empty line.
            if (input_line() == line_number) return;
            Line line;
            line.at_line(line_number).add("the line is empty, so the batch ends here");
            // Its line end CR LF, and a CR alone before it: the line before
            // ended in CR CR LF (a batch given its CRs twice).
            const RecentLineEnds ends = recent_line_ends();
            if (!ends.last_cr_alone && ends.before_cr_alone && line_number > 1) {
                line.add(" (the line before ends in CR CR LF; it needs CR LF)");
            }
            write_mistake(line);
            return;
        }
        Line line;
        line.at_line(line_number).quoted(text.bytes, text.length).add(" is not an integer, so the batch ends here");
        const Hint hint = hint_for(text, line_number);
        if (!hint.text.empty()) {
            line.add(" (").add(hint.text);
            if (hint.see_manual) line.add(MANUAL);
            line.add(")");
        }
        write_mistake(line);
        return;
    }

    // The value as written, before the reduction to 16 bits. A text of
    // four bytes or fewer holds no integer beyond 9999, which the
    // reduction leaves as it is.
    bool wrapped = false;
    if (text.length > 4) {
        std::size_t position = 0;
        while (position < text.length && text.bytes[position] == BLANK) ++position;
        std::int32_t written = 0;
        (void)scan_integer(text.bytes, text.length, &position, &written);
        wrapped = written != converted.value;
    }
    constexpr CommandCode FIRST_CODE = calculator::FIRST_COMMAND;
    constexpr CommandCode LAST_CODE = calculator::LAST_COMMAND;
    if (converted.value == calculator::END_OF_BATCH) {
        if (!wrapped) return;
        Line line;
        line.at_line(line_number).quoted(text.bytes, text.length).add(" reads as code 12, so the batch ends here");
        write_mistake(line);
        return;
    }
    if (converted.value >= FIRST_CODE && converted.value <= LAST_CODE) return;
    // The one mistake that can come again and again: a batch of thousands
    // of them must not fill a standard error that nobody reads until the
    // report has ended. Past the first ones one line says that the rest go
    // unsaid; --strict counts them all the same.
    if (passed_over_codes_said > PASSED_OVER_CODES_SAID) {
        mistake_seen = true;
        return;
    }
    ++passed_over_codes_said;
    Line line;
    line.at_line(line_number).add("code ").signed_number(converted.value);
    if (passed_over_codes_said > PASSED_OVER_CODES_SAID) {
        line.add(" is outside 1 to 16: passed over; further codes outside 1 to 16 are passed over without a line");
        write_mistake(line);
        return;
    }
    if (wrapped) line.add(" (read from ").quoted(text.bytes, text.length).add(")");
    line.add(" is outside 1 to 16: passed over; the next line is read as a command line");
    write_mistake(line);
}

// A text of four bytes or fewer holds no integer beyond 9999, which the
// reduction to 16 bits leaves as it is: a code of 1 to 16 read from one
// (12 among them) is said nothing of.
void diagnose_command_line(const LineText& text, IntegerConversion converted) {
    const LineNumber line_number = line_of_last_text();
    last_command_line = line_number;
    if (__builtin_expect(first_line != FirstLine::NotRead && converted.error_position == 0 && text.length <= 4 &&
                             converted.value >= calculator::FIRST_COMMAND &&
                             converted.value <= calculator::LAST_COMMAND,
                         1))
        return;
    diagnose_unusual_command_line(text, converted, line_number);
}

void begin_command(CommandCode code) {
    const calculator::CommandDescription& described = calculator::COMMAND_DESCRIPTIONS[code - 1];
    command = CommandInProgress{true, code, described.name, described.measurement_count, 0, line_of_last_text()};
    command_run = true;
}

void end_command() {
    write_missing_measurements();
    command.active = false;
}

// The end of the input, not a read the system refused: that one is told as
// the refusal it is.
void note_missing_measurement() {
    if (command.active && pending_error() == 0) ++command.missing;
}

void note_malformed_number(const NumberToken& token, NumberFault fault) {
    if (pending_error() != 0) return;
    pending.cause = Cause::MalformedNumber;
    pending.fault = fault;
    pending.line = input_line();
    pending.token_cut = token.length > SHOWN_TEXT_BYTES || token.whole_length > token.length;
    pending.token_length = static_cast<std::uint8_t>(token.length > SHOWN_TEXT_BYTES ? SHOWN_TEXT_BYTES : token.length);
    pending.whole_length = token.whole_length;
    for (std::size_t i = 0; i < pending.token_length; ++i) pending.token[i] = token.bytes[i];
}

// "line 2: the number '1000...' has 70 bytes; only its first 64 are read".
void note_number_cut(const NumberToken& token) {
    Line line;
    line.at_line(input_line()).add("the number ").quoted(token.bytes, token.length, true);
    line.add(" has ").number(token.whole_length).add(" bytes; only its first ").number(token.length);
    line.add(" are read");
    write_line_mistake(line);
}

// In a batch of CR LF lines: an LF before a measurement, which ends no line.
void note_line_feed_alone() {
    if (!recent_line_ends().cr_lf_seen()) return;
    Line line;
    line.at_line(input_line()).add("an LF alone ends no line; the batch's lines end in CR LF");
    write_line_mistake(line);
}

// A measurement's line holds more after the number than words: a second
// number ("2 5"), an LF alone ("2\n5", which the user may have meant as a
// line end), or a control byte inside the number ("2<NUL>5"). The number
// is read, the rest of the line dropped.
void note_rest_passed_over(const PassedOver& rest) {
    if (!command.active) return;
    const bool line_feed_told = rest.line_feed && recent_line_ends().cr_lf_seen();
    if (!line_feed_told && !rest.number) return;
    const NumberToken token = last_number_token();
    const std::uint8_t first = rest.bytes[0];
    const bool control_inside =
        rest.count >= 2 && first < BLANK && first != TAB && first != LF && rest.bytes[1] > BLANK;
    const std::size_t kept = rest.count < PASSED_OVER_KEPT ? static_cast<std::size_t>(rest.count) : PASSED_OVER_KEPT;
    Line line;
    line.at_line(rest.line);
    if (control_inside) {
        line.add("the control byte ").escaped(first).add(" cuts the number short: ");
    }
    line.quoted(token.bytes, token.length > SHOWN_TEXT_BYTES ? SHOWN_TEXT_BYTES : token.length,
                token.length > SHOWN_TEXT_BYTES);
    line.add(" is read as the measurement and ").quoted(rest.bytes, kept, rest.count > kept, SHOWN_REST_BYTES);
    line.add(" after it passed over: ");
    if (line_feed_told) line.add("an LF alone ends no line; ");
    line.add("a line holds one measurement");
    write_line_mistake(line);
}

std::uint16_t diagnose_ending(std::uint16_t exit_code, bool run_time_error) {
    write_missing_measurements();
    if (exit_code == 0 && !run_time_error) write_no_command();
    if (run_time_error) write_run_time_error(exit_code);
    return strict && mistake_seen && exit_code == 0 ? EXIT_MISTAKE_SEEN : exit_code;
}

// A FILE that cannot be opened, written whatever --quiet says.
void diagnose_unopenable_file(const char* path, std::uint16_t error, int system_error) {
    Line line;
    line.name(path).add(": ");
    cause_words(line, system_error, error);
    line.write(true);
}

}  // namespace

void install_diagnostics(bool quiet_run, bool strict_run, const char* batch_name_run) {
    quiet = quiet_run;
    strict = strict_run;
    batch_name = batch_name_run;
    mistake_seen = false;
    command = CommandInProgress{};
    last_command_line = 0;
    command_run = false;
    first_line = FirstLine::NotRead;
    passed_over_codes_said = 0;
    line_mistakes_said = 0;
    pending = PendingCause{};
    textnum::RunEvents events;
    events.command_line_read = diagnose_command_line;
    events.command_begun = begin_command;
    events.command_ended = end_command;
    events.measurement_missing = note_missing_measurement;
    events.number_malformed = note_malformed_number;
    events.number_cut = note_number_cut;
    events.line_feed_alone = note_line_feed_alone;
    events.rest_passed_over = note_rest_passed_over;
    events.batch_file_refused = diagnose_unopenable_file;
    events.ending = diagnose_ending;
    textnum::install_run_events(events);
}

void diagnose_write_error() {
    const StreamRefusal& refusal = pending_refusal();
    if (report_reader_gone(refusal)) return;
    Line line;
    line.add("write error: ");
    cause_words(line, refusal.stream != nullptr ? refusal.system_error : 0, pending_error());
    line.write(true);
}

void diagnose_usage(UsageMistake mistake, std::string_view argument) {
    Line line;
    switch (mistake) {
        case UsageMistake::UnrecognizedOption: line.add("unrecognized option '"); break;
        case UsageMistake::InvalidShortOption: line.add("invalid option -- '"); break;
        case UsageMistake::OptionArgument: line.add("option '"); break;
        case UsageMistake::MissingShortArgument: line.add("option requires an argument -- '"); break;
        case UsageMistake::MissingLongArgument: line.add("option '"); break;
        case UsageMistake::ExtraOperand: line.add("extra operand '"); break;
    }
    line.name(argument).add("'");
    if (mistake == UsageMistake::OptionArgument) line.add(" doesn't allow an argument");
    if (mistake == UsageMistake::MissingLongArgument) line.add(" requires an argument");
    line.write(true);
    Line hint(false);
    hint.add("Try '").add(PROGRAM_NAME).add(" --help' for more information.");
    hint.write(true);
}

}  // namespace shell
