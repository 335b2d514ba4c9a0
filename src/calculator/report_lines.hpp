// The pieces every command is built from: reading a measurement, the five
// line forms, the fixed texts and the constants of the formulas.
#pragma once

#include <string_view>

#include "arithmetic/checked.hpp"

namespace calculator {

using arithmetic::ExtReal;
using arithmetic::Real;
using arithmetic::staged;

// Nearest ExtReal to pi: significand C90FDAA22168C235h, exponent 1.
inline constexpr ExtReal PI_EXT = ExtReal::from_bits(0x4000, 0xC90FDAA22168C235);
// Nearest ExtReal to 4/3: significand AAAAAAAAAAAAAAABh, exponent 0.
inline constexpr ExtReal FOUR_THIRDS_EXT = ExtReal::from_bits(0x3FFF, 0xAAAAAAAAAAAAAAAB);
// Nearest ExtReal to pi/180: significand 8EFA351294E9C8AEh, exponent -6.
inline constexpr ExtReal DEG_TO_RAD_EXT = ExtReal::from_bits(0x3FF9, 0x8EFA351294E9C8AE);

// The exact numbers the formulas hold.
inline constexpr ExtReal HALF_EXT = ExtReal::from_bits(0x3FFE, 0x8000000000000000);               // 0.5
inline constexpr ExtReal TWO_EXT = ExtReal::from_bits(0x4000, 0x8000000000000000);                // 2
inline constexpr ExtReal THREE_EXT = ExtReal::from_bits(0x4000, 0xC000000000000000);              // 3
inline constexpr ExtReal FOUR_EXT = ExtReal::from_bits(0x4001, 0x8000000000000000);               // 4
inline constexpr ExtReal FULL_TURN_DEGREES_EXT = ExtReal::from_bits(0x4007, 0xB400000000000000);  // 360

// pi and the division sign in code page 437.
inline constexpr char PI_SIGN = '\xE3';
inline constexpr char DIVISION_SIGN = '\xF6';

inline constexpr std::string_view REPORT_RULE = "------------------------";
inline constexpr std::string_view IN_TERMS_OF_PI = "In terms of \xE3:";

// Labels, with the blanks that line up the ">" signs of one report.
inline constexpr std::string_view TRIANGLE_BASE = "  Triangle Base>";
inline constexpr std::string_view TRIANGLE_HEIGHT = "  Triangle Height>";
inline constexpr std::string_view THIRD_SIDE = "  Third Side of Triangle>";
inline constexpr std::string_view HEIGHT_OF_PRISM = "  Height of Prism>";
inline constexpr std::string_view PRISM_HEIGHT = "  Prism Height>";
inline constexpr std::string_view BASE_AREA = "  Base area>";
inline constexpr std::string_view LATERAL_AREA = "  Lateral area>";
inline constexpr std::string_view SURFACE_AREA = "  Surface area>";
inline constexpr std::string_view HEIGHT = "  Height>";
inline constexpr std::string_view WIDTH = "  Width>";
inline constexpr std::string_view LENGTH = "  Length>";
inline constexpr std::string_view RADIUS = "  Radius>";
inline constexpr std::string_view VOLUME = "  Volume>";
inline constexpr std::string_view PI_R_CUBED = "  \xE3r^3>";
inline constexpr std::string_view POLYGON_BASE_RADIUS = "   Base radius>";
inline constexpr std::string_view POLYGON_SIDES = " Sides in base>";
inline constexpr std::string_view POLYGON_FACE_HEIGHT = "   Face height>";
inline constexpr std::string_view POLYGON_BASE_AREA = "     Base area>";
inline constexpr std::string_view PLUS_LATERAL_AREA = "+ Lateral Area>";
inline constexpr std::string_view POLYGON_SURFACE_AREA = "  Surface Area>";
inline constexpr std::string_view PYRAMID_BASE_RADIUS = "Base radius>";
inline constexpr std::string_view PYRAMID_BASE_SIDES = " Base sides>";
inline constexpr std::string_view PYRAMID_HEIGHT = "     Height>";
inline constexpr std::string_view PYRAMID_VOLUME = "     Volume>";
inline constexpr std::string_view PRISM_VOLUME = "        Volume>";
inline constexpr std::string_view TIMES_PYRAMID_HEIGHT = "x    Height>";
inline constexpr std::string_view TIMES_PRISM_HEIGHT = "x       Height>";
inline constexpr std::string_view TIMES_TWO = "x             2";
inline constexpr std::string_view DIVIDED_BY_THREE = "\xF6          3";

// read_number, then the rest of its line; no check: a malformed number stays
// pending until the command's first line.
Real read_measurement();

void write_title_line(std::string_view text);
// The label, then the value in 8 columns with 4 decimals. The value goes
// over as its bits, taken where it is computed (number_writer.hpp).
void write_value_line_of_bits(std::string_view label, arithmetic::ExtBits value);
// The label, then value / PI_EXT in 8 columns with 4 decimals, then pi,
// from the quotient's bits: the quotient is computed where the value is, as
// the last statement of its command's stage.
void write_pi_line_of_bits(std::string_view label, arithmetic::ExtBits quotient);
void write_rule_line();
void write_text_line(std::string_view text);

}  // namespace calculator
