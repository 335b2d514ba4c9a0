// Cylinders, cones and spheres: codes 3, 4, 5, 6, 9, 10 and 11. After its
// results each report shows its pi-bearing quantities as multiples of pi.
// Each reads all its measurements, computes all its formulas, then writes
// its lines, so a command whose arithmetic faults writes none of them.
#include <array>
#include <string_view>

#include "calculator/commands.hpp"
#include "calculator/echoed_measurements.hpp"
#include "calculator/error_sites.hpp"
#include "calculator/report_lines.hpp"

namespace calculator {

using arithmetic::bits_of_each;
using arithmetic::staged_statements;

namespace {

// The formulas of more than one operation.
constexpr auto circle_area = [](auto r) { return (r * r) * PI_EXT; };
constexpr auto cylinder_lateral_area = [](auto r, auto h) { return ((r * TWO_EXT) * PI_EXT) * h; };
constexpr auto two_bases_and_lateral = [](auto base, auto lateral) { return (base * TWO_EXT) + lateral; };
constexpr auto cone_lateral_area = [](auto r, auto s) { return (PI_EXT * r) * s; };
constexpr auto cone_lateral_area_by_height = [](auto r, auto h) { return (PI_EXT * r) * sqrt_ext((r * r) + (h * h)); };
constexpr auto cone_volume_of_base = [](auto h, auto base) { return (h * base) / THREE_EXT; };
constexpr auto pi_r_cubed = [](auto r) { return ((r * r) * r) * PI_EXT; };

// A pi line's quotient, value / PI_EXT, as one more statement of its
// command's stage, so that it is divided where the value is still in a
// register and its bits are taken there, with no status read of its own.
// It cannot fault. Every value a report divides by pi is the result of an
// operation of its command's formula, so it is never a signaling NaN (no
// operation gives one), and PI_EXT is finite, above 1, neither zero nor a
// NaN. A quiet NaN or an infinity divided by it is a quiet NaN or the same
// infinity, exactly, with no flag raised. A finite value divided by it is
// no invalid operation and no zero divide; its exact quotient is smaller in
// magnitude than the value, so rounded in any direction it is at most the
// largest finite ExtReal, and it does not overflow. A denormal operand, an
// underflowing quotient and an inexact one raise only the masked flags,
// which no test looks at. So the statement adds no error, site or exit
// code, and leaves the stage's test as it was; its site is named before it
// all the same, as before every statement, so that a replay would tell it.
constexpr auto in_terms_of_pi = [](auto value) {
    fault_site(ErrorSite::PiLineQuotient);
    return value / PI_EXT;
};

// The layouts take every value as its bits, taken once where the value is
// computed: an ExtReal handed to a function goes through memory as an
// 80-bit store and reload, and looked at again for each line it is written
// on; two integers go in registers. The pi lines take their quotients'
// bits, computed in the stage too.
using arithmetic::ExtBits;

// The layout shared by the cylinder's and the cones' surface areas.
[[gnu::always_inline]] inline void write_round_surface_report(std::string_view title, ExtBits r, ExtBits height,
                                                              const std::array<ExtBits, 6>& results) {
    const auto& [base, lateral, surface, base_by_pi, lateral_by_pi, surface_by_pi] = results;
    write_title_line(title);
    write_value_line_of_bits(RADIUS, r);
    write_value_line_of_bits(HEIGHT, height);
    write_value_line_of_bits(BASE_AREA, base);
    write_value_line_of_bits(LATERAL_AREA, lateral);
    write_rule_line();
    write_value_line_of_bits(SURFACE_AREA, surface);
    write_rule_line();
    write_text_line(IN_TERMS_OF_PI);
    write_pi_line_of_bits(BASE_AREA, base_by_pi);
    write_pi_line_of_bits(LATERAL_AREA, lateral_by_pi);
    write_rule_line();
    write_pi_line_of_bits(SURFACE_AREA, surface_by_pi);
    write_rule_line();
}

// The layout shared by the cylinder's and the cone's volumes. In the pi
// part the height is repeated as it is, not divided by pi.
[[gnu::always_inline]] inline void write_round_volume_report(std::string_view title, ExtBits r, ExtBits h,
                                                             const std::array<ExtBits, 4>& results) {
    const auto& [base, volume, base_by_pi, volume_by_pi] = results;
    write_title_line(title);
    write_value_line_of_bits(RADIUS, r);
    write_value_line_of_bits(HEIGHT, h);
    write_value_line_of_bits(BASE_AREA, base);
    write_value_line_of_bits(HEIGHT, h);
    write_rule_line();
    write_value_line_of_bits(VOLUME, volume);
    write_rule_line();
    write_text_line(IN_TERMS_OF_PI);
    write_pi_line_of_bits(BASE_AREA, base_by_pi);
    write_value_line_of_bits(HEIGHT, h);
    write_rule_line();
    write_pi_line_of_bits(VOLUME, volume_by_pi);
    write_rule_line();
}

// The layout shared by the sphere's two reports.
[[gnu::always_inline]] inline void write_sphere_report(std::string_view title, ExtBits r, std::string_view first_label,
                                                       std::string_view result_label,
                                                       const std::array<ExtBits, 4>& results) {
    const auto& [first, result, first_by_pi, result_by_pi] = results;
    write_title_line(title);
    write_value_line_of_bits(RADIUS, r);
    write_value_line_of_bits(first_label, first);
    write_rule_line();
    write_value_line_of_bits(result_label, result);
    write_rule_line();
    write_text_line(IN_TERMS_OF_PI);
    write_pi_line_of_bits(first_label, first_by_pi);
    write_rule_line();
    write_pi_line_of_bits(result_label, result_by_pi);
    write_rule_line();
}

// Each command's statements, as one stage (staged_statements): its fault
// site named before each statement, every result given back as its bits,
// then the quotients of its pi lines, in the order the lines are written.
// Each statement is a declaration of its own, so its site is named right
// before it: the operands of one call are evaluated in no fixed order.
constexpr auto cylinder_surface_statements = [](auto r, auto h) {
    fault_site(ErrorSite::CylinderAreaBase);
    const auto base = circle_area(r);
    fault_site(ErrorSite::CylinderAreaLateral);
    const auto lateral = cylinder_lateral_area(r, h);
    fault_site(ErrorSite::CylinderAreaSurface);
    const auto surface = two_bases_and_lateral(base, lateral);
    const auto base_by_pi = in_terms_of_pi(base);
    const auto lateral_by_pi = in_terms_of_pi(lateral);
    const auto surface_by_pi = in_terms_of_pi(surface);
    return bits_of_each(base, lateral, surface, base_by_pi, lateral_by_pi, surface_by_pi);
};
constexpr auto cone_slant_surface_statements = [](auto r, auto s) {
    fault_site(ErrorSite::ConeSlantBase);
    const auto base = circle_area(r);
    fault_site(ErrorSite::ConeSlantLateral);
    const auto lateral = cone_lateral_area(r, s);
    fault_site(ErrorSite::ConeSlantSurface);
    const auto surface = base + lateral;
    const auto base_by_pi = in_terms_of_pi(base);
    const auto lateral_by_pi = in_terms_of_pi(lateral);
    const auto surface_by_pi = in_terms_of_pi(surface);
    return bits_of_each(base, lateral, surface, base_by_pi, lateral_by_pi, surface_by_pi);
};
constexpr auto cone_height_surface_statements = [](auto r, auto h) {
    fault_site(ErrorSite::ConeHeightBase);
    const auto base = circle_area(r);
    fault_site(ErrorSite::ConeHeightLateral);
    const auto lateral = cone_lateral_area_by_height(r, h);
    fault_site(ErrorSite::ConeHeightSurface);
    const auto surface = base + lateral;
    const auto base_by_pi = in_terms_of_pi(base);
    const auto lateral_by_pi = in_terms_of_pi(lateral);
    const auto surface_by_pi = in_terms_of_pi(surface);
    return bits_of_each(base, lateral, surface, base_by_pi, lateral_by_pi, surface_by_pi);
};
constexpr auto sphere_surface_statements = [](auto r) {
    fault_site(ErrorSite::SphereAreaGreatCircle);
    const auto great_circle = circle_area(r);
    fault_site(ErrorSite::SphereAreaSurface);
    const auto surface = great_circle * FOUR_EXT;
    const auto great_circle_by_pi = in_terms_of_pi(great_circle);
    const auto surface_by_pi = in_terms_of_pi(surface);
    return bits_of_each(great_circle, surface, great_circle_by_pi, surface_by_pi);
};
constexpr auto cylinder_volume_statements = [](auto r, auto h) {
    fault_site(ErrorSite::CylinderVolumeBase);
    const auto base = circle_area(r);
    fault_site(ErrorSite::CylinderVolumeVolume);
    const auto volume = h * base;
    const auto base_by_pi = in_terms_of_pi(base);
    const auto volume_by_pi = in_terms_of_pi(volume);
    return bits_of_each(base, volume, base_by_pi, volume_by_pi);
};
constexpr auto cone_volume_statements = [](auto r, auto h) {
    fault_site(ErrorSite::ConeVolumeBase);
    const auto base = circle_area(r);
    fault_site(ErrorSite::ConeVolumeVolume);
    const auto volume = cone_volume_of_base(h, base);
    const auto base_by_pi = in_terms_of_pi(base);
    const auto volume_by_pi = in_terms_of_pi(volume);
    return bits_of_each(base, volume, base_by_pi, volume_by_pi);
};
constexpr auto sphere_volume_statements = [](auto r) {
    fault_site(ErrorSite::SphereVolumeCube);
    const auto cube = pi_r_cubed(r);
    fault_site(ErrorSite::SphereVolumeVolume);
    const auto volume = FOUR_THIRDS_EXT * cube;
    const auto cube_by_pi = in_terms_of_pi(cube);
    const auto volume_by_pi = in_terms_of_pi(volume);
    return bits_of_each(cube, volume, cube_by_pi, volume_by_pi);
};

}  // namespace

// The commands are inlined into the command loop, whose frame never returns:
// a block that one of their lines hands over leaves one frame fewer open
// across the write (the warning says only that a function not declared
// inline might not be).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
// Code 3.
[[gnu::always_inline]] void cylinder_surface_area() {
    ExtBits r_bits;
    ExtBits h_bits;
    const Real r = read_echoed_measurement(r_bits);
    const Real h = read_echoed_measurement(h_bits);
    const auto results = staged_statements(cylinder_surface_statements, r, h);

    write_round_surface_report("Cylinder (SA):", r_bits, h_bits, results);
}

// Code 4. The slant height is echoed under the label of the height.
[[gnu::always_inline]] void cone_surface_area_by_slant() {
    ExtBits r_bits;
    ExtBits s_bits;
    const Real r = read_echoed_measurement(r_bits);
    const Real s = read_echoed_measurement(s_bits);
    const auto results = staged_statements(cone_slant_surface_statements, r, s);

    write_round_surface_report("Cone (SA by slant height)", r_bits, s_bits, results);
}

// Code 5. The slant height is computed and not written.
[[gnu::always_inline]] void cone_surface_area_by_height() {
    ExtBits r_bits;
    ExtBits h_bits;
    const Real r = read_echoed_measurement(r_bits);
    const Real h = read_echoed_measurement(h_bits);
    const auto results = staged_statements(cone_height_surface_statements, r, h);

    write_round_surface_report("Cone (SA by cone height)", r_bits, h_bits, results);
}

// Code 6. The great circle's area is written as the base area.
[[gnu::always_inline]] void sphere_surface_area() {
    ExtBits r_bits;
    const Real r = read_echoed_measurement(r_bits);
    const auto results = staged_statements(sphere_surface_statements, r);

    write_sphere_report("Sphere (SA):", r_bits, BASE_AREA, SURFACE_AREA, results);
}

// Code 9.
[[gnu::always_inline]] void cylinder_volume() {
    ExtBits r_bits;
    ExtBits h_bits;
    const Real r = read_echoed_measurement(r_bits);
    const Real h = read_echoed_measurement(h_bits);
    const auto results = staged_statements(cylinder_volume_statements, r, h);

    write_round_volume_report("Cylinder (Vol):", r_bits, h_bits, results);
}

// Code 10.
[[gnu::always_inline]] void cone_volume() {
    ExtBits r_bits;
    ExtBits h_bits;
    const Real r = read_echoed_measurement(r_bits);
    const Real h = read_echoed_measurement(h_bits);
    const auto results = staged_statements(cone_volume_statements, r, h);

    write_round_volume_report("Cone (Vol):", r_bits, h_bits, results);
}

// Code 11.
[[gnu::always_inline]] void sphere_volume() {
    ExtBits r_bits;
    const Real r = read_echoed_measurement(r_bits);
    const auto results = staged_statements(sphere_volume_statements, r);

    write_sphere_report("Sphere (Vol):", r_bits, PI_R_CUBED, VOLUME, results);
}

#pragma GCC diagnostic pop

}  // namespace calculator
