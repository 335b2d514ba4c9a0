#include "textnum/streams.hpp"

#include <cstring>

#include "host/error_numbers.hpp"
#include "textnum/run_time_errors.hpp"

namespace textnum {

namespace detail {
std::uint16_t pending_error_number = 0;
}

TextStream input_stream{};
TextStream report_stream{};
TextStream console_stream{};
std::uint8_t input_block[INPUT_BLOCK_SIZE];

namespace {

InterruptEnding interrupt_ending = nullptr;
StreamRefusal refusal{};

constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t BLANK = 0x20;

// Resets the counters only; the old bytes stay. With fill_count equal to delivered, the next
// fill_buffer goes to the host.
void empty_buffer(TextStream& stream) {
    stream.position = 0;
    stream.fill_count = 0;
    stream.delivered = 0;
}

// Opening an open stream closes it first; a stream without a name assigned
// cannot be opened at all.
bool prepare_open(TextStream& stream) {
    if (!stream.name_assigned) {
        record_failure(ERROR_NAME_NOT_ASSIGNED);
        return false;
    }
    // Closing first hands over buffered output and releases the old handle before the open
    // overwrites it. A failure here is recorded but does not stop the open.
    if (stream.mode != StreamMode::Closed) close_stream(stream);
    return true;
}

// What put_byte does byte by byte, a block at a time: the buffer is handed
// over exactly when it fills, and the rest goes on into the emptied buffer.
template <typename Fill>
void put_run(TextStream& stream, std::size_t count, Fill fill) {
    // From position 120, a run of 20 puts 8 bytes, hands over 128, then puts 12 at the start.
    // hand_over sets position to 0 even when the write fails, so room is at least 1 on each pass
    // and the loop ends.
    while (count > 0) {
        const std::size_t room = TEXT_BUFFER_SIZE - stream.position;
        const std::size_t part = count < room ? count : room;
        fill(stream.buffer + stream.position, part);
        stream.position = static_cast<std::uint32_t>(stream.position + part);
        count -= part;
        if (stream.position == TEXT_BUFFER_SIZE) hand_over(stream);
    }
}

void put_blanks(TextStream& stream, std::int32_t count) {
    // A negative count would become a huge size_t in the cast below.
    if (count <= 0) return;
    put_run(stream, static_cast<std::size_t>(count),
            [](std::uint8_t* to, std::size_t part) { std::memset(to, BLANK, part); });
}

void put_text(TextStream& stream, std::string_view text) {
    const char* from = text.data();
    // Captured by reference because a run that crosses a full buffer calls this more than once,
    // and each call must go on where the last stopped.
    put_run(stream, text.size(), [&from](std::uint8_t* to, std::size_t part) {
        std::memcpy(to, from, part);
        from += part;
    });
}

// The system refused a call of the stream with `number`, and said why in
// its own code (0 where the refusal is the program's own reading of the
// answer, a disk that took too little). The code is kept only with the
// failure that becomes pending: the one the next check reports.
void record_refusal(const TextStream& stream, StreamCall call, std::uint16_t number, int system_error) {
    if (pending_error() == 0) refusal = StreamRefusal{&stream, call, system_error};
    record_failure(number);
}

}  // namespace

const StreamRefusal& pending_refusal() { return refusal; }

void record_failure(std::uint16_t number) {
    if (detail::pending_error_number == 0) detail::pending_error_number = number;
}

void set_interrupt_ending(InterruptEnding ending) { interrupt_ending = ending; }

bool end_for_interrupt() { return interrupt_ending != nullptr && interrupt_ending(); }

void open_standard_streams() {
    assign_name(input_stream, "");
    open_for_reading(input_stream);
    assign_name(report_stream, "");
    open_for_writing(report_stream);
}

void assign_name(TextStream& stream, std::string_view name) {
    const std::size_t length = name.size() < MAX_STREAM_NAME ? name.size() : MAX_STREAM_NAME;
    for (std::size_t i = 0; i < length; ++i) stream.name[i] = name[i];
    stream.name_length = static_cast<std::uint8_t>(length);
    stream.name_assigned = true;
    // Marks the stream closed without handing over its buffer or closing its handle, so an open
    // stream has to be closed before it is renamed.
    stream.mode = StreamMode::Closed;
    empty_buffer(stream);
}

void open_for_reading(TextStream& stream) {
    if (!prepare_open(stream)) return;
    // A named stream for reading is never opened: no such file for it.
    if (stream.name_length != 0) {
        record_failure(host::FILE_NOT_FOUND);
        return;
    }
    stream.handle = host::STANDARD_INPUT;
    stream.reads_ahead = host::can_give_back(stream.handle);
    stream.mode = StreamMode::Reading;
    empty_buffer(stream);
}

void open_for_writing(TextStream& stream) {
    if (!prepare_open(stream)) return;
    if (stream.name_length != 0) {
        const host::Opened opened = host::create(stream.name, stream.name_length);
        if (opened.error != 0) {
            record_refusal(stream, StreamCall::Open, opened.error, opened.system_error);
            return;
        }
        stream.handle = opened.handle;
    } else {
        stream.handle = host::STANDARD_OUTPUT;
    }
    stream.is_device = host::is_device(stream.handle);
    stream.mode = StreamMode::Writing;
    empty_buffer(stream);
}

void close_stream(TextStream& stream) {
    switch (stream.mode) {
        case StreamMode::Closed: record_failure(ERROR_STREAM_NOT_OPEN); return;
        case StreamMode::Writing: hand_over(stream); break;
        case StreamMode::Reading:
            if (stream.reads_ahead && stream.delivered > stream.fill_count) {
                host::give_back(stream.handle, stream.delivered - stream.fill_count);
            }
            break;
    }
    if (stream.handle >= host::LOWEST_OWN_HANDLE) {
        const host::Refusal closed = host::close(stream.handle);
        if (closed.error != 0) record_refusal(stream, StreamCall::Close, closed.error, closed.system_error);
    }
    stream.mode = StreamMode::Closed;
}

bool ready_for_writing(TextStream& stream) {
    if (pending_error() != 0) return false;
    if (stream.mode != StreamMode::Writing) {
        record_failure(ERROR_NOT_OPEN_FOR_WRITING);
        return false;
    }
    return true;
}

bool ready_for_reading(TextStream& stream) {
    if (pending_error() != 0) return false;
    if (stream.mode != StreamMode::Reading) {
        record_failure(ERROR_NOT_OPEN_FOR_READING);
        return false;
    }
    return true;
}

// Makes no check of its own: callers test ready_for_writing first, and position must be below
// TEXT_BUFFER_SIZE on entry.
void put_byte(TextStream& stream, std::uint8_t byte) {
    stream.buffer[stream.position++] = byte;
    if (stream.position == TEXT_BUFFER_SIZE) hand_over(stream);
}

namespace {

// A block that an interrupt cut short after `done` of its `count` bytes.
// Termination, which the interrupt starts, may hand the rest of the block
// over after all: its own last hand-over is never cut short. Interrupted
// again, or not let through, the block ends there (the answer says
// interrupted); else the answer counts the whole block's bytes. Out of the
// hand-over's own frame, which holds the common write.
[[gnu::cold, gnu::noinline]] host::Transfer hand_over_rest(TextStream& stream, std::size_t done, std::size_t count) {
    if (!end_for_interrupt()) return host::Transfer{done, 0, true};
    host::Transfer written = host::write(stream.handle, stream.buffer + done, count - done);
    written.count += done;
    return written;
}

}  // namespace

namespace {

// The hand-over itself, in the frame of whoever hands the block over: the
// line writers' blocks reach the system call with no frame of their own
// between, one mispredicted return fewer after it.
[[gnu::always_inline]] inline void hand_over_in_place(TextStream& stream) {
    // The bytes leave the buffer whatever the outcome of the write.
    const std::size_t count = stream.position;
    stream.position = 0;
    if (count == 0) return;
    host::Transfer written = host::write(stream.handle, stream.buffer, count);
    if (written.interrupted) {
        written = hand_over_rest(stream, written.count, count);
        if (written.interrupted) return;
    }
    if (written.error != 0) {
        record_refusal(stream, StreamCall::Write, written.error, written.system_error);
    } else if (!stream.is_device && written.count < count) {
        record_refusal(stream, StreamCall::Write, host::DISK_FULL, 0);  // a device that takes fewer bytes is no error
    }
}

}  // namespace

void hand_over(TextStream& stream) { hand_over_in_place(stream); }

void write_text(TextStream& stream, std::string_view text, std::int16_t width) {
    if (!ready_for_writing(stream)) return;
    // Width 8 with 5 characters gives 3 blanks; a text longer than the width gives a negative
    // count, which adds none.
    put_blanks(stream, static_cast<std::int32_t>(width) - static_cast<std::int32_t>(text.size()));
    put_text(stream, text);
}

void write_char(TextStream& stream, std::uint8_t byte, std::int16_t width) {
    if (!ready_for_writing(stream)) return;
    put_blanks(stream, static_cast<std::int32_t>(width) - 1);
    put_byte(stream, byte);
}

void end_line(TextStream& stream) {
    if (!ready_for_writing(stream)) return;
    put_byte(stream, CR);
    put_byte(stream, LF);
    // The error is tested again because either put_byte may have handed over and failed. If LF
    // just filled the buffer, position is 0 and this call writes nothing.
    if (stream.is_device && pending_error() == 0) hand_over(stream);
}

static_assert(MAX_LINE_IN_PLACE <= LINE_IN_PLACE_ROOM);

namespace {

// The end of the piece that crossed the end of the block; the last one
// does. Every index a constant, as in line_end.
[[gnu::always_inline]] inline std::size_t first_end_past_the_block(const LinePieces& pieces) {
    if (pieces.count > 1 && pieces.ends[0] >= TEXT_BUFFER_SIZE) return pieces.ends[0];
    if (pieces.count > 2 && pieces.ends[1] >= TEXT_BUFFER_SIZE) return pieces.ends[1];
    if (pieces.count > 3 && pieces.ends[2] >= TEXT_BUFFER_SIZE) return pieces.ends[2];
    return line_end(pieces);
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] void end_line_across_the_block(TextStream& stream, const LinePieces& pieces) {
    stream.position = static_cast<std::uint32_t>(TEXT_BUFFER_SIZE);
    hand_over_in_place(stream);
    std::size_t end = line_end(pieces);
    if (pending_error() != 0) end = first_end_past_the_block(pieces);
    // One copy of fixed length: the bytes past the line's end are never read.
    __builtin_memcpy(stream.buffer, stream.buffer + TEXT_BUFFER_SIZE, MAX_LINE_IN_PLACE);
    stream.position = static_cast<std::uint32_t>(end - TEXT_BUFFER_SIZE);
    if (stream.is_device && pending_error() == 0) hand_over(stream);
}

[[gnu::always_inline]] void end_line_with_hand_over(TextStream& stream, const LinePieces& pieces) {
    const std::size_t end = line_end(pieces);
    if (end >= TEXT_BUFFER_SIZE) {
        end_line_across_the_block(stream, pieces);
        return;
    }
    stream.position = static_cast<std::uint32_t>(end);
    hand_over(stream);  // a device's, at the end of every line
}
#pragma GCC diagnostic pop

// Inlined into the report's line writers, as write_number_line is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] bool write_short_line(TextStream& stream, std::string_view text) {
    const std::size_t n = text.size();
    if (!takes_line_in_place(stream, n)) return false;
    static_assert(MAX_SHORT_TEXT + 2 <= MAX_LINE_IN_PLACE);
    const std::size_t start = stream.position;
    std::uint8_t* to = stream.buffer + start;
    copy_short_text(to, text);
    to[n] = CR;
    to[n + 1] = LF;
    end_line_in_place(stream, LinePieces{2, {start + n, start + n + 2}});
    return true;
}
#pragma GCC diagnostic pop

void fill_buffer(TextStream& stream) {
    if (stream.fill_count < stream.delivered) {
        const std::uint32_t rest = stream.delivered - stream.fill_count;
        stream.fill_count += rest < TEXT_BUFFER_SIZE ? rest : static_cast<std::uint32_t>(TEXT_BUFFER_SIZE);
        return;
    }
    empty_buffer(stream);
    const std::size_t asked = stream.reads_ahead ? INPUT_BLOCK_SIZE : TEXT_BUFFER_SIZE;
    const host::Transfer got = host::read(stream.handle, input_block, asked);
    if (got.interrupted) {
        (void)end_for_interrupt();
        return;
    }
    if (got.error != 0) {
        record_refusal(stream, StreamCall::Read, got.error, got.system_error);
        return;
    }
    stream.delivered = static_cast<std::uint32_t>(got.count);
    stream.fill_count = got.count < TEXT_BUFFER_SIZE ? stream.delivered : static_cast<std::uint32_t>(TEXT_BUFFER_SIZE);
}

OpenRefusal take_input_from(const char* path) {
    const host::Opened opened = host::open_existing(path);
    if (opened.error != 0) return host::Refusal{opened.error, opened.system_error};
    input_stream.handle = opened.handle;
    input_stream.reads_ahead = host::can_give_back(opened.handle);
    empty_buffer(input_stream);
    return host::Refusal{0};
}

OpenRefusal send_report_to(const char* path) {
    const host::Refusal refused = host::redirect_output(path);
    if (refused.error != 0) return refused;
    report_stream.is_device = host::is_device(report_stream.handle);
    empty_buffer(report_stream);
    return host::Refusal{0};
}

// Closes no handle and hands nothing over; bytes still buffered are dropped.
void reset_streams() {
    detail::pending_error_number = 0;
    refusal = StreamRefusal{};
    input_stream = TextStream{};
    report_stream = TextStream{};
    console_stream = TextStream{};
}

}  // namespace textnum
