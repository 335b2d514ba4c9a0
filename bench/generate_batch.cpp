// generate_batch: writes a realistic StervolR batch to standard output, the
// same bytes for the same seed on every machine: the batches of the
// benchmarks (and of the guard of the 10^6-command report's bytes,
// bench/report_1e6.sha256, which holds this program's batch for seed 1),
// and the realistic half of the differential runs.
//
//   generate_batch --seed S --commands N [--mix MIX] [--no-end]
//   generate_batch --help
//
// The batch is N commands, each a command line and the measurement lines
// its code needs, every line ended by CR LF, then the end code 12 (left out
// with --no-end: the batch then ends at the end of the input): the fifteen
// served codes (1 to 11, 13 to 16) in equal shares, each written plainly,
// with measurements as a user types them: 0.5 to 1000 with 1 to 4 decimals
// or whole, polygon sides 3 to 12. Such a batch runs to its end and exits
// with 0. That is the mix `realistic`, the default. For the cost of the
// partial tangent under the sine and cosine, two mixes of nothing but the
// polygon codes (13 to 16), their other measurements as above: `polygons`,
// sides 3 to 12, so the tangent sees few distinct angles; and
// `polygons-distinct`, the k-th command's sides k + 3, so no count repeats.
//
// The edge-case batches come from their own generator,
// tests/differential/generate_edge_batch.cpp.
//
// Exit codes: 0 written, 1 the batch could not be written, 2 a wrong
// argument.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "batch_writing.hpp"

namespace {

using namespace batch_writing;

void write_realistic_command(std::string& text, Rng& rng) {
    const std::int16_t code = draw_served_code(rng);
    const CommandShape& shape = COMMAND_SHAPES[static_cast<std::size_t>(code)];
    std::string line;
    append_unsigned(line, static_cast<std::uint64_t>(code));
    write_line(text, line);
    for (std::size_t i = 0; i < shape.measurements; ++i) {
        write_line(text, static_cast<int>(i) == shape.sides_position ? user_sides(rng) : user_measurement(rng));
    }
}

enum class Mix : std::uint8_t { Realistic, Polygons, PolygonsDistinct };

// A polygon command: its sides the count given, or a user's when none is.
void write_polygon_command(std::string& text, Rng& rng, std::uint64_t distinct_sides) {
    const std::int16_t code = draw_polygon_code(rng);
    const CommandShape& shape = COMMAND_SHAPES[static_cast<std::size_t>(code)];
    std::string line;
    append_unsigned(line, static_cast<std::uint64_t>(code));
    write_line(text, line);
    for (std::size_t i = 0; i < shape.measurements; ++i) {
        if (static_cast<int>(i) != shape.sides_position) {
            write_line(text, user_measurement(rng));
        } else if (distinct_sides != 0) {
            line.clear();
            append_unsigned(line, distinct_sides);
            write_line(text, line);
        } else {
            write_line(text, user_sides(rng));
        }
    }
}

struct Options {
    Mix mix = Mix::Realistic;
    std::uint64_t seed = 0;
    std::uint64_t commands = 0;
    bool end_line = true;
    bool help = false;
};

constexpr std::string_view USAGE =
    "usage: generate_batch --seed S --commands N [--mix realistic|polygons|polygons-distinct] [--no-end]\n"
    "       generate_batch --help\n";

constexpr std::string_view HELP =
    "Writes a realistic StervolR batch to standard output: N commands of the fifteen\n"
    "served codes in equal shares, with measurements as a user types them (0.5 to 1000,\n"
    "whole or with 1 to 4 decimals; polygon sides 3 to 12), every line ended by CR LF,\n"
    "then the end code 12. The same seed gives the same bytes on every machine.\n"
    "\n"
    "  --seed S          the seed of the draws (a whole number)\n"
    "  --commands N      how many commands\n"
    "  --mix realistic   the mix above, the default (edge-case batches: generate_edge_batch)\n"
    "  --mix polygons    polygon commands (13 to 16) alone, sides 3 to 12\n"
    "  --mix polygons-distinct\n"
    "                    polygon commands alone, the k-th with k + 3 sides: no count repeats\n"
    "  --no-end          leave out the end code: the batch ends at the end of the input\n"
    "  --help            this text\n"
    "\n"
    "Exit codes: 0 written, 1 the batch could not be written, 2 a wrong argument.\n";

bool parse_options(int argc, char** argv, Options& options) {
    bool have_seed = false;
    bool have_commands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool has_value = i + 1 < argc;
        if (argument == "--help") {
            options.help = true;
            return true;
        }
        if (argument == "--seed" && has_value) {
            if (!parse_count(argv[++i], options.seed)) return false;
            have_seed = true;
        } else if (argument == "--commands" && has_value) {
            if (!parse_count(argv[++i], options.commands)) return false;
            have_commands = true;
        } else if (argument == "--mix" && has_value) {
            const std::string_view mix = argv[++i];
            if (mix == "edge") std::fputs("generate_batch: edge batches come from generate_edge_batch\n", stderr);
            if (mix == "realistic")
                options.mix = Mix::Realistic;
            else if (mix == "polygons")
                options.mix = Mix::Polygons;
            else if (mix == "polygons-distinct")
                options.mix = Mix::PolygonsDistinct;
            else
                return false;
        } else if (argument == "--no-end") {
            options.end_line = false;
        } else {
            return false;
        }
    }
    return have_seed && have_commands;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fwrite(USAGE.data(), 1, USAGE.size(), stderr);
        return 2;
    }
    if (options.help) {
        std::fwrite(HELP.data(), 1, HELP.size(), stdout);
        return finish_output("generate_batch");
    }
    Rng rng(options.seed);
    std::string text;
    text.reserve(OUTPUT_CHUNK + 4096);
    for (std::uint64_t i = 0; i < options.commands; ++i) {
        switch (options.mix) {
            case Mix::Realistic: write_realistic_command(text, rng); break;
            case Mix::Polygons: write_polygon_command(text, rng, 0); break;
            case Mix::PolygonsDistinct: write_polygon_command(text, rng, i + 3); break;
        }
        if (text.size() >= OUTPUT_CHUNK) flush(text);
    }
    if (options.end_line) write_line(text, "12");
    flush(text);
    return finish_output("generate_batch");
}
