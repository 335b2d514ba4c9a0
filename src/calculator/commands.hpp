// The batch calculator: the batch run and the sixteen command codes.
#pragma once

#include <cstdint>
#include <string_view>

#include "textnum/diagnostics.hpp"
#include "textnum/line_reader.hpp"

namespace calculator {

// What the command line asks of a batch run. The defaults are the program
// without arguments: the batch on standard input, the banner, the
// diagnostics, and exit code 0 for a batch that ended.
struct BatchOptions {
    const char* file = nullptr;    // the batch's path; none for standard input
    const char* output = nullptr;  // the report's file (-o); none for standard output
    bool quiet = false;          // no banner, no diagnostics
    bool strict = false;         // exit code 1 for a batch that ended well after a diagnostic
};

// Runs the batch from start-up to its end; never returns.
[[noreturn]] void run_batch();
[[noreturn]] void run_batch(const BatchOptions& options);

// The answers to `stervolr --help` and `stervolr --version`: a fixed text on
// standard output, then the end with exit code 0, or the run-time error of a
// stream that failed. Neither reads the batch nor writes the banner.
[[noreturn]] void show_help();
[[noreturn]] void show_version();

// A command line the program cannot follow: its mistake and the pointer to
// --help on standard error, nothing on standard output, exit code 1.
[[noreturn]] void refuse_arguments(textnum::UsageMistake mistake, std::string_view argument);

using CommandRoutine = void (*)();

// Round solids.
void cylinder_surface_area();        // 3
void cone_surface_area_by_slant();   // 4
void cone_surface_area_by_height();  // 5
void sphere_surface_area();          // 6
void cylinder_volume();              // 9
void cone_volume();                  // 10
void sphere_volume();                // 11

// Flat-faced prisms.
void triangular_prism_surface_area();   // 1
void rectangular_prism_surface_area();  // 2
void triangular_prism_volume();         // 7
void rectangular_prism_volume();        // 8

// Regular-polygon pyramids and prisms.
void pyramid_surface_area();  // 13
void prism_surface_area();    // 14
void pyramid_volume();        // 15
void prism_volume();          // 16

inline constexpr textnum::CommandCode END_OF_BATCH = 12;
inline constexpr textnum::CommandCode FIRST_COMMAND = 1;
inline constexpr textnum::CommandCode LAST_COMMAND = 16;

// Indexed by code - 1; code 12 has no routine: it ends the batch.
inline constexpr CommandRoutine COMMAND_TABLE[LAST_COMMAND] = {
    triangular_prism_surface_area,   // 1
    rectangular_prism_surface_area,  // 2
    cylinder_surface_area,           // 3
    cone_surface_area_by_slant,      // 4
    cone_surface_area_by_height,     // 5
    sphere_surface_area,             // 6
    triangular_prism_volume,         // 7
    rectangular_prism_volume,        // 8
    cylinder_volume,                 // 9
    cone_volume,                     // 10
    sphere_volume,                   // 11
    nullptr,                         // 12: end of batch
    pyramid_surface_area,            // 13
    prism_surface_area,              // 14
    pyramid_volume,                  // 15
    prism_volume,                    // 16
};

// What each code is, for the help and the diagnostics: the solid and the
// quantity, and the measurements it reads, in order. Indexed by code - 1.
struct CommandDescription {
    std::string_view name;
    std::uint8_t measurement_count;
    std::string_view measurements;
};

inline constexpr CommandDescription COMMAND_DESCRIPTIONS[LAST_COMMAND] = {
    {"triangular prism, surface area", 4, "triangle base, triangle height, prism height, third side"},
    {"rectangular prism, surface area", 3, "height, width, length"},
    {"cylinder, surface area", 2, "radius, height"},
    {"cone, surface area from the slant height", 2, "radius, slant height"},
    {"cone, surface area from the height", 2, "radius, height"},
    {"sphere, surface area", 1, "radius"},
    {"triangular prism, volume", 3, "triangle base, triangle height, prism height"},
    {"rectangular prism, volume", 3, "length, width, height"},
    {"cylinder, volume", 2, "radius, height"},
    {"cone, volume", 2, "radius, height"},
    {"sphere, volume", 1, "radius"},
    {"end of batch", 0, ""},
    {"regular pyramid, surface area", 3, "base radius, sides in base, face height"},
    {"regular prism, surface area", 3, "base radius, sides in base, face height"},
    {"regular pyramid, volume", 3, "base radius, sides in base, height"},
    {"regular prism, volume", 3, "base radius, sides in base, height"},
};

}  // namespace calculator
