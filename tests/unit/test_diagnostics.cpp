// The diagnostics as a table: the input bytes (and a failure of the host, if
// any) give these lines on standard error; the report and the exit code are
// those of the same batch run with --quiet, which says only why a run-time
// error ended it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "calculator/batch.hpp"
#include "calculator/commands.hpp"
#include "fake_host.hpp"
#include "host/host.hpp"
#include "shell/about.hpp"
#include "shell/shell.hpp"
#include "textnum/line_reader.hpp"
#include "whole_batch.hpp"

namespace {

using namespace std::string_view_literals;

constexpr int REPORT = 1;
constexpr int STANDARD_ERROR = 2;

#if defined(_WIN32)
const std::string MANUAL = "stervolr.txt";
#else
const std::string MANUAL = "stervolr(1)";
#endif

struct DiagnosticRow {
    const char* name;
    std::string input;
    std::vector<std::string> lines;  // on standard error, without their line end
    int exit_code = 0;
    bool report_device = false;
    int fail_read_nth = 0;
    int fail_write_nth = 0;  // counted over every handle: 1 to 6 are the banner's lines
    int short_write_nth = 0;
    std::uint16_t failure = 0;
    std::uint16_t create_failure = 0;
    const char* file = nullptr;  // the batch's FILE, read as the input
};

void PrintTo(const DiagnosticRow& row, std::ostream* out) { *out << row.name; }

const std::string PASSED_OVER = " is outside 1 to 16: passed over; the next line is read as a command line";
const std::string ENDS_HERE = " is not an integer, so the batch ends here";

const std::vector<DiagnosticRow>& rows() {
    static const std::vector<DiagnosticRow> table = [] {
        std::vector<DiagnosticRow> t;
        auto add = [&t](DiagnosticRow row) { t.push_back(std::move(row)); };

        // The batch ends at a text that is no integer, with the hint that fits.
        add({.name = "lf_line_ends",
             .input = "6\n2\n12\n",
             .lines = {"stervolr: line 1: '6\\n2\\n12\\n'" + ENDS_HERE +
                       " (the batch has LF line ends; it needs CR LF: see " + MANUAL + ")"}});
        add({.name = "trailing_blank",
             .input = "6 \r\n2\r\n",
             .lines = {"stervolr: line 1: '6 '" + ENDS_HERE + " (a blank follows the code)"}});
        add({.name = "decimal_point",
             .input = "6\r\n2\r\n3.0\r\n",
             .lines = {"stervolr: line 3: '3.0'" + ENDS_HERE + " (a command code has no decimal point)"}});
        add({.name = "byte_order_mark",
             .input = "\xEF\xBB\xBF"
                      "6\r\n2\r\n",
             .lines = {"stervolr: line 1: '\\xEF\\xBB\\xBF6'" + ENDS_HERE +
                       " (a UTF-8 byte-order mark stands before the code)"}});
        add({.name = "tab_before_code",
             .input = "\t7\r\n",
             .lines = {"stervolr: line 1: '\\x097'" + ENDS_HERE + " (a tab stands before the code; only blanks may)"}});
        add({.name = "word_without_hint",
             .input = "end\\now\r\n",
             .lines = {"stervolr: line 1: 'end\\\\now'" + ENDS_HERE}});
        // Shown by its first 40 bytes; the line's other bytes and its line
        // end are skipped, and the lines are counted on.
        add({.name = "long_line_cut",
             .input = std::string(300, 'x') + "\r\n",
             .lines = {"stervolr: line 1: '" + std::string(40, 'x') + "...'" + ENDS_HERE}});
        // CR LF LF: the second LF begins the next line. An LF at the start
        // of the first line, or a second LF, is an LF line end after all.
        add({.name = "cr_lf_lf",
             .input = "6\r\n2\r\n\n6\r\n2\r\n",
             .lines = {"stervolr: line 3: '\\n6'" + ENDS_HERE +
                       " (the line before ends in CR LF LF; it needs CR LF)"}});
        add({.name = "lf_first_of_all",
             .input = "\n6\r\n2\r\n",
             .lines = {"stervolr: line 1: '\\n6'" + ENDS_HERE + " (the batch has LF line ends; it needs CR LF: see " +
                       MANUAL + ")"}});
        add({.name = "cr_lf_then_lf_line_ends",
             .input = "6\r\n2\r\n\n6\n2\n",
             .lines = {"stervolr: line 3: '\\n6\\n2\\n'" + ENDS_HERE +
                       " (the batch has LF line ends; it needs CR LF: see " + MANUAL + ")"}});
        // Blanks and nothing else: no code for a blank to follow.
        add({.name = "only_blanks",
             .input = "6\r\n2\r\n   \r\n6\r\n2\r\n",
             .lines = {"stervolr: line 3: '   '" + ENDS_HERE + " (the line holds only blanks)"}});

        // An empty line ends the batch; the end of the input (the empty text
        // too, but no line) and the end mark 1Ah are no mistake.
        add({.name = "empty_line_first",
             .input = "\r\n6\r\n2\r\n",
             .lines = {"stervolr: line 1: the line is empty, so the batch ends here"}});
        add({.name = "empty_line_after_command",
             .input = "6\r\n2\r\n\r\n",
             .lines = {"stervolr: line 3: the line is empty, so the batch ends here"}});
        // CR CR LF (CR LF given its CR twice): each line end reads as a CR
        // and an empty line, so the batch ends at the first empty command
        // line. An empty line after a CR alone, itself ended by a CR alone,
        // is no such line end.
        add({.name = "cr_cr_lf",
             .input = "6\r\r\n2\r\r\n6\r\r\n2\r\r\n",
             .lines = {"stervolr: line 4: the line is empty, so the batch ends here (the line before ends in CR CR LF; "
                       "it needs CR LF)"}});
        add({.name = "empty_line_among_cr_only_lines",
             .input = "6\r2\r\r6\r2\r",
             .lines = {"stervolr: line 3: the line is empty, so the batch ends here"}});
        add({.name = "end_of_input", .input = "6\r\n2\r\n", .lines = {}});
        add({.name = "last_line_without_end", .input = "6\r\n2\r\n12", .lines = {}});
        add({.name = "end_mark",
             .input = "6\r\n2\r\n\x1A"
                      "61\r\n",
             .lines = {}});
        // A batch that holds no command at all: empty, or only its end.
        add({.name = "empty_input", .input = "", .lines = {"stervolr: the batch is empty: it holds no command"}});
        add({.name = "only_the_end_mark",
             .input = "\x1A"
                      "6\r\n2\r\n",
             .lines = {"stervolr: the batch is empty: it holds no command"}});
        add({.name = "only_code_12",
             .input = "12\r\n6\r\n2\r\n",
             .lines = {"stervolr: line 1: the batch ends at its first line: it holds no command"}});

        // Codes outside 1 to 16 are passed over, and what follows is read as
        // command lines: the typo 61 shifts the batch by one line.
        add({.name = "typo_shifts_the_batch",
             .input = "61\r\n2\r\n9\r\n2\r\n",
             .lines = {"stervolr: line 1: code 61" + PASSED_OVER,
                       "stervolr: line 2: the input ends inside command 2 (rectangular prism, surface area): 1 of its "
                       "3 measurements missing, taken as 0"}});
        add({.name = "code_zero_and_negative",
             .input = "0\r\n-1\r\n",
             .lines = {"stervolr: line 1: code 0" + PASSED_OVER, "stervolr: line 2: code -1" + PASSED_OVER}});
        add({.name = "code_that_wraps",
             .input = "99999\r\n",
             .lines = {"stervolr: line 1: code -31073 (read from '99999')" + PASSED_OVER}});
        add({.name = "code_that_wraps_to_12",
             .input = "65548\r\n6\r\n2\r\n",
             .lines = {"stervolr: line 1: '65548' reads as code 12, so the batch ends here"}});
        add({.name = "written_12_ends_quietly", .input = "6\r\n2\r\n +0012\r\n6\r\n", .lines = {}});
        // Ten codes outside 1 to 16 get a line each, the eleventh one line
        // for itself and all that follow, which get none: a batch of them
        // cannot fill a standard error that is read after the report.
        {
            DiagnosticRow row{.name = "many_codes_outside", .input = "", .lines = {}};
            for (int i = 1; i <= 30; ++i) row.input += (i % 2 == 0 ? "17\r\n" : "0\r\n");
            row.input += "6\r\n2\r\n9\r\n";
            for (int i = 1; i <= 10; ++i) {
                row.lines.push_back("stervolr: line " + std::to_string(i) + ": code " + (i % 2 == 0 ? "17" : "0") +
                                    PASSED_OVER);
            }
            row.lines.push_back(
                "stervolr: line 11: code 0 is outside 1 to 16: passed over; further codes outside 1 "
                "to 16 are passed over without a line");
            // The lines that come once at most are still said.
            row.lines.push_back(
                "stervolr: line 33: the input ends inside command 9 (cylinder, volume): 2 of its 2 "
                "measurements missing, taken as 0");
            add(row);
        }
        // CR alone ends a line as CR LF does.
        add({.name = "cr_only_lines",
             .input = "0\r6\r2\r17\r",
             .lines = {"stervolr: line 1: code 0" + PASSED_OVER, "stervolr: line 4: code 17" + PASSED_OVER}});

        // The input ends inside a command: at the line of its code.
        add({.name = "cut_short",
             .input = "6\r\n2\r\n9\r\n2",
             .lines = {"stervolr: line 3: the input ends inside command 9 (cylinder, volume): 1 of its 2 measurements "
                       "missing, taken as 0"}});
        add({.name = "cut_short_at_once",
             .input = "11\r\n",
             .lines = {"stervolr: line 1: the input ends inside command 11 (sphere, volume): 1 of its 1 measurement "
                       "missing, taken as 0"}});

        // Run-time errors: the cause in words, at the line where it was found.
        add({.name = "malformed_number",
             .input = "6\r\n2\r\n6\r\n2,5\r\n",
             .lines = {"stervolr: line 4: '2,5' is not a number (run-time error 106)"},
             .exit_code = 106});
        add({.name = "malformed_number_after_empty_lines",
             .input = "6\r\n\r\n\r\nx" + std::string(60, 'y') + "\r\n",
             .lines = {"stervolr: line 4: 'x" + std::string(39, 'y') + "...' is not a number (run-time error 106)"},
             .exit_code = 106});
        add({.name = "zero_divide",
             .input = "6\r\n2\r\n13\r\n1\r\n0\r\n1\r\n",
             .lines = {"stervolr: line 3: command 13 (regular pyramid, surface area): division by zero (run-time error "
                       "200)"},
             .exit_code = 200});
        add({.name = "overflow",
             .input = "6\r\n1e4000\r\n",
             .lines = {"stervolr: line 1: command 6 (sphere, surface area): overflow (run-time error 205)"},
             .exit_code = 205});
        // The missing measurements are said before the fault they lead to.
        add({.name = "cut_short_then_fault",
             .input = "13\r\n1\r\n",
             .lines = {"stervolr: line 1: the input ends inside command 13 (regular pyramid, surface area): 2 of its "
                       "3 measurements missing, taken as 0",
                       "stervolr: line 1: command 13 (regular pyramid, surface area): division by zero (run-time error "
                       "200)"},
             .exit_code = 200});

        // Streams the host refused: the fake gives no words of a system, so
        // the program's own stand in.
        add({.name = "read_refused",
             .input = "6\r\n2\r\n",
             .lines = {"stervolr: line 1: cannot read the batch: invalid handle (run-time error 6)"},
             .exit_code = 6,
             .fail_read_nth = 1,
             .failure = 6});
        // Refused at the second block, inside a command: placed at the line
        // it was reading, which nothing moves once the error is pending; the
        // measurement it cut short is no end of the input.
        add({.name = "read_refused_later",
             .input = "6\r\n" + std::string(200, '\r') + "2\r\n",
             .lines = {"stervolr: line 127: cannot read the batch: invalid handle (run-time error 6)"},
             .exit_code = 6,
             .fail_read_nth = 2,
             .failure = 6});
        add({.name = "report_refused_at_header",
             .input = "6\r\n2\r\n",
             .lines = {"stervolr: cannot write the report: write fault (run-time error 160)"},
             .exit_code = 160,
             .report_device = true,
             .fail_write_nth = 7,
             .failure = 160});
        // The first block of a file fills within the sphere's report.
        add({.name = "report_disk_full",
             .input = "0\r\n6\r\n2\r\n",
             .lines = {"stervolr: line 1: code 0" + PASSED_OVER,
                       "stervolr: line 2: cannot write the report: the disk is full (run-time error 101)"},
             .exit_code = 101,
             .short_write_nth = 8});
        add({.name = "console_refused",
             .input = "6\r\n2\r\n",
             .lines = {"stervolr: cannot open the console: no handle free (run-time error 4)"},
             .exit_code = 4,
             .create_failure = 4});
        // Measurement lines: one number a line, its line ended by CR LF. A
        // second number, an LF alone, a control byte inside the number: the
        // number is read, the rest passed over, and told. Words are not.
        const std::string PASSED = " after it passed over: a line holds one measurement";
        add({.name = "two_numbers_on_a_line",
             .input = "3\r\n2 5\r\n12\r\n",
             .lines = {"stervolr: line 2: '2' is read as the measurement and ' 5'" + PASSED}});
        add({.name = "second_number_signed",
             .input = "6\r\n2.5\t-.5\r\n",
             .lines = {"stervolr: line 2: '2.5' is read as the measurement and '\\x09-.5'" + PASSED}});
        add({.name = "lf_alone_in_a_measurement",
             .input = "3\r\n2\n5\r\n12\r\n",
             .lines = {"stervolr: line 2: '2' is read as the measurement and '\\n5' after it passed over: an LF alone "
                       "ends no line; a line holds one measurement"}});
        add({.name = "nul_inside_a_number",
             .input = std::string("6\r\n2\0"
                                  "5\r\n"sv),
             .lines = {"stervolr: line 2: the control byte \\x00 cuts the number short: '2' is read as the "
                       "measurement and '\\x005'" +
                       PASSED}});
        add({.name = "words_after_a_number", .input = "6\r\n2.5 cm\r\n6\r\n2.5 m2 -x\r\n", .lines = {}});
        add({.name = "lf_alone_before_a_measurement",
             .input = "3\r\n2\r\n\n5\r\n",
             .lines = {"stervolr: line 3: an LF alone ends no line; the batch's lines end in CR LF"}});
        add({.name = "lf_alone_in_a_command_line",
             .input = "6\r\n2\r\n6\n2\r\n",
             .lines = {"stervolr: line 3: '6\\n2'" + ENDS_HERE +
                       " (an LF alone ends no line; the batch's lines end in CR LF)"}});
        // Five such lines at most, the last saying so; --strict counts all.
        {
            DiagnosticRow row{.name = "many_measurement_mistakes", .input = "", .lines = {}};
            for (int i = 0; i < 8; ++i) row.input += "6\r\n2 5\r\n";
            for (int i = 0; i < 5; ++i) {
                row.lines.push_back("stervolr: line " + std::to_string(2 * i + 2) +
                                    ": '2' is read as the measurement and ' 5'" + PASSED +
                                    (i == 4 ? " (further such mistakes go untold)" : ""));
            }
            add(row);
        }
        add({.name = "number_longer_than_read",
             .input = "6\r\n1" + std::string(69, '0') + "\r\n",
             .lines = {"stervolr: line 2: the number '1" + std::string(39, '0') +
                       "...' has 70 bytes; only its first 64 are read"}});
        add({.name = "long_token_not_a_number",
             .input = "6\r\n" + std::string(70, 'x') + "\r\n",
             .lines = {"stervolr: line 2: '" + std::string(40, 'x') +
                       "...' (70 bytes, of which the first 64 are read) is not a number (run-time error 106)"},
             .exit_code = 106});
        add({.name = "exponent_out_of_range",
             .input = "6\r\n1e5000\r\n",
             .lines = {"stervolr: line 2: '1e5000' is out of range: the exponent may be -4998 to 4998 (run-time "
                       "error 106)"},
             .exit_code = 106});
        add({.name = "exponent_past_32_bits",
             .input = "6\r\n1e-99999999999\r\n",
             .lines = {"stervolr: line 2: '1e-99999999999' is out of range: the exponent may be -4998 to 4998 "
                       "(run-time error 106)"},
             .exit_code = 106});
        add({.name = "value_out_of_range",
             .input = "6\r\n1e4998\r\n",
             .lines = {"stervolr: line 2: '1e4998' is out of range: the largest number is "
                       "1.18973149535723176e4932 (run-time error 106)"},
             .exit_code = 106});

        // UTF-16 text, with a byte-order mark or without one.
        const std::string UTF16 = ENDS_HERE + " (the batch is UTF-16 text; save it as plain text with CR LF line ends)";
        add({.name = "utf16_little_endian",
             .input = std::string("\xFF\xFE"
                                  "6\0\r\0\n\0"
                                  "2\0\r\0\n\0"sv),
             .lines = {"stervolr: line 1: '\\xFF\\xFE6\\x00'" + UTF16}});
        add({.name = "utf16_without_mark",
             .input = std::string("6\0\r\0\n\0"
                                  "2\0\r\0\n\0"sv),
             .lines = {"stervolr: line 1: '6\\x00'" + UTF16}});
        add({.name = "utf16_big_endian",
             .input = std::string("\xFE\xFF\0"
                                  "6\0\r\0\n"sv),
             .lines = {"stervolr: line 1: '\\xFE\\xFF\\x006\\x00'" + UTF16}});

        // With a FILE every line about the batch names it, as typed.
        add({.name = "file_named",
             .input = "0\r\n6\r\n2,5\r\n",
             .lines = {"stervolr: batch.txt:1: code 0" + PASSED_OVER,
                       "stervolr: batch.txt:3: '2,5' is not a number (run-time error 106)"},
             .exit_code = 106,
             .file = "batch.txt"});
        add({.name = "file_empty",
             .input = "",
             .lines = {"stervolr: C:\\Users\\me\\batch.txt: the batch is empty: it holds no command"},
             .file = "C:\\Users\\me\\batch.txt"});
        add({.name = "file_name_with_control_byte",
             .input = "12\r\n",
             .lines = {"stervolr: new\\nline.txt:1: the batch ends at its first line: it holds no command"},
             .file = "new\nline.txt"});

        // A name too long for the line is cut; the line keeps its words.
        static const std::string LONG_NAME(600, 'n');
        add({.name = "file_name_cut",
             .input = "12\r\n",
             .lines = {"stervolr: " + LONG_NAME.substr(0, 512) +
                       "...:1: the batch ends at its first line: it holds no command"},
             .file = LONG_NAME.c_str()});

        // A standard error that refuses its line changes nothing.
        add({.name = "standard_error_refused",
             .input = "0\r\n6\r\n2\r\n",
             .lines = {"stervolr: line 1: code 0" + PASSED_OVER},
             .fail_write_nth = 7,
             .failure = 160});
        return t;
    }();
    return table;
}

// The FILE of the row in progress, for the bodies run_row runs.
const char* batch_file = nullptr;

struct Outcome {
    int exit_code;
    std::string report;
    std::string standard_error;
};

template <void (*Body)()>
Outcome run_row(const DiagnosticRow& row) {
    const std::uint16_t saved_control_word = arithmetic::arithmetic_control_word();
    fake_host::reset();
    fake_host::set_input(row.input);
    fake_host::set_device(REPORT, row.report_device);
    fake_host::set_device(fake_host::CONSOLE_HANDLE, true);
    if (row.fail_read_nth != 0) fake_host::fail_read(row.fail_read_nth, row.failure);
    if (row.fail_write_nth != 0) fake_host::fail_write(row.fail_write_nth, row.failure);
    if (row.short_write_nth != 0) fake_host::shorten_write(row.short_write_nth, 0);
    if (row.create_failure != 0) fake_host::fail_create(row.create_failure);
    batch_file = row.file;
    if (row.file != nullptr) fake_host::set_openable(row.file);
    Outcome outcome;
    outcome.exit_code = fake_host::run(Body);
    outcome.report = fake_host::written(REPORT);
    outcome.standard_error = fake_host::written(STANDARD_ERROR);
    arithmetic::clear_arithmetic_flags();
    arithmetic::load_arithmetic_control_word(saved_control_word);
    return outcome;
}

void batch() { shell::run_batch(calculator::BatchOptions{.file = batch_file, .quiet = false, .strict = false}); }
void quiet_batch() { shell::run_batch(calculator::BatchOptions{.file = batch_file, .quiet = true, .strict = false}); }
void strict_batch() { shell::run_batch(calculator::BatchOptions{.file = batch_file, .quiet = false, .strict = true}); }

class DiagnosticRows : public testing::TestWithParam<DiagnosticRow> {};

TEST_P(DiagnosticRows, SaysTheseLinesAndChangesNothingElse) {
    const DiagnosticRow& row = GetParam();
    const Outcome told = run_row<batch>(row);
    // The diagnostics are the system's own text, which no terminal is shown
    // as code page 437; the report and the banner are.
    for (const fake_host::WriteCall& call : fake_host::write_calls()) {
        EXPECT_EQ(call.native, call.handle == STANDARD_ERROR) << "a write on handle " << call.handle;
    }
    std::string expected;
    for (const std::string& line : row.lines) expected += line + std::string(host::NATIVE_LINE_END);
    // The refused line was offered all the same.
    EXPECT_EQ(told.standard_error, expected);
    EXPECT_EQ(told.exit_code, row.exit_code);

    // The console's block is one write fewer in a quiet run: the failures
    // counted over every handle are left out of the comparison there.
    if (row.fail_write_nth != 0 || row.short_write_nth != 0 || row.create_failure != 0) return;
    const Outcome quiet = run_row<quiet_batch>(row);
    std::string kept;
    for (const std::string& line : row.lines) {
        if (line.find("(run-time error ") != std::string::npos) kept += line + std::string(host::NATIVE_LINE_END);
    }
    EXPECT_EQ(quiet.standard_error, kept);
    EXPECT_EQ(quiet.report, told.report);
    EXPECT_EQ(quiet.exit_code, told.exit_code);
}

INSTANTIATE_TEST_SUITE_P(Rows, DiagnosticRows, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<DiagnosticRow>& info) {
                             return std::string(info.param.name);
                         });

// --strict: a batch that ended well after a diagnostic ends with 1; a clean
// batch and every other exit code stay.
TEST(Strict, TurnsOnlyAnEndWithZeroAfterAMistakeIntoOne) {
    const struct {
        const char* input;
        int exit_code;
    } cases[] = {
        {"0\r\n6\r\n2\r\n", 1}, {"6\r\n2\r\n", 0}, {"6\r\n2\r\n12\r\n", 0}, {"0\r\n6\r\n2,5\r\n", 106}, {"9\r\n2", 1},
    };
    for (const auto& c : cases) {
        DiagnosticRow row{.name = "strict", .input = c.input, .lines = {}};
        const Outcome plain = run_row<batch>(row);
        const Outcome strict = run_row<strict_batch>(row);
        EXPECT_EQ(strict.exit_code, c.exit_code) << c.input;
        EXPECT_EQ(strict.report, plain.report) << c.input;
        EXPECT_EQ(strict.standard_error, plain.standard_error) << c.input;
    }
}

// Past 2^32 lines the count goes on: a line is never told as line 1 again.
TEST(LineCount, GoesOnPastTwoToThe32) {
    constexpr std::uint64_t BEFORE = 0xFFFFFFFFu;  // the first line is 2^32
    DiagnosticRow row{.name = "far_lines", .input = "6\r\n2\r\n0\r\n6\r\n2,5\r\n", .lines = {}};
    const std::uint16_t saved_control_word = arithmetic::arithmetic_control_word();
    fake_host::reset();
    fake_host::set_input(row.input);
    fake_host::set_device(fake_host::CONSOLE_HANDLE, true);
    textnum::reset_line_count(BEFORE);
    batch_file = nullptr;
    EXPECT_EQ(fake_host::run(batch), 106);
    EXPECT_EQ(fake_host::written(STANDARD_ERROR),
              "stervolr: line 4294967298: code 0" + PASSED_OVER + std::string(host::NATIVE_LINE_END) +
                  "stervolr: line 4294967300: '2,5' is not a number (run-time error 106)" +
                  std::string(host::NATIVE_LINE_END));
    arithmetic::clear_arithmetic_flags();
    arithmetic::load_arithmetic_control_word(saved_control_word);
}

// --help and --version that standard output refuses (a full disk): no
// answer given, "write error" and the reason, exit code 1, and no run-time
// error message in the text.
TEST(AnswerText, RefusedEndsWithAWriteError) {
    for (void (*answer)() : {shell::show_help, shell::show_version}) {
        whole_batch::Script script{.program = answer, .fail_write_nth = 1, .fail_write_error = 101};
        const whole_batch::Outcome outcome = whole_batch::run(script);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.delivered.find("Runtime error"), std::string::npos);
        EXPECT_EQ(fake_host::written(STANDARD_ERROR),
                  "stervolr: write error: the disk is full" + std::string(host::NATIVE_LINE_END));
        const whole_batch::Outcome clean = whole_batch::run(whole_batch::Script{.program = answer});
        EXPECT_EQ(clean.exit_code, 0);
        EXPECT_EQ(fake_host::written(STANDARD_ERROR), "");
    }
}

// The user interrupt that cuts a diagnostic's write short is taken there, as
// in any write: the run ends with 255, and the report so far is kept.
TEST(DiagnosticWrite, CutShortByTheInterruptEndsTheRun) {
    const std::uint16_t saved_control_word = arithmetic::arithmetic_control_word();
    fake_host::reset();
    fake_host::set_input("6\r\n2\r\n0\r\n6\r\n2\r\n");
    fake_host::set_device(fake_host::CONSOLE_HANDLE, true);
    // 1 to 6 the banner, 7 the report's first block (in the sphere's lines),
    // 8 the diagnostic of code 0.
    fake_host::interrupt_write(8);
    EXPECT_EQ(fake_host::run(batch), 255);
    const std::string report = fake_host::written(REPORT);
    EXPECT_NE(report.find("Sphere"), std::string::npos);
    EXPECT_EQ(report.find("Sphere", report.find("Sphere") + 1), std::string::npos);
    EXPECT_EQ(report.find("Batch completed"), std::string::npos);
    arithmetic::clear_arithmetic_flags();
    arithmetic::load_arithmetic_control_word(saved_control_word);
}

}  // namespace
