// Right pyramids and prisms over a regular polygon: codes 13 to 16. The
// base is given by its radius R (centre to corner) and its count of sides n,
// an ExtReal like any measurement, never rounded or checked.
// Each reads all its measurements, computes all its formulas, then writes
// its lines, so a command whose arithmetic faults writes none of them.
#include "calculator/commands.hpp"
#include "calculator/error_sites.hpp"
#include "calculator/report_lines.hpp"

namespace calculator {

namespace {

// The formulas of more than one operation: each is one stage, evaluated with
// one fault test at its end (arithmetic/checked.hpp, staged).

// The side length: half the central angle formed in degrees, 360 / (2n),
// then converted to radians.
// The sine stands between two stages: it tests its own reduction.
constexpr auto half_central_angle = [](auto sides) {
    return (FULL_TURN_DEGREES_EXT / (sides * TWO_EXT)) * DEG_TO_RAD_EXT;
};
constexpr auto side_of_sine = [](auto sine, auto radius) { return (sine * radius) * TWO_EXT; };

Real side_length(Real radius, Real sides) {
    return staged(side_of_sine, sin_ext(staged(half_central_angle, sides)), radius);
}

// The base area, (((R x R) x n) x cos(pi / n)) x sin(pi / n), with the angle
// formed in radians. The operands are taken strictly from left to right, as
// written, so that a huge R faults at R x R before a zero n does at pi / n.
// The one angle pi / n is formed once, and its sine and cosine come from
// one reduction: the same bits and the same faults as two of each.
constexpr auto scaled_square = [](auto radius, auto sides) { return (radius * radius) * sides; };
constexpr auto times_cosine_and_sine = [](auto scaled, auto cosine, auto sine) { return (scaled * cosine) * sine; };

Real base_area(Real radius, Real sides) {
    const Real scaled = staged(scaled_square, radius, sides);
    const arithmetic::RealSineCosine angle = sin_and_cos_ext(PI_EXT / sides);
    return staged(times_cosine_and_sine, scaled, angle.cosine, angle.sine);
}

constexpr auto pyramid_lateral_area = [](auto f, auto a, auto sides) { return ((f * a) * HALF_EXT) * sides; };
constexpr auto prism_lateral_area = [](auto f, auto a, auto sides) { return (f * a) * sides; };
constexpr auto two_bases_and_lateral = [](auto base, auto lateral) { return (base * TWO_EXT) + lateral; };
constexpr auto pyramid_volume_of_base = [](auto base, auto h) { return (base * h) / THREE_EXT; };

void write_polygon_echo(Real radius, Real sides, Real height, Real base) {
    write_value_line(POLYGON_BASE_RADIUS, radius);
    write_value_line(POLYGON_SIDES, sides);
    write_value_line(POLYGON_FACE_HEIGHT, height);
    write_value_line(POLYGON_BASE_AREA, base);
}

}  // namespace

// Code 13. f is the height of each triangular face.
void pyramid_surface_area() {
    const Real radius = read_measurement();
    const Real sides = read_measurement();
    const Real f = read_measurement();

    fault_site(ErrorSite::PyramidAreaSide);
    const Real a = side_length(radius, sides);
    fault_site(ErrorSite::PyramidAreaBase);
    const Real base = base_area(radius, sides);
    fault_site(ErrorSite::PyramidAreaLateral);
    const Real lateral = staged(pyramid_lateral_area, f, a, sides);
    fault_site(ErrorSite::PyramidAreaSurface);
    const Real surface = base + lateral;

    write_title_line("Pyramid (SA):");
    write_polygon_echo(radius, sides, f, base);
    write_value_line(PLUS_LATERAL_AREA, lateral);
    write_rule_line();
    write_value_line(POLYGON_SURFACE_AREA, surface);
    write_rule_line();
}

// Code 14. f is the height of the prism, that of each rectangular face.
void prism_surface_area() {
    const Real radius = read_measurement();
    const Real sides = read_measurement();
    const Real f = read_measurement();

    fault_site(ErrorSite::PrismAreaSide);
    const Real a = side_length(radius, sides);
    fault_site(ErrorSite::PrismAreaBase);
    const Real base = base_area(radius, sides);
    fault_site(ErrorSite::PrismAreaLateral);
    const Real lateral = staged(prism_lateral_area, f, a, sides);
    fault_site(ErrorSite::PrismAreaSurface);
    const Real surface = staged(two_bases_and_lateral, base, lateral);

    write_title_line("Prism (SA):");
    write_polygon_echo(radius, sides, f, base);
    write_text_line(TIMES_TWO);
    write_value_line(PLUS_LATERAL_AREA, lateral);
    write_rule_line();
    write_value_line(POLYGON_SURFACE_AREA, surface);
    write_rule_line();
}

// Code 15. Its labels are 12 columns wide, the others' 15.
void pyramid_volume() {
    const Real radius = read_measurement();
    const Real sides = read_measurement();
    const Real h = read_measurement();

    fault_site(ErrorSite::PyramidVolumeBase);
    const Real base = base_area(radius, sides);
    fault_site(ErrorSite::PyramidVolumeVolume);
    const Real volume = staged(pyramid_volume_of_base, base, h);

    write_title_line("Pyramid (Vol.):");
    write_value_line(PYRAMID_BASE_RADIUS, radius);
    write_value_line(PYRAMID_BASE_SIDES, sides);
    write_value_line(PYRAMID_HEIGHT, h);
    write_value_line(BASE_AREA, base);
    write_value_line(TIMES_PYRAMID_HEIGHT, h);
    write_text_line(DIVIDED_BY_THREE);
    write_rule_line();
    write_value_line(PYRAMID_VOLUME, volume);
    write_rule_line();
}

// Code 16. The prism's height is echoed under the label of the face height.
void prism_volume() {
    const Real radius = read_measurement();
    const Real sides = read_measurement();
    const Real h = read_measurement();

    fault_site(ErrorSite::PrismVolumeBase);
    const Real base = base_area(radius, sides);
    fault_site(ErrorSite::PrismVolumeVolume);
    const Real volume = base * h;

    write_title_line("Prism (Vol.):");
    write_polygon_echo(radius, sides, h, base);
    write_value_line(TIMES_PRISM_HEIGHT, h);
    write_rule_line();
    write_value_line(PRISM_VOLUME, volume);
    write_rule_line();
}

}  // namespace calculator
