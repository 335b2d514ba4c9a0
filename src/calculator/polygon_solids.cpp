// Right pyramids and prisms over a regular polygon: codes 13 to 16. The
// base is given by its radius R (centre to corner) and its count of sides n,
// an ExtReal like any measurement, never rounded or checked.
// Each reads all its measurements, computes all its formulas, then writes
// its lines, so a command whose arithmetic faults writes none of them.
#include "calculator/commands.hpp"
#include "calculator/echoed_measurements.hpp"
#include "calculator/error_sites.hpp"
#include "calculator/report_lines.hpp"

namespace calculator {

using arithmetic::bits_of_each;
using arithmetic::ExtBits;
using arithmetic::staged_statements;

namespace {

// The formulas of more than one operation.

// The side length: half the central angle formed in degrees, 360 / (2n),
// then converted to radians.
constexpr auto half_central_angle = [](auto sides) {
    return (FULL_TURN_DEGREES_EXT / (sides * TWO_EXT)) * DEG_TO_RAD_EXT;
};
constexpr auto side_of_sine = [](auto sine, auto radius) { return (sine * radius) * TWO_EXT; };
constexpr auto side_length = [](auto radius, auto sides) {
    return side_of_sine(sin_ext(half_central_angle(sides)), radius);
};

// The base area, (((R x R) x n) x cos(pi / n)) x sin(pi / n), with the angle
// formed in radians. The operands are taken strictly from left to right, as
// written, so that a huge R faults at R x R before a zero n does at pi / n.
// The one angle pi / n is formed once, and its sine and cosine come from
// one reduction: the same bits and the same faults as two of each.
constexpr auto scaled_square = [](auto radius, auto sides) { return (radius * radius) * sides; };
constexpr auto times_cosine_and_sine = [](auto scaled, auto cosine, auto sine) { return (scaled * cosine) * sine; };
constexpr auto base_area = [](auto radius, auto sides) {
    const auto scaled = scaled_square(radius, sides);
    const auto angle = sin_and_cos_ext(PI_EXT / sides);
    return times_cosine_and_sine(scaled, angle.cosine, angle.sine);
};

constexpr auto pyramid_lateral_area = [](auto f, auto a, auto sides) { return ((f * a) * HALF_EXT) * sides; };
constexpr auto prism_lateral_area = [](auto f, auto a, auto sides) { return (f * a) * sides; };
constexpr auto two_bases_and_lateral = [](auto base, auto lateral) { return (base * TWO_EXT) + lateral; };
constexpr auto pyramid_volume_of_base = [](auto base, auto h) { return (base * h) / THREE_EXT; };

// Each command's statements, as one stage (staged_statements): its fault
// site named before each statement, every result given back as its bits.
// The sine and cosine are of the stage too: what they would end the
// program with is left in the flags for its test.
constexpr auto pyramid_surface_statements = [](auto radius, auto sides, auto f) {
    fault_site(ErrorSite::PyramidAreaSide);
    const auto a = side_length(radius, sides);
    fault_site(ErrorSite::PyramidAreaBase);
    const auto base = base_area(radius, sides);
    fault_site(ErrorSite::PyramidAreaLateral);
    const auto lateral = pyramid_lateral_area(f, a, sides);
    fault_site(ErrorSite::PyramidAreaSurface);
    return bits_of_each(base, lateral, base + lateral);
};
constexpr auto prism_surface_statements = [](auto radius, auto sides, auto f) {
    fault_site(ErrorSite::PrismAreaSide);
    const auto a = side_length(radius, sides);
    fault_site(ErrorSite::PrismAreaBase);
    const auto base = base_area(radius, sides);
    fault_site(ErrorSite::PrismAreaLateral);
    const auto lateral = prism_lateral_area(f, a, sides);
    fault_site(ErrorSite::PrismAreaSurface);
    return bits_of_each(base, lateral, two_bases_and_lateral(base, lateral));
};
constexpr auto pyramid_volume_statements = [](auto radius, auto sides, auto h) {
    fault_site(ErrorSite::PyramidVolumeBase);
    const auto base = base_area(radius, sides);
    fault_site(ErrorSite::PyramidVolumeVolume);
    return bits_of_each(base, pyramid_volume_of_base(base, h));
};
constexpr auto prism_volume_statements = [](auto radius, auto sides, auto h) {
    fault_site(ErrorSite::PrismVolumeBase);
    const auto base = base_area(radius, sides);
    fault_site(ErrorSite::PrismVolumeVolume);
    return bits_of_each(base, base * h);
};

void write_polygon_echo(ExtBits radius, ExtBits sides, ExtBits height, ExtBits base) {
    write_value_line_of_bits(POLYGON_BASE_RADIUS, radius);
    write_value_line_of_bits(POLYGON_SIDES, sides);
    write_value_line_of_bits(POLYGON_FACE_HEIGHT, height);
    write_value_line_of_bits(POLYGON_BASE_AREA, base);
}

}  // namespace

// The commands are inlined into the command loop, whose frame never returns:
// a block that one of their lines hands over leaves one frame fewer open
// across the write (the warning says only that a function not declared
// inline might not be).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
// Code 13. f is the height of each triangular face.
[[gnu::always_inline]] void pyramid_surface_area() {
    ExtBits radius_bits;
    ExtBits sides_bits;
    ExtBits f_bits;
    const Real radius = read_echoed_measurement(radius_bits);
    const Real sides = read_echoed_measurement(sides_bits);
    const Real f = read_echoed_measurement(f_bits);
    const auto [base, lateral, surface] = staged_statements(pyramid_surface_statements, radius, sides, f);

    write_title_line("Pyramid (SA):");
    write_polygon_echo(radius_bits, sides_bits, f_bits, base);
    write_value_line_of_bits(PLUS_LATERAL_AREA, lateral);
    write_rule_line();
    write_value_line_of_bits(POLYGON_SURFACE_AREA, surface);
    write_rule_line();
}

// Code 14. f is the height of the prism, that of each rectangular face.
[[gnu::always_inline]] void prism_surface_area() {
    ExtBits radius_bits;
    ExtBits sides_bits;
    ExtBits f_bits;
    const Real radius = read_echoed_measurement(radius_bits);
    const Real sides = read_echoed_measurement(sides_bits);
    const Real f = read_echoed_measurement(f_bits);
    const auto [base, lateral, surface] = staged_statements(prism_surface_statements, radius, sides, f);

    write_title_line("Prism (SA):");
    write_polygon_echo(radius_bits, sides_bits, f_bits, base);
    write_text_line(TIMES_TWO);
    write_value_line_of_bits(PLUS_LATERAL_AREA, lateral);
    write_rule_line();
    write_value_line_of_bits(POLYGON_SURFACE_AREA, surface);
    write_rule_line();
}

// Code 15. Its labels are 12 columns wide, the others' 15.
[[gnu::always_inline]] void pyramid_volume() {
    ExtBits radius_bits;
    ExtBits sides_bits;
    ExtBits h_bits;
    const Real radius = read_echoed_measurement(radius_bits);
    const Real sides = read_echoed_measurement(sides_bits);
    const Real h = read_echoed_measurement(h_bits);
    const auto [base, volume] = staged_statements(pyramid_volume_statements, radius, sides, h);

    write_title_line("Pyramid (Vol.):");
    write_value_line_of_bits(PYRAMID_BASE_RADIUS, radius_bits);
    write_value_line_of_bits(PYRAMID_BASE_SIDES, sides_bits);
    write_value_line_of_bits(PYRAMID_HEIGHT, h_bits);
    write_value_line_of_bits(BASE_AREA, base);
    write_value_line_of_bits(TIMES_PYRAMID_HEIGHT, h_bits);
    write_text_line(DIVIDED_BY_THREE);
    write_rule_line();
    write_value_line_of_bits(PYRAMID_VOLUME, volume);
    write_rule_line();
}

// Code 16. The prism's height is echoed under the label of the face height.
[[gnu::always_inline]] void prism_volume() {
    ExtBits radius_bits;
    ExtBits sides_bits;
    ExtBits h_bits;
    const Real radius = read_echoed_measurement(radius_bits);
    const Real sides = read_echoed_measurement(sides_bits);
    const Real h = read_echoed_measurement(h_bits);
    const auto [base, volume] = staged_statements(prism_volume_statements, radius, sides, h);

    write_title_line("Prism (Vol.):");
    write_polygon_echo(radius_bits, sides_bits, h_bits, base);
    write_value_line_of_bits(TIMES_PRISM_HEIGHT, h_bits);
    write_rule_line();
    write_value_line_of_bits(PRISM_VOLUME, volume);
    write_rule_line();
}

#pragma GCC diagnostic pop

}  // namespace calculator
