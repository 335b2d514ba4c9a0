// The prisms over a triangle or a rectangle: codes 1, 2, 7 and 8.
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
constexpr auto triangle_area = [](auto b, auto t) { return (b * t) * HALF_EXT; };
constexpr auto triangular_lateral_area = [](auto b, auto t, auto prism_height, auto c) {
    return ((t * prism_height) + (b * prism_height)) + (c * prism_height);
};
constexpr auto two_bases_and_lateral = [](auto base, auto lateral) { return (base * TWO_EXT) + lateral; };
constexpr auto two_fronts_and_two_sides = [](auto front, auto side) { return (front * TWO_EXT) + (side * TWO_EXT); };

// Each command's statements, as one stage (staged_statements): its fault
// site named before each statement, every result given back as its bits.
constexpr auto triangular_surface_statements = [](auto b, auto t, auto prism_height, auto c) {
    fault_site(ErrorSite::TriangularAreaBase);
    const auto base = triangle_area(b, t);
    fault_site(ErrorSite::TriangularAreaLateral);
    const auto lateral = triangular_lateral_area(b, t, prism_height, c);
    fault_site(ErrorSite::TriangularAreaSurface);
    return bits_of_each(base, lateral, two_bases_and_lateral(base, lateral));
};
constexpr auto rectangular_surface_statements = [](auto h, auto w, auto l) {
    fault_site(ErrorSite::RectangularAreaFront);
    const auto front = h * w;
    fault_site(ErrorSite::RectangularAreaSide);
    const auto side = h * l;
    fault_site(ErrorSite::RectangularAreaBase);
    const auto base = l * w;
    fault_site(ErrorSite::RectangularAreaLateral);
    const auto lateral = two_fronts_and_two_sides(front, side);
    fault_site(ErrorSite::RectangularAreaSurface);
    return bits_of_each(base, lateral, two_bases_and_lateral(base, lateral));
};
constexpr auto triangular_volume_statements = [](auto b, auto t, auto prism_height) {
    fault_site(ErrorSite::TriangularVolumeBase);
    const auto base = triangle_area(b, t);
    fault_site(ErrorSite::TriangularVolumeVolume);
    return bits_of_each(base, base * prism_height);
};
constexpr auto rectangular_volume_statements = [](auto l, auto w, auto h) {
    fault_site(ErrorSite::RectangularVolumeBase);
    const auto base = l * w;
    fault_site(ErrorSite::RectangularVolumeVolume);
    return bits_of_each(base, h * base);
};

}  // namespace

// The commands are inlined into the command loop, whose frame never returns:
// a block that one of their lines hands over leaves one frame fewer open
// across the write (the warning says only that a function not declared
// inline might not be).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
// Code 1. The base is a right triangle: b and t are the sides at the right
// angle, c the third side.
[[gnu::always_inline]] void triangular_prism_surface_area() {
    ExtBits b_bits;
    ExtBits t_bits;
    ExtBits prism_height_bits;
    ExtBits c_bits;
    const Real b = read_echoed_measurement(b_bits);
    const Real t = read_echoed_measurement(t_bits);
    const Real prism_height = read_echoed_measurement(prism_height_bits);
    const Real c = read_echoed_measurement(c_bits);
    const auto [base, lateral, surface] = staged_statements(triangular_surface_statements, b, t, prism_height, c);

    write_title_line("Triangular prism (SA):");
    write_value_line_of_bits(TRIANGLE_BASE, b_bits);
    write_value_line_of_bits(TRIANGLE_HEIGHT, t_bits);
    write_value_line_of_bits(THIRD_SIDE, c_bits);  // echoed before the prism height it was read after
    write_value_line_of_bits(HEIGHT_OF_PRISM, prism_height_bits);
    write_value_line_of_bits(BASE_AREA, base);
    write_value_line_of_bits(LATERAL_AREA, lateral);
    write_rule_line();
    write_value_line_of_bits(SURFACE_AREA, surface);
    write_rule_line();
}

// Code 2.
[[gnu::always_inline]] void rectangular_prism_surface_area() {
    ExtBits h_bits;
    ExtBits w_bits;
    ExtBits l_bits;
    const Real h = read_echoed_measurement(h_bits);
    const Real w = read_echoed_measurement(w_bits);
    const Real l = read_echoed_measurement(l_bits);
    const auto [base, lateral, surface] = staged_statements(rectangular_surface_statements, h, w, l);

    write_title_line("Rectangular Prism (SA):");
    write_value_line_of_bits(HEIGHT, h_bits);
    write_value_line_of_bits(WIDTH, w_bits);
    write_value_line_of_bits(LENGTH, l_bits);
    write_value_line_of_bits(BASE_AREA, base);
    write_value_line_of_bits(LATERAL_AREA, lateral);
    write_rule_line();
    write_value_line_of_bits(SURFACE_AREA, surface);
    write_rule_line();
}

// Code 7.
[[gnu::always_inline]] void triangular_prism_volume() {
    ExtBits b_bits;
    ExtBits t_bits;
    ExtBits prism_height_bits;
    const Real b = read_echoed_measurement(b_bits);
    const Real t = read_echoed_measurement(t_bits);
    const Real prism_height = read_echoed_measurement(prism_height_bits);
    const auto [base, volume] = staged_statements(triangular_volume_statements, b, t, prism_height);

    write_title_line("Triangular Prism (Vol):");
    write_value_line_of_bits(TRIANGLE_BASE, b_bits);
    write_value_line_of_bits(TRIANGLE_HEIGHT, t_bits);
    write_value_line_of_bits(PRISM_HEIGHT, prism_height_bits);
    write_value_line_of_bits(BASE_AREA, base);
    write_value_line_of_bits(HEIGHT, prism_height_bits);
    write_rule_line();
    write_value_line_of_bits(VOLUME, volume);
    write_rule_line();
}

// Code 8. Read in the reverse order of code 2: length, width, height.
[[gnu::always_inline]] void rectangular_prism_volume() {
    ExtBits l_bits;
    ExtBits w_bits;
    ExtBits h_bits;
    const Real l = read_echoed_measurement(l_bits);
    const Real w = read_echoed_measurement(w_bits);
    const Real h = read_echoed_measurement(h_bits);
    const auto [base, volume] = staged_statements(rectangular_volume_statements, l, w, h);

    write_title_line("Rectangular Prism (Vol):");
    write_value_line_of_bits(LENGTH, l_bits);
    write_value_line_of_bits(WIDTH, w_bits);
    write_value_line_of_bits(HEIGHT, h_bits);
    write_value_line_of_bits(BASE_AREA, base);
    write_value_line_of_bits(HEIGHT, h_bits);
    write_rule_line();
    write_value_line_of_bits(VOLUME, volume);
    write_rule_line();
}

#pragma GCC diagnostic pop

}  // namespace calculator
