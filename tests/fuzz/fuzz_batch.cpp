// Whole batch runs, fuzzed, in-process on the recording host.
//
// Input: byte 0 chooses the run's setting, the rest is standard input.
//   bits 0-2  the environment: the variable "87" absent, "Y", "y", "N",
//             empty, "yes", another value, or behind entries that only look
//             like it ("877=", "X87=") and ahead of a second "87"
//   bits 3-5  how many bytes each read call of standard input delivers
//   bit 6     standard output is a character device
//   bit 7     the console is a file rather than a device
// The process exit returns to the target. Each batch runs twice, the second
// time with whole blocks, the report on a file and the console a device:
// neither how the input arrives nor where the report goes changes a byte of
// it, and a run that left state behind for the next would show here too.
//
// What must hold after every run:
//   - without a coprocessor declared: standard output holds the refusal
//     line alone, the exit code is 255, nothing is read, no banner is shown;
//   - otherwise the console holds the six banner lines, standard output
//     starts with the report header and holds only whole lines of printable
//     bytes (and the two code page 437 signs); the commands' reports end
//     with a report rule, since a failing command writes none of its lines;
//     and the run ends either with the completion lines and exit code 0 or
//     with one run-time error message line whose number is the exit code:
//     106 found at a command's first line, or an arithmetic fault (200, 205,
//     207) at the statement that caused it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "calculator/commands.hpp"
#include "calculator/error_sites.hpp"
#include "fake_host.hpp"
#include "fuzz_support.hpp"
#include "report_texts.hpp"
#include "shell/shell.hpp"
#include "textnum/arithmetic_faults.hpp"
#include "textnum/termination.hpp"

namespace {

using calculator::ErrorSite;
using fuzz_support::require;

constexpr int REPORT = 1;
constexpr std::size_t CHUNKS[] = {128, 1, 2, 3, 7, 13, 64, 127};

const std::string& HEADER = REPORT_HEADER_LINES;
const std::string COMPLETION_LINE = "** Batch completed. **\r\n";
constexpr std::size_t CLOSING_REMARK_LENGTH = 36;
const std::string REPORT_RULE_LINE = std::string(24, '-') + "\r\n";
const std::string BANNER_RULE = std::string(51, '-');
const std::string REFUSAL = "Numeric co-processor required\r\n";
constexpr std::string_view MESSAGE_PREFIX = "Runtime error ";
constexpr std::size_t MESSAGE_LENGTH = 33;  // "Runtime error NNN at SSSS:OOOO." CR LF

// Every number the program can end with: the host's codes, the streams'
// own, the device failures, the arithmetic faults, and 255.
bool is_program_exit_code(int code) {
    return code == 0 || (code >= 2 && code <= 6) || (code >= 101 && code <= 106) || (code >= 150 && code <= 162) ||
           code == 200 || code == 205 || code == 207 || code == 255;
}

// Where a run-time error is found by a check: a fault is never placed there.
constexpr ErrorSite CHECK_SITES[] = {
    ErrorSite::ConsoleOpened,  ErrorSite::BannerRuleTop,  ErrorSite::BannerTitle,      ErrorSite::BannerAuthors,
    ErrorSite::BannerLicence1, ErrorSite::BannerLicence2, ErrorSite::BannerRuleBottom, ErrorSite::ConsoleClosed,
    ErrorSite::ReportHeader,   ErrorSite::HeaderRule,     ErrorSite::CommandLineRead,  ErrorSite::CompletionLine,
    ErrorSite::ClosingRemark,  ErrorSite::FinalHandOver,  ErrorSite::TitleLine,        ErrorSite::ValueLine,
    ErrorSite::PiLine,         ErrorSite::RuleLine,       ErrorSite::TextLine,
};

struct Setting {
    std::vector<std::string> environment;
    bool coprocessor_declared;
    std::size_t chunk;
    bool report_device;
    bool console_device;
};

// The environments bits 0-2 choose, and whether each declares a coprocessor.
struct EnvironmentChoice {
    std::vector<std::string> entries;
    bool coprocessor_declared;
};

const EnvironmentChoice ENVIRONMENTS[8] = {
    {{}, true},  // absent: the probe finds one
    {{"87=Y"}, true},
    {{"87=y"}, true},
    {{"87=N"}, false},
    {{"87="}, false},
    {{"87=yes"}, true},
    {{"87=1"}, false},
    {{"877=N", "X87=N", "8=N", "87=Y", "87=N"}, true},  // the first entry named exactly "87" decides
};

Setting setting_of(std::uint8_t selector) {
    Setting s{};
    const EnvironmentChoice& environment = ENVIRONMENTS[selector & 0x07];
    s.environment = environment.entries;
    s.coprocessor_declared = environment.coprocessor_declared;
    s.chunk = CHUNKS[(selector >> 3) & 0x07];
    s.report_device = (selector & 0x40) != 0;
    s.console_device = (selector & 0x80) == 0;
    return s;
}

struct Outcome {
    int exit_code;
    std::string report;   // everything standard output took
    std::string console;  // everything the console took
    int reads;
};

void batch() { shell::run_batch(); }

Outcome run_once(const Setting& s, std::string_view input) {
    fake_host::reset();                         // streams, pending error, termination
    arithmetic::reset_arithmetic();             // the coprocessor's control word and flags
    textnum::fault_site(textnum::NO_LOCATION);  // no fault site carried over
    fake_host::set_environment(s.environment);
    fake_host::set_input(input, s.chunk);
    fake_host::set_device(REPORT, s.report_device);
    fake_host::set_device(fake_host::CONSOLE_HANDLE, s.console_device);
    Outcome o;
    o.exit_code = fake_host::run(batch);
    o.report = fake_host::written(REPORT);
    o.console = fake_host::written(fake_host::CONSOLE_HANDLE);
    o.reads = fake_host::read_calls();
    return o;
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Whole lines of printable bytes: CR only before LF, LF only after CR.
void check_lines(std::string_view text, const char* what) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte == 0x0D) {
            require(i + 1 < text.size() && text[i + 1] == '\n', what, text);
            ++i;
            continue;
        }
        require(byte >= 0x20 && byte < 0x7F ? true : byte == 0xE3 || byte == 0xF6, what, text);
    }
    require(text.empty() || ends_with(text, "\r\n"), what, text);
}

void check_banner(const std::string& console) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = console.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(console.substr(start, end - start));
    require(start == console.size() && lines.size() == 6, "the console does not hold six banner lines", console);
    require(lines[0] == BANNER_RULE && lines[5] == BANNER_RULE && lines[1] == "StervolR 1.1", "the banner", console);
    check_lines(console, "the banner holds other bytes");
}

void check_message(std::string_view message, int exit_code) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", exit_code);
    require(message.size() == MESSAGE_LENGTH && message.substr(0, MESSAGE_PREFIX.size()) == MESSAGE_PREFIX &&
                message.substr(14, 3) == number && message.substr(17, 4) == " at " &&
                message.substr(21, 5) == "0000:" && message.substr(30, 3) == ".\r\n",
            "the run-time error message", message);
    unsigned offset = 0;
    for (char c : message.substr(26, 4)) {
        const bool upper_hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        require(upper_hex, "the message's offset is not upper-case hexadecimal", message);
        offset = offset * 16 + static_cast<unsigned>(fuzz_support::hex_digit_value(c));
    }
    if (exit_code == 106) {
        require(offset == calculator::location_of(ErrorSite::TitleLine).offset,
                "a malformed measurement not found at its command's first line", message);
        return;
    }
    require(offset != 0, "an arithmetic fault without its place", message);
    for (ErrorSite check : CHECK_SITES)
        require(offset != calculator::location_of(check).offset, "an arithmetic fault placed at a check", message);
}

void check_outcome(const Setting& s, const Outcome& o) {
    require(is_program_exit_code(o.exit_code), "an exit code the program does not have", o.report);

    if (!s.coprocessor_declared) {
        require(o.exit_code == 255 && o.report == REFUSAL, "the refusal without a coprocessor", o.report);
        require(o.console.empty() && o.reads == 0, "a run without a coprocessor showed the banner or read input");
        return;
    }

    // Without a failing host call, the only endings are the batch's end, a
    // malformed measurement and an arithmetic fault.
    require(o.exit_code == 0 || o.exit_code == 106 || o.exit_code == 200 || o.exit_code == 205 || o.exit_code == 207,
            "an ending that needs a failing host call", o.report);
    check_banner(o.console);
    require(o.report.compare(0, HEADER.size(), HEADER) == 0, "the report does not start with its header", o.report);
    check_lines(o.report, "the report holds a broken line or a byte it never writes");

    std::string_view body(o.report);
    body.remove_prefix(HEADER.size());
    if (o.exit_code == 0) {
        const std::size_t tail = COMPLETION_LINE.size() + CLOSING_REMARK_LENGTH + 2;
        require(body.size() >= tail && body.substr(body.size() - tail, COMPLETION_LINE.size()) == COMPLETION_LINE,
                "a complete batch does not end with the completion lines", o.report);
        body.remove_suffix(tail);
        require(body.find(MESSAGE_PREFIX) == std::string_view::npos, "a complete batch with a message", o.report);
    } else {
        require(body.size() >= MESSAGE_LENGTH, "a run-time error without its message", o.report);
        check_message(body.substr(body.size() - MESSAGE_LENGTH), o.exit_code);
        body.remove_suffix(MESSAGE_LENGTH);
        require(body.find(MESSAGE_PREFIX) == std::string_view::npos, "a second message", o.report);
        require(body.find(COMPLETION_LINE) == std::string_view::npos, "completion lines before an error", o.report);
    }
    // Every command's report ends with a rule; a failing one leaves nothing.
    require(body.empty() || ends_with(body, REPORT_RULE_LINE), "a command's report is cut short", o.report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Setting setting = setting_of(data[0]);
    const std::string_view input = fuzz_support::as_text(data + 1, size - 1);

    const Outcome first = run_once(setting, input);
    check_outcome(setting, first);

    Setting plain = setting;
    plain.chunk = 128;
    plain.report_device = false;
    plain.console_device = true;
    const Outcome second = run_once(plain, input);
    require(second.exit_code == first.exit_code, "the exit code depends on the read size or the devices");
    require(second.report == first.report, "the report depends on the read size or the devices", first.report);
    require(second.console == first.console, "the banner depends on the read size or the devices");

    fake_host::reset();
    arithmetic::reset_arithmetic();
    return 0;
}
