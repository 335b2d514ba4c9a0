// The core and the shell apart: the batch calculator run alone, with no run
// events installed, gives the report bytes and the exit code that the shell's
// run gives (the hooks add diagnostics beside the report and change nothing
// of it), and writes nothing on standard error; and the core raises its
// events in the order the hooks are promised them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculator/batch.hpp"
#include "fake_host.hpp"
#include "shell/shell.hpp"
#include "textnum/line_reader.hpp"
#include "textnum/run_events.hpp"
#include "whole_batch.hpp"

namespace {

// The handle number for which the fake host is asked what a run wrote to standard error.
constexpr int STANDARD_ERROR = 2;

// A batch with no expected result of its own: the shell's run of the same input supplies it.
struct EventRow {
    // Becomes part of the GoogleTest case name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    std::string input;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it, a
// failure would show the struct's raw bytes.
void PrintTo(const EventRow& row, std::ostream* out) { *out << row.name; }

// One batch of each kind of ending and of each event the shell hears.
const EventRow ROWS[] = {
    {"complete_batch", "6\r\n2\r\n9\r\n1\r\n3\r\n12\r\n"},
    {"code_passed_over", "17\r\n6\r\n2\r\n12\r\n"},
    {"text_ends_the_batch", "6\r\n2\r\nsix\r\n"},
    {"lf_line_ends", "6\n2\n12\n"},
    {"measurements_missing", "9\r\n1\r\n"},
    {"malformed_number", "6\r\n2,5\r\n12\r\n"},
    {"arithmetic_fault", "15\r\n1\r\n0\r\n1\r\n12\r\n"},
    {"empty_input", ""},
};

// Installs no run events before starting the batch, which is what sets this program apart from the
// one below.
[[noreturn]] void core_alone() { calculator::run_batch(); }
[[noreturn]] void as_the_shell_runs_it() { shell::run_batch(); }

class CoreWithoutShell : public ::testing::TestWithParam<EventRow> {};

TEST_P(CoreWithoutShell, GivesTheShellsReportAndExitCodeAndSaysNothing) {
    const EventRow& row = GetParam();
    const whole_batch::Outcome alone = whole_batch::run({.program = core_alone, .input = row.input});
    // Read between the two runs, so that it holds what the core alone wrote and none of the
    // shell's diagnostics.
    const std::string alone_errors = fake_host::written(STANDARD_ERROR);
    const whole_batch::Outcome shell = whole_batch::run({.program = as_the_shell_runs_it, .input = row.input});
    EXPECT_EQ(alone.exit_code, shell.exit_code);
    EXPECT_EQ(alone.delivered, shell.delivered);
    EXPECT_EQ(alone_errors, "");
}

INSTANTIATE_TEST_SUITE_P(Rows, CoreWithoutShell, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<EventRow>& info) { return std::string(info.param.name); });

// The events of one batch as a hook would hear them, in order.
std::vector<std::string>& heard() {
    // The hooks capture nothing and reach the record through this static. It outlives a run, so
    // the test has to clear it first.
    static std::vector<std::string> events;
    return events;
}

[[noreturn]] void core_with_recording_hooks() {
    textnum::RunEvents events;
    // An error position of 0 means the whole line converted. The empty line met at the end of the
    // input does not, and is recorded as "line '' no integer".
    events.command_line_read = [](const textnum::LineText& text, textnum::IntegerConversion converted) {
        heard().push_back("line '" + std::string(reinterpret_cast<const char*>(text.bytes), text.length) + "' " +
                          (converted.error_position == 0 ? std::to_string(converted.value) : "no integer"));
    };
    events.command_begun = [](textnum::CommandCode code) { heard().push_back("begun " + std::to_string(code)); };
    events.command_ended = [] { heard().emplace_back("ended"); };
    events.measurement_missing = [] { heard().emplace_back("missing"); };
    // The suffix tells the faults apart: "1e5000" is recorded with " exponent", "2,5" without it.
    events.number_malformed = [](const textnum::NumberToken& token, textnum::NumberFault fault) {
        heard().push_back("malformed '" + std::string(reinterpret_cast<const char*>(token.bytes), token.length) + "'" +
                          (fault == textnum::NumberFault::ExponentOutOfRange ? " exponent" : ""));
    };
    // The kept length comes first, then the length as written: a 1 followed by 69 zeros gives "cut
    // 64 of 70".
    events.number_cut = [](const textnum::NumberToken& token) {
        heard().push_back("cut " + std::to_string(token.length) + " of " + std::to_string(token.whole_length));
    };
    events.line_feed_alone = [] { heard().emplace_back("line feed alone"); };
    events.rest_passed_over = [](const textnum::PassedOver& rest) {
        heard().push_back("passed over '" +
                          std::string(reinterpret_cast<const char*>(rest.bytes), static_cast<std::size_t>(rest.count)) +
                          "' on line " + std::to_string(rest.line));
    };
    // Hands back the exit code it was given, so recording does not alter how the batch ends.
    events.ending = [](std::uint16_t exit_code, bool run_time_error) -> std::uint16_t {
        heard().push_back("ending " + std::to_string(exit_code) + (run_time_error ? " with a message" : ""));
        return exit_code;
    };
    // Must come before the batch starts, or the first command line would go unrecorded.
    textnum::install_run_events(events);
    calculator::run_batch();
}

struct OrderRow {
    const char* name;
    std::string input;
    // The complete record, from the first line read to the ending.
    std::vector<std::string> events;
};

void PrintTo(const OrderRow& row, std::ostream* out) { *out << row.name; }

// Code 17 is read but never begun, and 12 ends the batch without a "begun". A missing measurement
// still lets the command end and the batch exit with 0, while a malformed number goes straight to
// ending 106, with no "ended" between.
const OrderRow ORDER_ROWS[] = {
    {"passed_over_then_a_command",
     "17\r\n6\r\n2\r\n12\r\n",
     {"line '17' 17", "line '6' 6", "begun 6", "ended", "line '12' 12", "ending 0"}},
    {"missing_before_the_end_of_the_command",
     "9\r\n1\r\n",
     {"line '9' 9", "begun 9", "missing", "ended", "line '' no integer", "ending 0"}},
    {"malformed_then_the_error_inside_the_command",
     "6\r\n2,5\r\n12\r\n",
     {"line '6' 6", "begun 6", "malformed '2,5'", "ending 106 with a message"}},
    {"exponent_out_of_range",
     "6\r\n1e5000\r\n",
     {"line '6' 6", "begun 6", "malformed '1e5000' exponent", "ending 106 with a message"}},
    // What a measurement's line holds besides its number, as it is met.
    {"the_rest_of_a_line_an_lf_alone_and_a_long_number",
     "3\r\n2 5\r\n\n1" + std::string(69, '0') + "\r\n12\r\n",
     {"line '3' 3", "begun 3", "passed over ' 5' on line 2", "line feed alone", "cut 64 of 70", "ended", "line '12' 12",
      "ending 0"}},
};

class CoreEvents : public ::testing::TestWithParam<OrderRow> {};

TEST_P(CoreEvents, ComeInTheOrderTheHooksArePromised) {
    const OrderRow& row = GetParam();
    heard().clear();
    (void)whole_batch::run({.program = core_with_recording_hooks, .input = row.input});
    // Compares the whole list, so an extra, absent or misplaced event fails the row.
    EXPECT_EQ(heard(), row.events);
}

INSTANTIATE_TEST_SUITE_P(Rows, CoreEvents, ::testing::ValuesIn(ORDER_ROWS),
                         [](const ::testing::TestParamInfo<OrderRow>& info) { return std::string(info.param.name); });

}  // namespace
