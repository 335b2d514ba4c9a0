// Whole batches run in-process on the recording host: how each ending
// hands the report over, which message it writes and with which exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arithmetic/checked.hpp"
#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "calculator/commands.hpp"
#include "fake_host.hpp"
#include "report_texts.hpp"
#include "shell/shell.hpp"
#include "textnum/arithmetic_faults.hpp"
#include "textnum/run_state.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"
#include "whole_batch.hpp"

namespace {

constexpr int REPORT = 1;

const std::string& HEADER = REPORT_HEADER_LINES;
const std::string& COMPLETION = REPORT_COMPLETION_LINES;
const std::string BANNER_RULE_LINE = std::string(51, '-') + "\r\n";

// A batch loads the calculator's control word and ends without restoring
// it (a process ends there). Each batch test puts the test's own word back,
// so that no later test depends on the order the tests ran in.
class BatchRun {
protected:
    void start_batch_run() {
        saved_control_word_ = arithmetic::arithmetic_control_word();
        fake_host::reset();
        fake_host::set_device(fake_host::CONSOLE_HANDLE, true);
    }
    void end_batch_run() const {
        arithmetic::clear_arithmetic_flags();
        arithmetic::load_arithmetic_control_word(saved_control_word_);
    }

private:
    std::uint16_t saved_control_word_ = 0;
};

// The write calls of an empty batch, with the console a device: 1 to 6 the
// banner lines, 7 the report's first 128 bytes (filled within the closing
// remark), 8 the other 26 at the end, then the message a byte at a time.
constexpr int FIRST_REPORT_BLOCK = 7;
constexpr int FINAL_HAND_OVER = 8;

struct EndingRow {
    const char* name;
    whole_batch::Script run;
    int exit_code = 0;
    std::string delivered;  // what standard output took, in order
};

std::vector<EndingRow> ending_rows() {
    const std::string whole = HEADER + COMPLETION;
    const std::string first_block = whole.substr(0, 128);
    std::vector<EndingRow> rows;
    auto add = [&rows](EndingRow row) { rows.push_back(std::move(row)); };

    add({.name = "complete_empty_batch", .run = {.input = ""}, .exit_code = 0, .delivered = whole});
    add({.name = "complete_after_ignored_codes",
         .run = {.input = "0\r\n-1\r\n17\r\n99999\r\n$FFFF\r\n"},
         .exit_code = 0,
         .delivered = whole});

    // A failing read of a command line: the header, then the message.
    add({.name = "read_failure_004_keeps_leading_zeros",
         .run = {.input = "", .fail_read_nth = 1, .fail_read_error = 4},
         .exit_code = 4,
         .delivered = HEADER + "Runtime error 004 at 0000:0139.\r\n"});
    add({.name = "read_failure_161",
         .run = {.input = "", .fail_read_nth = 1, .fail_read_error = 161},
         .exit_code = 161,
         .delivered = HEADER + "Runtime error 161 at 0000:0139.\r\n"});
    // The first line is served from the first read; the second read fails.
    add({.name = "read_failure_on_second_command_line",
         .run = {.input = "99\r\n", .fail_read_nth = 2, .fail_read_error = 6},
         .exit_code = 6,
         .delivered = HEADER + "Runtime error 006 at 0000:0139.\r\n"});

    // The first block fails inside the closing remark: it is lost, the rest
    // of that remark's text still reaches the buffer and the end hands it
    // over, without its line end, ahead of the message.
    add({.name = "report_block_fails_in_closing_remark",
         .run = {.input = "", .fail_write_nth = FIRST_REPORT_BLOCK, .fail_write_error = 101},
         .exit_code = 101,
         .delivered = "e, cut once. Good night.Runtime error 101 at 0000:01DA.\r\n"});

    // A complete batch whose last block is refused or cut short ends with
    // that error at the final hand-over, not with 0 (refused for a full
    // disk: the error sites' table).
    add({.name = "final_hand_over_broken_pipe",
         .run = {.input = "", .fail_write_nth = FINAL_HAND_OVER, .fail_write_error = 160},
         .exit_code = 160,
         .delivered = first_block + "Runtime error 160 at 0000:01F0.\r\n"});
    add({.name = "final_hand_over_short",
         .run = {.input = "", .short_write_nth = FINAL_HAND_OVER, .short_write_count = 10},
         .exit_code = 101,
         .delivered = whole.substr(0, 138) + "Runtime error 101 at 0000:01F0.\r\n"});

    // Inside an error termination a failing hand-over changes nothing.
    add({.name = "hand_over_fails_during_error_termination",
         .run = {.input = "",
                 .fail_read_nth = 1,
                 .fail_read_error = 6,
                 .fail_write_nth = FIRST_REPORT_BLOCK,
                 .fail_write_error = 160},
         .exit_code = 6,
         .delivered = "Runtime error 006 at 0000:0139.\r\n"});
    add({.name = "hand_over_short_during_error_termination",
         .run = {.input = "",
                 .fail_read_nth = 1,
                 .fail_read_error = 6,
                 .short_write_nth = FIRST_REPORT_BLOCK,
                 .short_write_count = 10},
         .exit_code = 6,
         .delivered = HEADER.substr(0, 10) + "Runtime error 006 at 0000:0139.\r\n"});

    // The user interrupt: 255, no message, the buffered report handed over.
    add({.name = "interrupt_on_read",
         .run = {.input = "7\r\n", .interrupt_read_nth = 1},
         .exit_code = 255,
         .delivered = HEADER});
    add({.name = "interrupt_on_console_write",
         .run = {.input = "", .interrupt_write_nth = 3},
         .exit_code = 255,
         .delivered = ""});
    // The block being handed over is the part the interrupt cuts short.
    add({.name = "interrupt_on_report_block",
         .run = {.input = "", .interrupt_write_nth = FIRST_REPORT_BLOCK},
         .exit_code = 255,
         .delivered = ""});
    // An interrupt while termination hands the rest over, or one that came
    // after the last call and that no call took, ends the run as an
    // interrupt anywhere else: 255, no message, and the rest of the report
    // handed over whole all the same.
    add({.name = "interrupt_on_final_hand_over",
         .run = {.input = "", .interrupt_write_nth = FINAL_HAND_OVER},
         .exit_code = 255,
         .delivered = whole});
    add({.name = "interrupt_after_last_call_of_complete_batch",
         .run = {.input = "", .interrupt_after_last_call = true},
         .exit_code = 255,
         .delivered = whole});
    add({.name = "interrupt_during_error_termination",
         .run = {.input = "", .fail_read_nth = 1, .fail_read_error = 6, .interrupt_write_nth = FIRST_REPORT_BLOCK},
         .exit_code = 255,
         .delivered = HEADER});
    add({.name = "interrupt_after_last_call_of_error_ending",
         .run = {.input = "", .fail_read_nth = 1, .fail_read_error = 6, .interrupt_after_last_call = true},
         .exit_code = 255,
         .delivered = HEADER});
    // One that leaves the message's first byte (it came during the look at
    // a terminal's room) comes before the message: 255, the report whole.
    add({.name = "interrupt_before_message",
         .run = {.input = "", .fail_read_nth = 1, .fail_read_error = 6, .interrupt_write_nth = FIRST_REPORT_BLOCK + 1},
         .exit_code = 255,
         .delivered = HEADER});
    // One that comes while the message is written waits for its end: the
    // message stays whole, the exit code the error's.
    add({.name = "interrupt_during_message",
         .run = {.input = "", .fail_read_nth = 1, .fail_read_error = 6, .interrupt_write_nth = FIRST_REPORT_BLOCK + 5},
         .exit_code = 6,
         .delivered = HEADER + "Runtime error 006 at 0000:0139.\r\n"});
    // One that the handlers' removal finds, held and untaken since, makes a
    // good end 255; an error's message and code stand.
    add({.name = "interrupt_at_removal_of_complete_batch",
         .run = {.input = "", .interrupt_at_removal = true},
         .exit_code = 255,
         .delivered = whole});
    add({.name = "interrupt_at_removal_of_error_ending",
         .run = {.input = "", .fail_read_nth = 1, .fail_read_error = 6, .interrupt_at_removal = true},
         .exit_code = 6,
         .delivered = HEADER + "Runtime error 006 at 0000:0139.\r\n"});
    return rows;
}

class Ending : public ::testing::TestWithParam<EndingRow> {};

TEST_P(Ending, ExitCodeAndReport) {
    const EndingRow& row = GetParam();
    const whole_batch::Outcome outcome = whole_batch::run(row.run);
    EXPECT_EQ(outcome.exit_code, row.exit_code);
    EXPECT_EQ(outcome.delivered, row.delivered);
}

INSTANTIATE_TEST_SUITE_P(Rows, Ending, ::testing::ValuesIn(ending_rows()),
                         [](const auto& info) { return std::string(info.param.name); });

class Batch : public ::testing::Test, protected BatchRun {
protected:
    void SetUp() override { start_batch_run(); }
    void TearDown() override { end_batch_run(); }
};

// The banner goes to the console a line per call and never into the report.
TEST_F(Batch, BannerReachesOnlyTheConsole) {
    fake_host::set_input("");
    ASSERT_EQ(fake_host::run(shell::run_batch), 0);
    std::vector<std::string> console_calls;
    for (const fake_host::WriteCall& call : fake_host::write_calls()) {
        if (call.handle == fake_host::CONSOLE_HANDLE) console_calls.push_back(call.bytes);
    }
    ASSERT_EQ(console_calls.size(), 6u);
    EXPECT_EQ(console_calls[0], BANNER_RULE_LINE);
    EXPECT_EQ(console_calls[1], "StervolR 1.1\r\n");
    EXPECT_EQ(console_calls[5], BANNER_RULE_LINE);
    for (const std::string& line : console_calls) {
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    }
    EXPECT_EQ(fake_host::written(REPORT), HEADER + COMPLETION);
    EXPECT_EQ(fake_host::closed_handles(), (std::vector<int>{fake_host::CONSOLE_HANDLE}));
}

// Code 12 ends the batch: the lines behind it are never asked for.
TEST_F(Batch, EndOfBatchReadsNoFurther) {
    fake_host::set_input("12\r\n7\r\n3\r\n4\r\n5\r\n", 4);
    ASSERT_EQ(fake_host::run(shell::run_batch), 0);
    EXPECT_EQ(fake_host::read_calls(), 1);
    EXPECT_EQ(fake_host::written(REPORT), HEADER + COMPLETION);
}

// A file is read ahead and given back what the batch never reached: its
// position ends behind the 128-byte block in which the batch ended, as
// reads of 128 bytes leave it. Any other input is asked for 128 bytes at a
// time. The report is the same either way.
TEST_F(Batch, FileReadAheadGivesBackWhatTheBatchNeverReached) {
    std::string batch;
    for (int i = 0; i < 20; ++i) batch += "8\r\n3\r\n2\r\n1\r\n";  // 240 bytes
    batch += "12\r\n";                                             // ends in the second block
    const std::string input = batch + std::string(1000, 'x');

    fake_host::set_input(input);
    ASSERT_EQ(fake_host::run(shell::run_batch), 0);
    const std::string report = fake_host::written(REPORT);
    EXPECT_EQ(fake_host::largest_read(), 128u);
    EXPECT_EQ(fake_host::given_back(), 0u);

    end_batch_run();
    start_batch_run();
    fake_host::set_read_ahead(true);
    fake_host::set_input(input, input.size());
    ASSERT_EQ(fake_host::run(shell::run_batch), 0);
    EXPECT_EQ(fake_host::written(REPORT), report);
    EXPECT_EQ(fake_host::read_calls(), 1);
    EXPECT_EQ(fake_host::largest_read(), textnum::INPUT_BLOCK_SIZE);
    EXPECT_EQ(fake_host::given_back(), input.size() - 2 * textnum::TEXT_BUFFER_SIZE);
}

// A report on a device reaches it line by line.
TEST_F(Batch, ReportOnADeviceLineByLine) {
    fake_host::set_device(REPORT, true);
    fake_host::set_input("");
    ASSERT_EQ(fake_host::run(shell::run_batch), 0);
    std::vector<std::string> report_calls;
    for (const fake_host::WriteCall& call : fake_host::write_calls()) {
        if (call.handle == REPORT) report_calls.push_back(call.bytes);
    }
    EXPECT_EQ(report_calls, (std::vector<std::string>{
                                "Generated by Stervol Redirection Edition 1.1\r\n",
                                "--------------------------------------------\r\n",
                                "** Batch completed. **\r\n",
                                "Measure twice, cut once. Good night.\r\n",
                            }));
}

// A batch that ends at its first command line (an LF-only file) writes
// nothing between the header and the completion lines.
TEST_F(Batch, LineFeedOnlyInputEndsAtOnce) {
    fake_host::set_input("7\n3\n4\n5\n");
    ASSERT_EQ(fake_host::run(shell::run_batch), 0);
    EXPECT_EQ(fake_host::written(REPORT), HEADER + COMPLETION);
}

// The message is written directly, a byte per call, after the report (its
// cause in words follows on standard error).
TEST_F(Batch, MessageBypassesTheBuffer) {
    fake_host::set_input("");
    fake_host::fail_read(1, 6);
    ASSERT_EQ(fake_host::run(shell::run_batch), 6);
    const std::string message = "Runtime error 006 at 0000:0139.\r\n";
    std::vector<fake_host::WriteCall> calls;
    for (const fake_host::WriteCall& call : fake_host::write_calls()) {
        if (call.handle == REPORT) calls.push_back(call);
    }
    ASSERT_GE(calls.size(), message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        const fake_host::WriteCall& call = calls[calls.size() - message.size() + i];
        EXPECT_EQ(call.bytes, std::string(1, message[i]));
    }
}

// A fault of the arithmetic reaches termination only through the handler
// start-up installs: a run starts with it, and so does a run under a harness.
TEST(Termination, InstallsTheArithmeticFaultHandler) {
    arithmetic::set_fault_handler(nullptr);
    textnum::start_run();
    EXPECT_EQ(arithmetic::fault_handler(), &textnum::raise_arithmetic_fault);
    arithmetic::set_fault_handler(nullptr);
    fake_host::reset();
    EXPECT_EQ(arithmetic::fault_handler(), &textnum::raise_arithmetic_fault);
}

}  // namespace
