// Text streams: the input stream, the report stream and the console.
//
// Bytes pass through a 128-byte buffer unchanged. A failure never stops
// anything here: it is left in `pending_error`, and while an error is
// pending every read and write does nothing. The streams own the pending
// error and, beside it, the refusal of the system behind it; termination,
// above them, reads the one and the diagnostics the other, and termination
// ends the program when a call was left for the user interrupt (the ending
// it installs here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/host.hpp"

namespace textnum {

inline constexpr std::size_t TEXT_BUFFER_SIZE = 128;
// Room past the 128 bytes for a line put whole into the buffer across
// their end (end_line_in_place): the longest such line and the stores of
// fixed length that write it.
inline constexpr std::size_t LINE_IN_PLACE_ROOM = 64;
inline constexpr std::size_t MAX_STREAM_NAME = 79;
// The line end of a text for a person rather than for a batch file's tools
// (--help, --version): the host's own. The report's lines end in CR LF.
inline constexpr std::string_view PERSON_LINE_END = host::NATIVE_LINE_END;
// A file on disk is read ahead in blocks of this size (a multiple of 128)
// and handed to the readers 128 bytes at a time; whatever the readers never
// reached is given back to the file when the stream is closed, so the
// file's position ends where reads of 128 bytes would have left it. Any
// other input (a pipe, a terminal, a device) is read 128 bytes at a time:
// what it delivered cannot be given back. 8 KiB, not more: the block is
// the largest part of the program's own memory, and a batch of 2x10^5
// commands costs 473 reads in these blocks against 410,000 writes of the
// report (64 KiB held 100 KiB more at the peak, paired runs, no time saved).
inline constexpr std::size_t INPUT_BLOCK_SIZE = 8192;

enum class StreamMode : std::uint8_t { Closed, Reading, Writing };

struct TextStream {
    char name[MAX_STREAM_NAME];
    std::uint8_t name_length;
    bool name_assigned;
    host::Handle handle;
    StreamMode mode;
    bool is_device;
    std::uint32_t position;    // next byte to read or to write
    std::uint32_t fill_count;  // valid bytes, when reading: to the end of the 128 in use
    // Reading: the bytes the last read call delivered (into input_block),
    // and whether the handle is read ahead (INPUT_BLOCK_SIZE).
    std::uint32_t delivered;
    bool reads_ahead;
    std::uint8_t buffer[TEXT_BUFFER_SIZE + LINE_IN_PLACE_ROOM];
};

namespace detail {
extern std::uint16_t pending_error_number;
}

// The pending stream error: 0 for none. Set by the first failing read, write,
// open or close; never cleared. While it is set, reads and writes do nothing.
inline std::uint16_t pending_error() { return detail::pending_error_number; }

// The one writer of the pending error. Only the first failure is recorded,
// since it is the one the next check reports; a later one changes nothing.
void record_failure(std::uint16_t number);

// A stream call the system refused, kept with the pending error it left so
// that the system's own words can go with the number: which stream, which
// call, and the system's code for it. `stream` is null when the pending
// error (if any) is no refusal of the system.
enum class StreamCall : std::uint8_t { Open, Read, Write, Close };
struct StreamRefusal {
    const TextStream* stream;
    StreamCall call;
    int system_error;
};
const StreamRefusal& pending_refusal();

// What a read or write does when the user interrupt left its call: the
// ending that termination installs at start-up, which ends the program or,
// inside termination itself, returns: true where the call is to be made
// again for the rest of its bytes (termination's own last hand-over, which
// the interrupt does not cut short), false where they are let go. Until one
// is installed the interrupted block is simply lost.
using InterruptEnding = bool (*)();
void set_interrupt_ending(InterruptEnding ending);
// The installed ending, for a call the interrupt left outside the streams
// (a diagnostic's write on standard error).
bool end_for_interrupt();

extern TextStream input_stream;
extern TextStream report_stream;
extern TextStream console_stream;
// Where a read delivers its bytes: the input side of the one stream the
// program reads, which its readers take from position to fill_count.
extern std::uint8_t input_block[INPUT_BLOCK_SIZE];

// Standard input for reading and standard output for writing; cannot fail.
void open_standard_streams();

void assign_name(TextStream& stream, std::string_view name);
void open_for_reading(TextStream& stream);
void open_for_writing(TextStream& stream);
void close_stream(TextStream& stream);

// The test every write makes before it touches the stream: false while an
// error is pending, and false with 105 when the stream is not open for
// writing.
bool ready_for_writing(TextStream& stream);
// The same for a read, with 104.
bool ready_for_reading(TextStream& stream);

void put_byte(TextStream& stream, std::uint8_t byte);
void hand_over(TextStream& stream);

// Blanks up to the width, then the text whole. Width 0 or below adds none.
void write_text(TextStream& stream, std::string_view text, std::int16_t width);
void write_char(TextStream& stream, std::uint8_t byte, std::int16_t width);
// CR LF; a device hands its buffer over here.
void end_line(TextStream& stream);

// The longest line put whole into the buffer; it starts before the 128th
// byte.
inline constexpr std::size_t MAX_LINE_IN_PLACE = 56;

// Ends a line put whole into the buffer, from the position to `end` (at
// most MAX_LINE_IN_PLACE bytes further), as the pieces it stands for would
// have ended it, each written by one call (write_text, write_char, end_line),
// the last ending at `end`: the 128 bytes handed over when they fill, the
// rest going on at the start of the emptied buffer (where that hand-over
// was refused, only the rest of the piece it came in, as the later pieces
// then write nothing), and on a device the hand-over of end_line. Called
// with no error pending and the stream open for writing.
struct LinePieces {
    std::size_t count;
    std::size_t ends[4];
};
// The end of the line. Every index a constant: a line writer's pieces then
// stay in registers, where an index taken from the count would keep them
// in memory.
inline std::size_t line_end(const LinePieces& pieces) {
    switch (pieces.count) {
        case 1: return pieces.ends[0];
        case 2: return pieces.ends[1];
        case 3: return pieces.ends[2];
        default: return pieces.ends[3];
    }
}
void end_line_across_the_block(TextStream& stream, const LinePieces& pieces);
// A line that ends with a hand-over: across the block, or on a device.
void end_line_with_hand_over(TextStream& stream, const LinePieces& pieces);
// The common case, a line within the block on a file, is one branch and
// one store; every hand-over is behind that branch.
inline void end_line_in_place(TextStream& stream, const LinePieces& pieces) {
    const std::size_t end = line_end(pieces);
    if (end < TEXT_BUFFER_SIZE && !stream.is_device) [[likely]] {
        stream.position = static_cast<std::uint32_t>(end);
        return;
    }
    end_line_with_hand_over(stream, pieces);
}

// The longest text the copies of fixed length below take whole.
inline constexpr std::size_t MAX_SHORT_TEXT = 32;
inline constexpr std::size_t MIN_SHORT_TEXT = 8;

// A text of MIN_SHORT_TEXT to MAX_SHORT_TEXT bytes copied by two copies of
// fixed length, the second ending where the text ends: a copy of varying
// length is a call, and its length branches.
inline void copy_short_text(std::uint8_t* to, std::string_view text) {
    const std::size_t n = text.size();
    const char* from = text.data();
    if (n <= 16) {
        __builtin_memcpy(to, from, 8);
        __builtin_memcpy(to + n - 8, from + n - 8, 8);
    } else {
        __builtin_memcpy(to, from, 16);
        __builtin_memcpy(to + n - 16, from + n - 16, 16);
    }
}

// Whether a line that starts with this text may go straight into the
// buffer: no error pending, the stream open for writing, the text a short
// one. Otherwise the line goes in pieces, which record what is wrong.
inline bool takes_line_in_place(const TextStream& stream, std::size_t text_length) {
    return pending_error() == 0 && stream.mode == StreamMode::Writing && text_length >= MIN_SHORT_TEXT &&
           text_length <= MAX_SHORT_TEXT;
}

// The text and CR LF put straight into the buffer, with the bytes and the
// hand-overs of write_text and end_line, when no error is pending, the
// stream is open for writing and the text is a short one; false, and
// nothing done, otherwise.
bool write_short_line(TextStream& stream, std::string_view text);

// Refills the input side of a stream: the next 128 bytes of a block read
// ahead, or else one read request to the operating system (of up to
// INPUT_BLOCK_SIZE bytes on a file read ahead, of up to 128 on any other).
void fill_buffer(TextStream& stream);

// A refused open of the batch's or the report's file: the error number and
// the system's own code beside it (0 and 0: opened).
using OpenRefusal = host::Refusal;

// The batch from the file at `path` in place of standard input: the input
// stream, open for reading, takes the file's handle, which termination
// closes. Returns no error, or the refused open (the stream then stays on
// standard input).
OpenRefusal take_input_from(const char* path);

// The report into the file at `path` in place of standard output, created
// (or cut to length 0) and made standard output as a shell's `> FILE`
// would: the same stream on the same handle, the same hand-over in blocks,
// the same error numbers, the message after it. Returns no error, or the
// refused create (the report then stays on standard output).
OpenRefusal send_report_to(const char* path);

// The three streams, the pending error and its refusal back to their
// start-up values; the installed ending stays.
void reset_streams();

}  // namespace textnum
