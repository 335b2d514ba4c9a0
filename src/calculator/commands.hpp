// The batch calculator: the batch run and the sixteen command codes.
#pragma once

#include "textnum/line_reader.hpp"

namespace calculator {

// Runs the batch from start-up to its end; never returns.
[[noreturn]] void run_batch();

// The answers to `stervolr --help` and `stervolr --version`: a fixed text on
// standard output, then the end with exit code 0, or the run-time error of a
// stream that failed. Neither reads the batch nor writes the banner.
[[noreturn]] void show_help();
[[noreturn]] void show_version();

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

}  // namespace calculator
