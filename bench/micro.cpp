// Micro-benchmarks of the calculator's pieces, with Google Benchmark:
// reading number tokens, writing report values, the sine and cosine of
// polygon angles, the report stream's put path, and whole commands through
// an in-process run over the recording fake host.
//
// The coprocessor runs under the calculator's own control word throughout
// (every exception masked, as the program keeps it), so the conversions find
// the word they need and switch nothing, as in the program.
//
// The fake host records every write call; the stream benchmarks start it
// afresh every RECORD_LIMIT iterations, outside the timing, so that the
// record stays small. Its cost per 128-byte hand-over is a vector entry and
// a string of 128 bytes, not a system call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "arithmetic/checked.hpp"
#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "calculator/commands.hpp"
#include "calculator/report_lines.hpp"
#include "fake_host.hpp"
#include "shell/shell.hpp"
#include "textnum/number_reader.hpp"
#include "textnum/number_writer.hpp"
#include "textnum/streams.hpp"

namespace {

using arithmetic::ExtReal;

constexpr std::int16_t NUMBER_WIDTH = 8;
constexpr std::int16_t NUMBER_DECIMALS = 4;
constexpr std::int64_t RECORD_LIMIT = 4096;

void use_calculator_control_word() {
    arithmetic::clear_arithmetic_flags();
    arithmetic::load_arithmetic_control_word(arithmetic::host_control_word(arithmetic::CW_LATER_GEN));
}

ExtReal value_of(std::string_view token) {
    const textnum::DecimalConversion c =
        textnum::decimal_to_ext(reinterpret_cast<const std::uint8_t*>(token.data()), token.size());
    return c.value;
}

// ---------------------------------------------------------------------------
// Reading number tokens.

constexpr std::string_view TOKENS[] = {"2.5", "123.4567", "1E-3", "12345678901234567890"};

void decimal_to_ext_token(benchmark::State& state) {
    const std::string_view token = TOKENS[state.range(0)];
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(token.data());
    for (auto _ : state) {
        textnum::DecimalConversion c = textnum::decimal_to_ext(bytes, token.size());
        benchmark::DoNotOptimize(c);
    }
    state.SetLabel(std::string(token));
}
BENCHMARK(decimal_to_ext_token)->DenseRange(0, 3);

// ---------------------------------------------------------------------------
// Writing report values.

struct TypicalValue {
    const char* name;
    ExtReal value;
};

// A measurement echoed, and computed figures with full significands as the
// formulas leave them: the base area pi r^2 of r = 6.884, the volume of that
// base times 629, the volume as a multiple of pi, and a small result.
const TypicalValue* typical_values() {
    static TypicalValue values[5];
    static bool made = false;
    if (!made) {
        const ExtReal r = value_of("6.884");
        const ExtReal area = arithmetic::ext_mul(arithmetic::ext_mul(calculator::PI_EXT, r), r);
        const ExtReal volume = arithmetic::ext_mul(area, value_of("629"));
        values[0] = {"echo 2.5", value_of("2.5")};
        values[1] = {"area 148.8784", area};
        values[2] = {"volume 93644.4927", volume};
        values[3] = {"pi multiple 29807.9678", arithmetic::ext_div(volume, calculator::PI_EXT)};
        values[4] = {"small 0.0123", arithmetic::ext_div(value_of("0.37"), value_of("30.1"))};
        use_calculator_control_word();
        made = true;
    }
    return values;
}

void format_number_value(benchmark::State& state) {
    const TypicalValue& v = typical_values()[state.range(0)];
    textnum::NumberText text;
    for (auto _ : state) {
        textnum::format_number(v.value, NUMBER_DECIMALS, text);
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(v.name);
}
BENCHMARK(format_number_value)->DenseRange(0, 4);

// The report stream on a file, as the program has it: hand-over at 128 bytes.
void open_report_afresh() {
    fake_host::reset();
    textnum::open_standard_streams();
}

// Runs `put` once an iteration on a freshly opened report stream.
template <typename Put>
void stream_loop(benchmark::State& state, Put put) {
    open_report_afresh();
    std::int64_t since_reset = 0;
    for (auto _ : state) {
        put();
        if (++since_reset == RECORD_LIMIT) {
            state.PauseTiming();
            open_report_afresh();
            since_reset = 0;
            state.ResumeTiming();
        }
    }
    benchmark::ClobberMemory();
}

void write_number_value(benchmark::State& state) {
    const TypicalValue& v = typical_values()[state.range(0)];
    stream_loop(state, [&v] { textnum::write_number(textnum::report_stream, v.value, NUMBER_WIDTH, NUMBER_DECIMALS); });
    state.SetLabel(v.name);
}
BENCHMARK(write_number_value)->DenseRange(0, 4);

// ---------------------------------------------------------------------------
// The stream's put path.

void write_text_label(benchmark::State& state) {
    stream_loop(state, [] { textnum::write_text(textnum::report_stream, calculator::SURFACE_AREA, 0); });
    state.SetLabel(std::string(calculator::SURFACE_AREA));
}
BENCHMARK(write_text_label);

void end_line(benchmark::State& state) {
    stream_loop(state, [] { textnum::end_line(textnum::report_stream); });
}
BENCHMARK(end_line);

// A whole value line: label, number, line end and the check, from the
// value's bits, as the commands hand them over.
void value_line(benchmark::State& state) {
    const arithmetic::ExtBits area = typical_values()[1].value.bits();
    stream_loop(state, [area] { calculator::write_value_line_of_bits(calculator::BASE_AREA, area); });
}
BENCHMARK(value_line);

// ---------------------------------------------------------------------------
// Sine and cosine of the polygon angles: pi / n of the base area, and the
// half central angle (360 / 2n) x pi / 180 of the side length.

struct Angle {
    const char* name;
    ExtReal radians;
};

const Angle* polygon_angles() {
    static Angle angles[4];
    static bool made = false;
    if (!made) {
        auto pi_over = [](std::int64_t n) {
            return arithmetic::ext_div(calculator::PI_EXT, arithmetic::ext_from_int64(n));
        };
        auto half_central = [](std::int64_t n) {
            const ExtReal degrees =
                arithmetic::ext_div(calculator::FULL_TURN_DEGREES_EXT,
                                    arithmetic::ext_mul(arithmetic::ext_from_int64(n), calculator::TWO_EXT));
            return arithmetic::ext_mul(degrees, calculator::DEG_TO_RAD_EXT);
        };
        angles[0] = {"pi/3", pi_over(3)};
        angles[1] = {"pi/6", pi_over(6)};
        angles[2] = {"pi/12", pi_over(12)};
        angles[3] = {"(360/14) deg", half_central(7)};
        use_calculator_control_word();
        made = true;
    }
    return angles;
}

void sin_ext_angle(benchmark::State& state) {
    const Angle& a = polygon_angles()[state.range(0)];
    for (auto _ : state) {
        ExtReal s = arithmetic::sin_ext(a.radians);
        benchmark::DoNotOptimize(s);
    }
    state.SetLabel(a.name);
}
BENCHMARK(sin_ext_angle)->DenseRange(0, 3);

void cos_ext_angle(benchmark::State& state) {
    const Angle& a = polygon_angles()[state.range(0)];
    for (auto _ : state) {
        ExtReal c = arithmetic::cos_ext(a.radians);
        benchmark::DoNotOptimize(c);
    }
    state.SetLabel(a.name);
}
BENCHMARK(cos_ext_angle)->DenseRange(0, 3);

// The pair of codes 13 to 16: against one sin_ext_angle and one
// cos_ext_angle of the same angle.
void sin_and_cos_ext_angle(benchmark::State& state) {
    const Angle& a = polygon_angles()[state.range(0)];
    for (auto _ : state) {
        arithmetic::SineCosine both = arithmetic::sin_and_cos_ext(a.radians);
        benchmark::DoNotOptimize(both);
    }
    state.SetLabel(a.name);
}
BENCHMARK(sin_and_cos_ext_angle)->DenseRange(0, 3);

// ---------------------------------------------------------------------------
// Whole commands: an in-process run of a batch of one command and the end,
// from start-up to the process exit. The empty batch (the end alone) is the
// cost of the run around the command: subtract it.

struct Batch {
    const char* name;
    const char* input;
};

constexpr Batch BATCHES[] = {
    {"empty batch", "12\r\n"},
    {"code 3 (cylinder SA)", "3\r\n6.884\r\n629\r\n12\r\n"},
    {"code 13 (pyramid SA)", "13\r\n13.74\r\n7\r\n52.9537\r\n12\r\n"},
    {"code 9 (cylinder Vol)", "9\r\n6.884\r\n629\r\n12\r\n"},
};

void one_command_batch(benchmark::State& state) {
    const Batch& b = BATCHES[state.range(0)];
    int exit_code = 0;
    for (auto _ : state) {
        fake_host::reset();
        fake_host::set_device(fake_host::CONSOLE_HANDLE, true);
        fake_host::set_input(b.input);
        exit_code = fake_host::run(shell::run_batch);
        benchmark::DoNotOptimize(exit_code);
    }
    use_calculator_control_word();
    if (exit_code != 0) state.SkipWithError("the batch did not end with exit code 0");
    state.SetLabel(b.name);
}
BENCHMARK(one_command_batch)->DenseRange(0, 3);

// The same commands 64 times in one batch: the run around them spread
// thin. Items are commands.
constexpr int REPEATED_COMMANDS = 64;

const std::string& repeated_batch(std::size_t index) {
    static std::string batches[std::size(BATCHES)];
    std::string& b = batches[index];
    if (b.empty()) {
        const std::string_view one = BATCHES[index].input;
        const std::string_view command = one.substr(0, one.size() - std::string_view("12\r\n").size());
        for (int i = 0; i < REPEATED_COMMANDS; ++i) b += command;
        b += "12\r\n";
    }
    return b;
}

void repeated_command_batch(benchmark::State& state) {
    const std::size_t index = static_cast<std::size_t>(state.range(0));
    const std::string& input = repeated_batch(index);
    int exit_code = 0;
    for (auto _ : state) {
        fake_host::reset();
        fake_host::set_device(fake_host::CONSOLE_HANDLE, true);
        fake_host::set_input(input);
        exit_code = fake_host::run(shell::run_batch);
        benchmark::DoNotOptimize(exit_code);
    }
    use_calculator_control_word();
    if (exit_code != 0) state.SkipWithError("the batch did not end with exit code 0");
    state.SetItemsProcessed(state.iterations() * REPEATED_COMMANDS);
    state.SetLabel(std::string(BATCHES[index].name) + " x 64");
}
BENCHMARK(repeated_command_batch)->DenseRange(1, 3);

}  // namespace

int main(int argc, char** argv) {
    use_calculator_control_word();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
