// The sixteen command codes: their routines and the command table, the one
// source of each command's name and measurements (the help and the
// diagnostics read it; the batch generators' shapes are tested against it).
#pragma once

#include <cstdint>
#include <string_view>

#include "textnum/line_reader.hpp"

namespace calculator {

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
