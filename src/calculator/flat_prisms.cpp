// The prisms over a triangle or a rectangle: codes 1, 2, 7 and 8.
// Each reads all its measurements, computes all its formulas, then writes
// its lines, so a command whose arithmetic faults writes none of them.
#include "calculator/commands.hpp"
#include "calculator/error_sites.hpp"
#include "calculator/report_lines.hpp"

namespace calculator {

namespace {

// The formulas of more than one operation: each is one stage, evaluated with
// one fault test at its end (arithmetic/checked.hpp, staged).
constexpr auto triangle_area = [](auto b, auto t) { return (b * t) * HALF_EXT; };
constexpr auto triangular_lateral_area = [](auto b, auto t, auto prism_height, auto c) {
    return ((t * prism_height) + (b * prism_height)) + (c * prism_height);
};
constexpr auto two_bases_and_lateral = [](auto base, auto lateral) { return (base * TWO_EXT) + lateral; };
constexpr auto two_fronts_and_two_sides = [](auto front, auto side) { return (front * TWO_EXT) + (side * TWO_EXT); };

}  // namespace

// Code 1. The base is a right triangle: b and t are the sides at the right
// angle, c the third side.
void triangular_prism_surface_area() {
    const Real b = read_measurement();
    const Real t = read_measurement();
    const Real prism_height = read_measurement();
    const Real c = read_measurement();

    fault_site(ErrorSite::TriangularAreaBase);
    const Real base = staged(triangle_area, b, t);
    fault_site(ErrorSite::TriangularAreaLateral);
    const Real lateral = staged(triangular_lateral_area, b, t, prism_height, c);
    fault_site(ErrorSite::TriangularAreaSurface);
    const Real surface = staged(two_bases_and_lateral, base, lateral);

    write_title_line("Triangular prism (SA):");
    write_value_line(TRIANGLE_BASE, b);
    write_value_line(TRIANGLE_HEIGHT, t);
    write_value_line(THIRD_SIDE, c);  // echoed before the prism height it was read after
    write_value_line(HEIGHT_OF_PRISM, prism_height);
    write_value_line(BASE_AREA, base);
    write_value_line(LATERAL_AREA, lateral);
    write_rule_line();
    write_value_line(SURFACE_AREA, surface);
    write_rule_line();
}

// Code 2.
void rectangular_prism_surface_area() {
    const Real h = read_measurement();
    const Real w = read_measurement();
    const Real l = read_measurement();

    fault_site(ErrorSite::RectangularAreaFront);
    const Real front = h * w;
    fault_site(ErrorSite::RectangularAreaSide);
    const Real side = h * l;
    fault_site(ErrorSite::RectangularAreaBase);
    const Real base = l * w;
    fault_site(ErrorSite::RectangularAreaLateral);
    const Real lateral = staged(two_fronts_and_two_sides, front, side);
    fault_site(ErrorSite::RectangularAreaSurface);
    const Real surface = staged(two_bases_and_lateral, base, lateral);

    write_title_line("Rectangular Prism (SA):");
    write_value_line(HEIGHT, h);
    write_value_line(WIDTH, w);
    write_value_line(LENGTH, l);
    write_value_line(BASE_AREA, base);
    write_value_line(LATERAL_AREA, lateral);
    write_rule_line();
    write_value_line(SURFACE_AREA, surface);
    write_rule_line();
}

// Code 7.
void triangular_prism_volume() {
    const Real b = read_measurement();
    const Real t = read_measurement();
    const Real prism_height = read_measurement();

    fault_site(ErrorSite::TriangularVolumeBase);
    const Real base = staged(triangle_area, b, t);
    fault_site(ErrorSite::TriangularVolumeVolume);
    const Real volume = base * prism_height;

    write_title_line("Triangular Prism (Vol):");
    write_value_line(TRIANGLE_BASE, b);
    write_value_line(TRIANGLE_HEIGHT, t);
    write_value_line(PRISM_HEIGHT, prism_height);
    write_value_line(BASE_AREA, base);
    write_value_line(HEIGHT, prism_height);
    write_rule_line();
    write_value_line(VOLUME, volume);
    write_rule_line();
}

// Code 8. Read in the reverse order of code 2: length, width, height.
void rectangular_prism_volume() {
    const Real l = read_measurement();
    const Real w = read_measurement();
    const Real h = read_measurement();

    fault_site(ErrorSite::RectangularVolumeBase);
    const Real base = l * w;
    fault_site(ErrorSite::RectangularVolumeVolume);
    const Real volume = h * base;

    write_title_line("Rectangular Prism (Vol):");
    write_value_line(LENGTH, l);
    write_value_line(WIDTH, w);
    write_value_line(HEIGHT, h);
    write_value_line(BASE_AREA, base);
    write_value_line(HEIGHT, h);
    write_rule_line();
    write_value_line(VOLUME, volume);
    write_rule_line();
}

}  // namespace calculator
