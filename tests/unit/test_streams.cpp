// Text streams: when buffered bytes reach the system, field widths, and how
// every failure is left pending instead of stopping anything.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fake_host.hpp"
#include "textnum/line_reader.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"

namespace {

using textnum::report_stream;
using textnum::StreamMode;
using textnum::TextStream;

// The handle that report_stream writes to once the standard streams are open; the fake host
// records its calls under this number.
constexpr int REPORT = 1;

// Gives one entry per write call on the handle, in call order, refused and shortened calls
// included. Comparing the list therefore checks how the bytes were cut into blocks, which the
// joined text from written() cannot show.
std::vector<std::size_t> write_sizes(int handle) {
    std::vector<std::size_t> sizes;
    for (const fake_host::WriteCall& call : fake_host::write_calls()) {
        if (call.handle == handle) sizes.push_back(call.bytes.size());
    }
    return sizes;
}

// Every byte value, over and over: the stream passes them all unchanged.
std::string report_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    // 37 is odd, so 256 steps visit all 256 values before the pattern repeats: 0xE3, then 0x08
    // (0xE3 + 0x25 = 0x108, cut to a byte), and so on. Bytes 128 apart always differ, so a lost,
    // doubled or swapped block shows up in the comparison.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 37 + 0xE3) & 0xFF);
    return bytes;
}

// Writes in pieces of at most 100 bytes, as lines would.
void write_report(std::string_view bytes) {
    while (!bytes.empty()) {
        // 100 does not divide 128, so block boundaries fall inside a piece: of the second piece,
        // 28 bytes complete the first block and 72 start the next. An empty report makes no
        // write_text call at all.
        const std::size_t piece = bytes.size() < 100 ? bytes.size() : 100;
        textnum::write_text(report_stream, bytes.substr(0, piece), 0);
        bytes.remove_prefix(piece);
    }
}

// The fixture resets the host but opens nothing, because some tests must choose the kind of
// handle, script a failure or supply input before a stream is opened.
class Streams : public ::testing::Test {
protected:
    void SetUp() override { fake_host::reset(); }
    static void open_report(bool device = false) {
        // The kind of handle is set before the open, so that it is already settled when the stream
        // is opened.
        fake_host::set_device(REPORT, device);
        textnum::open_standard_streams();
    }
};

// ---------------------------------------------------------------------------
// A report on a file: full 128-byte blocks while it runs, the rest at close.

struct BlockRow {
    // Becomes part of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores. The other row types below follow the same rule.
    const char* name;
    std::size_t report_length;
    std::vector<std::size_t> blocks_while_running;
    std::vector<std::size_t> blocks_at_close;
};

// The rows sit around the block size: 300 is 2 * 128 + 44. A buffer goes out as soon as it is full
// and not when the next byte arrives, so 128 bytes are written before the close, which then finds
// nothing left and makes no call.
const BlockRow BLOCK_ROWS[] = {
    {"bytes_300", 300, {128, 128}, {44}}, {"bytes_256_nothing_left_for_close", 256, {128, 128}, {}},
    {"bytes_128", 128, {128}, {}},        {"bytes_127", 127, {}, {127}},
    {"bytes_129", 129, {128}, {1}},       {"empty_report_no_write_call", 0, {}, {}},
};

class FileHandOver : public ::testing::TestWithParam<BlockRow> {
protected:
    void SetUp() override {
        // No device is set here; the rows rely on the report handle counting as a file after a
        // reset.
        fake_host::reset();
        textnum::open_standard_streams();
    }
};

TEST_P(FileHandOver, BlocksOf128ThenTheRestAtClose) {
    const BlockRow& row = GetParam();
    const std::string bytes = report_bytes(row.report_length);
    write_report(bytes);
    // Checked before the close, since afterwards a block written too late could no longer be told
    // from one written in time.
    EXPECT_EQ(write_sizes(REPORT), row.blocks_while_running);
    textnum::close_stream(report_stream);
    // The host's record keeps growing, so the list expected after the close is the running blocks
    // followed by the closing ones, for example 128, 128, 44.
    std::vector<std::size_t> all = row.blocks_while_running;
    all.insert(all.end(), row.blocks_at_close.begin(), row.blocks_at_close.end());
    EXPECT_EQ(write_sizes(REPORT), all);
    EXPECT_EQ(fake_host::written(REPORT), bytes);
    EXPECT_EQ(textnum::pending_error(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileHandOver, ::testing::ValuesIn(BLOCK_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Streams, FileKeepsLinesUntilTheBufferFills) {
    open_report();
    textnum::write_text(report_stream, "abc", 0);
    textnum::end_line(report_stream);
    // The five bytes "abc", CR and LF stay in the buffer: on a file a line end alone causes no
    // hand-over.
    EXPECT_TRUE(fake_host::write_calls().empty());
}

// ---------------------------------------------------------------------------
// A report on a device: every line at its line end.

TEST_F(Streams, DeviceHandsOverEveryLine) {
    open_report(true);
    textnum::write_text(report_stream, "abc", 0);
    // Even on a device, text without its line end waits in the buffer; the line end is what sends
    // it.
    EXPECT_TRUE(fake_host::write_calls().empty());
    textnum::end_line(report_stream);
    textnum::write_text(report_stream, "\xE3\xF6", 0);
    textnum::end_line(report_stream);
    // An assertion that stops the test, because the lines below index into the recorded calls.
    ASSERT_EQ(fake_host::write_calls().size(), 2u);
    EXPECT_EQ(fake_host::write_calls()[0].bytes, "abc\r\n");
    EXPECT_EQ(fake_host::write_calls()[1].bytes, "\xE3\xF6\r\n");
}

TEST_F(Streams, DeviceLineLongerThanTheBuffer) {
    open_report(true);
    const std::string text(200, 'q');
    textnum::write_text(report_stream, text, 0);
    textnum::end_line(report_stream);
    // 200 bytes and CR LF make 202: the full buffer goes out in the middle of the line, and the
    // line end sends the other 74.
    EXPECT_EQ(write_sizes(REPORT), (std::vector<std::size_t>{128, 74}));
    EXPECT_EQ(fake_host::written(REPORT), text + "\r\n");
}

// The CR fills the buffer and its hand-over fails: the LF still goes into
// the emptied buffer, but the line end hands nothing over while the error
// is pending; the close hands the LF over all the same.
TEST_F(Streams, DeviceLineEndKeepsItsBufferWhileAnErrorIsPending) {
    open_report(true);
    fake_host::fail_write(1, 160);
    // 127 bytes leave room for exactly one more, so the CR completes the block and triggers the
    // write call that was set to fail.
    textnum::write_text(report_stream, std::string(127, 'q'), 0);
    textnum::end_line(report_stream);
    EXPECT_EQ(write_sizes(REPORT), (std::vector<std::size_t>{128}));
    EXPECT_EQ(textnum::pending_error(), 160);
    textnum::close_stream(report_stream);
    ASSERT_EQ(write_sizes(REPORT), (std::vector<std::size_t>{128, 1}));
    EXPECT_EQ(fake_host::write_calls()[1].bytes, "\n");
}

// ---------------------------------------------------------------------------
// Field widths

struct WidthRow {
    const char* name;
    bool as_char;
    std::string_view text;  // one byte when as_char
    // Signed, so a negative width can be passed; it pads nothing.
    std::int16_t width;
    std::string_view expected;
};

// A width is a minimum: "abc" in 10 gets 7 blanks in front, in 2 it is written whole. The most
// negative row guards the subtraction: -32768 - 3 does not fit in 16 bits and would wrap to 32765,
// a huge padding instead of none.
const WidthRow WIDTH_ROWS[] = {
    {"text_width_0", false, "abc", 0, "abc"},
    {"text_width_10_pads_7", false, "abc", 10, "       abc"},
    {"text_width_2_written_whole", false, "abc", 2, "abc"},
    {"text_width_3_exact", false, "abc", 3, "abc"},
    {"text_width_negative_as_0", false, "abc", -5, "abc"},
    {"text_width_most_negative", false, "abc", -32768, "abc"},
    {"text_empty_width_4", false, "", 4, "    "},
    {"text_empty_width_0", false, "", 0, ""},
    {"char_width_0", true, "x", 0, "x"},
    {"char_width_1", true, "x", 1, "x"},
    {"char_width_3_pads_2", true, "x", 3, "  x"},
    {"char_width_negative", true, "x", -1, "x"},
    {"char_pi_byte_unchanged", true, "\xE3", 0, "\xE3"},
};

class FieldWidth : public ::testing::TestWithParam<WidthRow> {
protected:
    void SetUp() override {
        fake_host::reset();
        textnum::open_standard_streams();
    }
};

TEST_P(FieldWidth, BlanksThenTheText) {
    const WidthRow& row = GetParam();
    if (row.as_char) {
        // The cast keeps a byte such as 0xE3 at 227 where plain char is signed and would make it
        // negative.
        textnum::write_char(report_stream, static_cast<std::uint8_t>(row.text[0]), row.width);
    } else {
        textnum::write_text(report_stream, row.text, row.width);
    }
    textnum::close_stream(report_stream);
    EXPECT_EQ(fake_host::written(REPORT), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, FieldWidth, ::testing::ValuesIn(WIDTH_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

// A width wider than the buffer pads across hand-overs.
TEST_F(Streams, WideFieldCrossesTheBuffer) {
    open_report();
    textnum::write_text(report_stream, "ab", 300);
    textnum::close_stream(report_stream);
    // 298 blanks and 2 letters make 300 bytes, so the padding alone fills the buffer twice and the
    // last 42 blanks share the final block with the text.
    EXPECT_EQ(write_sizes(REPORT), (std::vector<std::size_t>{128, 128, 44}));
    EXPECT_EQ(fake_host::written(REPORT), std::string(298, ' ') + "ab");
}

// ---------------------------------------------------------------------------
// Failures

// The failed block is gone; the rest of the same write goes into the
// emptied buffer; from then on writes do nothing; the close still hands the
// buffer over.
TEST_F(Streams, FailedWriteIsPendingAndLaterWritesDoNothing) {
    open_report();
    fake_host::fail_write(1, 5);
    // The first 128 bytes fill the buffer and their write fails with 5; the remaining 2 are stored
    // from the start of the buffer, which is why position is 2.
    textnum::write_text(report_stream, std::string(130, 'a'), 0);
    EXPECT_EQ(textnum::pending_error(), 5);
    EXPECT_EQ(report_stream.position, 2);
    textnum::write_text(report_stream, "zz", 0);
    textnum::write_char(report_stream, 'z', 0);
    textnum::end_line(report_stream);
    // An unchanged position shows that none of the three calls stored a byte, not even the CR LF
    // of the line end.
    EXPECT_EQ(report_stream.position, 2);
    textnum::close_stream(report_stream);
    // The failed call is recorded too, so 128 stands for the lost block and 2 for what the close
    // handed over.
    EXPECT_EQ(write_sizes(REPORT), (std::vector<std::size_t>{128, 2}));
    EXPECT_EQ(fake_host::write_calls()[1].bytes, "aa");
    EXPECT_EQ(textnum::pending_error(), 5);
}

// Only the first failure is kept.
TEST_F(Streams, FirstFailureIsTheOneKept) {
    open_report();
    fake_host::fail_write(1, 160);
    fake_host::fail_write(2, 101);
    textnum::write_text(report_stream, std::string(130, 'a'), 0);
    textnum::close_stream(report_stream);
    // Both calls must have been made, otherwise the second failure would never have occurred and
    // the 160 below would prove nothing.
    EXPECT_EQ(fake_host::write_calls().size(), 2u);
    EXPECT_EQ(textnum::pending_error(), 160);
}

struct ShortWriteRow {
    const char* name;
    bool device;
    // How many bytes of the 128-byte block the host accepts while reporting no error of its own.
    std::size_t taken;
    std::uint16_t pending;
};

// For a file, any shortfall becomes error 101, whether 100 bytes or none were taken. For a device
// the same counts leave no error pending.
const ShortWriteRow SHORT_WRITE_ROWS[] = {
    {"file_short_is_disk_full", false, 100, 101},
    {"file_nothing_taken", false, 0, 101},
    {"device_short_is_no_error", true, 100, 0},
    {"device_nothing_taken_is_no_error", true, 0, 0},
};

class ShortWrite : public ::testing::TestWithParam<ShortWriteRow> {
protected:
    void SetUp() override { fake_host::reset(); }
};

TEST_P(ShortWrite, FileFullOnlyForAFile) {
    const ShortWriteRow& row = GetParam();
    fake_host::set_device(REPORT, row.device);
    textnum::open_standard_streams();
    fake_host::shorten_write(1, row.taken);
    // Exactly one full buffer, so the shortened call happens within this write and no close is
    // needed.
    textnum::write_text(report_stream, std::string(128, 'a'), 0);
    EXPECT_EQ(textnum::pending_error(), row.pending);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShortWrite, ::testing::ValuesIn(SHORT_WRITE_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Streams, CloseOfAClosedStreamIs103) {
    open_report();
    textnum::close_stream(report_stream);
    // Shows that the first close succeeded, so the 103 below can come only from the second.
    EXPECT_EQ(textnum::pending_error(), 0);
    textnum::close_stream(report_stream);
    EXPECT_EQ(textnum::pending_error(), 103);
}

TEST_F(Streams, WriteOnAStreamNotWritingIs105) {
    open_report();
    // input_stream is open at this point, but for reading: being open is not enough, the mode must
    // be the writing one.
    textnum::write_text(textnum::input_stream, "abc", 0);
    EXPECT_EQ(textnum::pending_error(), 105);
    EXPECT_TRUE(fake_host::write_calls().empty());
}

TEST_F(Streams, WriteCharAndLineEndCheckTheModeToo) {
    open_report();
    textnum::close_stream(report_stream);
    textnum::write_char(report_stream, 'x', 0);
    EXPECT_EQ(textnum::pending_error(), 105);
    fake_host::reset();  // nothing else clears an error
    open_report();
    // Closed again after the reset, so that end_line meets the same closed stream as write_char
    // did and its 105 is its own.
    textnum::close_stream(report_stream);
    textnum::end_line(report_stream);
    EXPECT_EQ(textnum::pending_error(), 105);
    EXPECT_TRUE(fake_host::write_calls().empty());
}

TEST_F(Streams, ReadOnAStreamNotReadingIs104) {
    fake_host::set_input("7\r\n");
    open_report();
    textnum::close_stream(textnum::input_stream);
    textnum::LineText text{};
    textnum::read_line_text(text, 255);
    EXPECT_EQ(text.length, 0);
    EXPECT_EQ(textnum::pending_error(), 104);
    // Input was waiting, yet the host was not asked for it: the mode is checked before any read,
    // and the text comes back empty.
    EXPECT_EQ(fake_host::read_calls(), 0);
}

TEST_F(Streams, OpenWithoutANameIs102) {
    // The test assigns no name, so it relies on console_stream having none after the reset.
    textnum::open_for_writing(textnum::console_stream);
    EXPECT_EQ(textnum::pending_error(), 102);
    EXPECT_EQ(textnum::console_stream.mode, StreamMode::Closed);
    fake_host::reset();  // nothing else clears an error
    textnum::open_for_reading(textnum::console_stream);
    EXPECT_EQ(textnum::pending_error(), 102);
    EXPECT_EQ(textnum::console_stream.mode, StreamMode::Closed);
}

// A refused create leaves the stream closed with the system's number.
TEST_F(Streams, RefusedCreateStaysClosed) {
    textnum::assign_name(textnum::console_stream, "report.txt");
    textnum::open_for_writing(textnum::console_stream);
    // No failure is scripted here; the host itself refuses to create this name, and its number is
    // passed on unchanged.
    EXPECT_EQ(textnum::pending_error(), 2);
    EXPECT_EQ(textnum::console_stream.mode, StreamMode::Closed);
}

// Opening an open stream closes it first, so its buffer is not lost.
TEST_F(Streams, ReopeningHandsTheBufferOver) {
    open_report();
    textnum::write_text(report_stream, "kept", 0);
    textnum::open_for_writing(report_stream);
    // There was no explicit close, so these bytes can have come only from the open that found the
    // stream still in use.
    EXPECT_EQ(fake_host::written(REPORT), "kept");
    EXPECT_EQ(report_stream.mode, StreamMode::Writing);
}

TEST_F(Streams, LongNameIsCutTo79) {
    textnum::assign_name(textnum::console_stream, std::string(100, 'n'));
    EXPECT_EQ(textnum::console_stream.name_length, 79);
}

TEST_F(Streams, OpeningAndClosingMakeNoPendingTest) {
    open_report();
    textnum::write_text(report_stream, "tail", 0);
    // Recorded after the write, since a pending error would have kept "tail" out of the buffer.
    textnum::record_failure(106);
    textnum::close_stream(report_stream);
    EXPECT_EQ(fake_host::written(REPORT), "tail");
    EXPECT_EQ(report_stream.mode, StreamMode::Closed);
    textnum::assign_name(textnum::console_stream, "con");
    textnum::open_for_writing(textnum::console_stream);
    EXPECT_EQ(textnum::console_stream.mode, StreamMode::Writing);
    // Closing and opening worked with the error pending, and neither cleared nor replaced it.
    EXPECT_EQ(textnum::pending_error(), 106);
}

// ---------------------------------------------------------------------------
// Handles

TEST_F(Streams, StandardHandlesAreNeverClosed) {
    open_report();
    textnum::close_stream(textnum::input_stream);
    textnum::close_stream(report_stream);
    // Both streams were closed, but the host was never asked to close their handles 0 and 1.
    EXPECT_TRUE(fake_host::closed_handles().empty());
}

TEST_F(Streams, ConsoleHandleIsClosed) {
    textnum::assign_name(textnum::console_stream, "con");
    textnum::open_for_writing(textnum::console_stream);
    textnum::close_stream(textnum::console_stream);
    EXPECT_EQ(fake_host::closed_handles(), (std::vector<int>{fake_host::CONSOLE_HANDLE}));
    EXPECT_EQ(textnum::console_stream.mode, StreamMode::Closed);
}

// A refused close leaves its number pending and the stream closed all the
// same: the handle is gone, and the stream may be opened again.
TEST_F(Streams, RefusedCloseIsPendingAndTheStreamClosed) {
    textnum::assign_name(textnum::console_stream, "con");
    textnum::open_for_writing(textnum::console_stream);
    textnum::write_text(textnum::console_stream, "banner", 0);
    // Set after the open and the write, so that the close has buffered text to hand over before
    // the host refuses it.
    fake_host::fail_close(5);
    textnum::close_stream(textnum::console_stream);
    EXPECT_EQ(fake_host::written(fake_host::CONSOLE_HANDLE), "banner");
    // The refused request is recorded as well, and the single entry shows it was not tried again.
    EXPECT_EQ(fake_host::closed_handles(), (std::vector<int>{fake_host::CONSOLE_HANDLE}));
    EXPECT_EQ(textnum::console_stream.mode, StreamMode::Closed);
    EXPECT_EQ(textnum::pending_error(), 5);
}

struct HandleRow {
    const char* name;
    int handle;
    bool closed;
};

// The limit lies between 4 and 5, so both neighbours are listed; 9 shows that the rule goes on
// above it.
const HandleRow HANDLE_ROWS[] = {
    {"handle_0", 0, false}, {"handle_1", 1, false}, {"handle_2", 2, false}, {"handle_3", 3, false},
    {"handle_4", 4, false}, {"handle_5", 5, true},  {"handle_9", 9, true},
};

class HandleClose : public ::testing::TestWithParam<HandleRow> {
protected:
    void SetUp() override { fake_host::reset(); }
};

TEST_P(HandleClose, OnlyHandlesAbove4AreClosed) {
    const HandleRow& row = GetParam();
    TextStream& stream = textnum::console_stream;
    textnum::assign_name(stream, "con");
    textnum::open_for_writing(stream);
    // The handle is replaced after the open, which set the host's own. Nothing has been written,
    // so the close has no bytes to send to the substitute and only its decision about closing is
    // seen.
    stream.handle = row.handle;
    textnum::close_stream(stream);
    // For a handle that must stay open the expected list is empty, so any close request at all
    // fails the row.
    EXPECT_EQ(fake_host::closed_handles(), row.closed ? std::vector<int>{row.handle} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Rows, HandleClose, ::testing::ValuesIn(HANDLE_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
