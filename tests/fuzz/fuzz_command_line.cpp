// Line reading and command-code conversion, fuzzed.
//
// Input: byte 0 is the line limit (0 stands for 255, the limit the batch
// uses), byte 1 chooses how many bytes each read call of standard input
// delivers, the rest is standard input. The input is read as the batch
// reads command lines, read_line_text then skip_rest_of_line, until the end
// of the input; every step is compared with a model of the byte access kept
// here (which bytes each operation consumes, when a read request is made),
// and every line text, and the rest of the input taken as one text, is
// converted by text_to_integer and by a conversion written here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fake_host.hpp"
#include "fuzz_support.hpp"
#include "textnum/line_reader.hpp"
#include "textnum/streams.hpp"
#include "textnum/termination.hpp"

namespace {

using fuzz_support::require;

constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t END_MARK = 0x1A;
constexpr std::size_t BLOCK = 128;
constexpr std::size_t CHUNKS[] = {128, 1, 2, 3, 5, 64, 127, 100};

// The input read state as the reading rules describe it: a 128-byte block
// is requested whenever the buffer is used up, and a request at the end of
// the data delivers nothing and is not remembered.
struct ModelInput {
    std::string_view data;
    std::size_t chunk;
    std::size_t delivered = 0;  // bytes the host has handed out
    std::size_t fill = 0;       // of the current block
    std::size_t position = 0;   // within the current block
    int reads = 0;

    std::size_t consumed() const { return delivered - (fill - position); }

    std::uint8_t peek() {
        if (position < fill) return static_cast<std::uint8_t>(data[consumed()]);
        ++reads;
        std::size_t count = data.size() - delivered;
        if (count > chunk) count = chunk;
        if (count > BLOCK) count = BLOCK;
        delivered += count;
        fill = count;
        position = 0;
        return position < fill ? static_cast<std::uint8_t>(data[consumed()]) : END_MARK;
    }
    void consume() { ++position; }
};

std::string model_read_line(ModelInput& in, std::size_t limit) {
    std::string text;
    for (;;) {
        const std::uint8_t byte = in.peek();
        if (byte == CR || byte == END_MARK) return text;
        in.consume();
        text.push_back(static_cast<char>(byte));
        if (text.size() == limit) return text;
    }
}

void model_skip_rest_of_line(ModelInput& in) {
    for (;;) {
        const std::uint8_t byte = in.peek();
        if (byte == END_MARK) return;
        in.consume();
        if (byte == CR) break;
    }
    if (in.peek() == LF) in.consume();
}

// ---------------------------------------------------------------------------
// The command-code conversion, written from its grammar: blanks, then the
// digits of fuzz_support::model_scan_integer, and nothing after them.

using fuzz_support::model_scan_integer;
using fuzz_support::ModelScan;

struct ModelConversion {
    std::int16_t value;
    std::uint16_t error_position;
};

ModelConversion model_text_to_integer(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    const ModelScan scan = model_scan_integer(t, i);
    if (!scan.ok) return {0, static_cast<std::uint16_t>(scan.position + 1)};
    if (scan.position != t.size()) return {0, static_cast<std::uint16_t>(scan.position + 1)};
    return {static_cast<std::int16_t>(static_cast<std::uint16_t>(scan.value & 0xFFFFu)), 0};
}

// Blanks, an optional sign and decimal digits only: the text a C library
// converts too. Its value, reduced modulo 65536, when it is at most
// 2147483647 in magnitude.
void check_plain_decimal(std::string_view t, const textnum::IntegerConversion& got) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    std::size_t j = i;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (j == t.size()) return;
    for (std::size_t k = j; k < t.size(); ++k) {
        if (t[k] < '0' || t[k] > '9') return;
    }
    std::size_t first_significant = j;
    while (first_significant + 1 < t.size() && t[first_significant] == '0') ++first_significant;
    if (t.size() - first_significant > 10) {  // beyond 2147483647 in any case
        require(got.error_position != 0, "a plain decimal beyond 2^31 - 1 converted", t);
        return;
    }
    const std::string digits(t.substr(i));
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    const long long magnitude = value < 0 ? -value : value;
    if (magnitude > 2147483647LL) {
        require(got.error_position != 0, "a plain decimal beyond 2^31 - 1 converted", t);
        return;
    }
    require(got.error_position == 0, "a plain decimal did not convert", t);
    const auto reduced =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long long>(value) & 0xFFFFu));
    require(got.value == reduced, "a plain decimal converted to another code", t);
}

void check_conversion(std::string_view t) {
    textnum::LineText text{};
    text.length = static_cast<std::uint8_t>(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) text.bytes[i] = static_cast<std::uint8_t>(t[i]);
    const textnum::IntegerConversion got = textnum::text_to_integer(text);
    const ModelConversion expected = model_text_to_integer(t);
    require(got.error_position == expected.error_position, "text_to_integer error position", t);
    require(got.value == expected.value, "text_to_integer value", t);
    require(got.error_position <= t.size() + 1, "error position past the text's end", t);
    check_plain_decimal(t, got);

    // The digit scan on its own, as exponents use it, from the first byte.
    std::size_t position = 0;
    std::int32_t value = 0;
    const bool ok = textnum::scan_integer(text.bytes, text.length, &position, &value);
    const ModelScan scan = model_scan_integer(t, 0);
    require(ok == scan.ok, "scan_integer success", t);
    require(position == scan.position, "scan_integer position", t);
    if (ok) require(static_cast<std::uint32_t>(value) == scan.value, "scan_integer value", t);
}

std::size_t consumed_by_program(std::size_t input_size, std::size_t chunk) {
    const textnum::TextStream& in = textnum::input_stream;
    std::size_t delivered = static_cast<std::size_t>(fake_host::read_calls()) * (chunk < BLOCK ? chunk : BLOCK);
    if (delivered > input_size) delivered = input_size;
    require(in.position <= in.fill_count && in.fill_count <= BLOCK, "input buffer counts out of range");
    return delivered - (in.fill_count - in.position);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t limit = data[0] == 0 ? textnum::MAX_LINE_TEXT : data[0];
    const std::size_t chunk = CHUNKS[data[1] % (sizeof CHUNKS / sizeof CHUNKS[0])];
    const std::string_view input = fuzz_support::as_text(data + 2, size - 2);

    // The rest of the input as one text, whatever bytes it holds.
    check_conversion(input.substr(0, textnum::MAX_LINE_TEXT));

    fake_host::reset();
    fake_host::set_input(input, chunk);
    textnum::open_standard_streams();

    const std::size_t first_end_mark = input.find(static_cast<char>(END_MARK));
    const std::size_t readable = first_end_mark == std::string_view::npos ? input.size() : first_end_mark;

    ModelInput model{input, chunk};
    // Every line but the last consumes at least one byte; the last is read
    // at the end of the input, consumes nothing and yields the empty text.
    for (std::size_t lines = 0; lines <= input.size() + 1; ++lines) {
        textnum::LineText text;
        textnum::read_line_text(text, static_cast<std::uint8_t>(limit));
        const std::string expected = model_read_line(model, limit);
        const std::string_view got(reinterpret_cast<const char*>(text.bytes), text.length);
        require(text.length <= limit, "line text longer than the limit", got);
        require(got == expected, "line text differs from the reading rules", got);
        require(got.find(static_cast<char>(CR)) == std::string_view::npos &&
                    got.find(static_cast<char>(END_MARK)) == std::string_view::npos,
                "CR or 1Ah inside a line text", got);
        require(fake_host::read_calls() == model.reads, "read requests differ after read_line_text", got);
        require(consumed_by_program(input.size(), chunk) == model.consumed(), "bytes consumed after read_line_text",
                got);

        textnum::skip_rest_of_line();
        model_skip_rest_of_line(model);
        require(fake_host::read_calls() == model.reads, "read requests differ after skip_rest_of_line", got);
        const std::size_t consumed = consumed_by_program(input.size(), chunk);
        require(consumed == model.consumed(), "bytes consumed after skip_rest_of_line", got);
        require(consumed <= readable, "read past the end mark or the end of the input", got);
        require(textnum::pending_error() == 0, "an error pending without a failing read", got);

        check_conversion(got);

        if (got.empty() && consumed == readable) break;
    }
    require(consumed_by_program(input.size(), chunk) == readable, "the input was not read to its end mark");
    return 0;
}
