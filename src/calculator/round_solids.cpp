// Cylinders, cones and spheres: codes 3, 4, 5, 6, 9, 10 and 11. After its
// results each report shows its pi-bearing quantities as multiples of pi.
// Each reads all its measurements, computes all its formulas, then writes
// its lines, so a command whose arithmetic faults writes none of them.
#include <array>
#include <string_view>

#include "calculator/commands.hpp"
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

// The layouts take every value as its bits, taken once where the value is
// computed: an ExtReal handed to a function goes through memory as an
// 80-bit store and reload, and looked at again for each line it is written
// on; two integers go in registers. A pi line divides the value itself, so
// its bits are read back into an ExtReal for it.
using arithmetic::ExtBits;

Real of_bits(ExtBits bits) { return ExtReal::from_bits(bits.sign_exponent, bits.significand); }

// The layout shared by the cylinder's and the cones' surface areas.
[[gnu::always_inline]] inline void write_round_surface_report(std::string_view title, ExtBits r, ExtBits height,
                                                              ExtBits base, ExtBits lateral, ExtBits surface) {
    write_title_line(title);
    write_value_line_of_bits(RADIUS, r);
    write_value_line_of_bits(HEIGHT, height);
    write_value_line_of_bits(BASE_AREA, base);
    write_value_line_of_bits(LATERAL_AREA, lateral);
    write_rule_line();
    write_value_line_of_bits(SURFACE_AREA, surface);
    write_rule_line();
    write_text_line(IN_TERMS_OF_PI);
    write_pi_line(BASE_AREA, of_bits(base));
    write_pi_line(LATERAL_AREA, of_bits(lateral));
    write_rule_line();
    write_pi_line(SURFACE_AREA, of_bits(surface));
    write_rule_line();
}

// The layout shared by the cylinder's and the cone's volumes. In the pi
// part the height is repeated as it is, not divided by pi.
[[gnu::always_inline]] inline void write_round_volume_report(std::string_view title, ExtBits r, ExtBits h, ExtBits base,
                                                             ExtBits volume) {
    write_title_line(title);
    write_value_line_of_bits(RADIUS, r);
    write_value_line_of_bits(HEIGHT, h);
    write_value_line_of_bits(BASE_AREA, base);
    write_value_line_of_bits(HEIGHT, h);
    write_rule_line();
    write_value_line_of_bits(VOLUME, volume);
    write_rule_line();
    write_text_line(IN_TERMS_OF_PI);
    write_pi_line(BASE_AREA, of_bits(base));
    write_value_line_of_bits(HEIGHT, h);
    write_rule_line();
    write_pi_line(VOLUME, of_bits(volume));
    write_rule_line();
}

// The layout shared by the sphere's two reports.
[[gnu::always_inline]] inline void write_sphere_report(std::string_view title, ExtBits r, std::string_view first_label,
                                                       ExtBits first, std::string_view result_label, ExtBits result) {
    write_title_line(title);
    write_value_line_of_bits(RADIUS, r);
    write_value_line_of_bits(first_label, first);
    write_rule_line();
    write_value_line_of_bits(result_label, result);
    write_rule_line();
    write_text_line(IN_TERMS_OF_PI);
    write_pi_line(first_label, of_bits(first));
    write_rule_line();
    write_pi_line(result_label, of_bits(result));
    write_rule_line();
}

// Each command's statements, as one stage (staged_statements): its fault
// site named before each statement, every result given back as its bits.
constexpr auto cylinder_surface_statements = [](auto r, auto h) {
    fault_site(ErrorSite::CylinderAreaBase);
    const auto base = circle_area(r);
    fault_site(ErrorSite::CylinderAreaLateral);
    const auto lateral = cylinder_lateral_area(r, h);
    fault_site(ErrorSite::CylinderAreaSurface);
    return bits_of_each(base, lateral, two_bases_and_lateral(base, lateral));
};
constexpr auto cone_slant_surface_statements = [](auto r, auto s) {
    fault_site(ErrorSite::ConeSlantBase);
    const auto base = circle_area(r);
    fault_site(ErrorSite::ConeSlantLateral);
    const auto lateral = cone_lateral_area(r, s);
    fault_site(ErrorSite::ConeSlantSurface);
    return bits_of_each(base, lateral, base + lateral);
};
constexpr auto cone_height_surface_statements = [](auto r, auto h) {
    fault_site(ErrorSite::ConeHeightBase);
    const auto base = circle_area(r);
    fault_site(ErrorSite::ConeHeightLateral);
    const auto lateral = cone_lateral_area_by_height(r, h);
    fault_site(ErrorSite::ConeHeightSurface);
    return bits_of_each(base, lateral, base + lateral);
};
constexpr auto sphere_surface_statements = [](auto r) {
    fault_site(ErrorSite::SphereAreaGreatCircle);
    const auto great_circle = circle_area(r);
    fault_site(ErrorSite::SphereAreaSurface);
    return bits_of_each(great_circle, great_circle * FOUR_EXT);
};
constexpr auto cylinder_volume_statements = [](auto r, auto h) {
    fault_site(ErrorSite::CylinderVolumeBase);
    const auto base = circle_area(r);
    fault_site(ErrorSite::CylinderVolumeVolume);
    return bits_of_each(base, h * base);
};
constexpr auto cone_volume_statements = [](auto r, auto h) {
    fault_site(ErrorSite::ConeVolumeBase);
    const auto base = circle_area(r);
    fault_site(ErrorSite::ConeVolumeVolume);
    return bits_of_each(base, cone_volume_of_base(h, base));
};
constexpr auto sphere_volume_statements = [](auto r) {
    fault_site(ErrorSite::SphereVolumeCube);
    const auto cube = pi_r_cubed(r);
    fault_site(ErrorSite::SphereVolumeVolume);
    return bits_of_each(cube, FOUR_THIRDS_EXT * cube);
};

}  // namespace

// Code 3.
void cylinder_surface_area() {
    const Real r = read_measurement();
    const Real h = read_measurement();
    const auto [base, lateral, surface] = staged_statements(cylinder_surface_statements, r, h);

    write_round_surface_report("Cylinder (SA):", r.value.bits(), h.value.bits(), base, lateral, surface);
}

// Code 4. The slant height is echoed under the label of the height.
void cone_surface_area_by_slant() {
    const Real r = read_measurement();
    const Real s = read_measurement();
    const auto [base, lateral, surface] = staged_statements(cone_slant_surface_statements, r, s);

    write_round_surface_report("Cone (SA by slant height)", r.value.bits(), s.value.bits(), base, lateral, surface);
}

// Code 5. The slant height is computed and not written.
void cone_surface_area_by_height() {
    const Real r = read_measurement();
    const Real h = read_measurement();
    const auto [base, lateral, surface] = staged_statements(cone_height_surface_statements, r, h);

    write_round_surface_report("Cone (SA by cone height)", r.value.bits(), h.value.bits(), base, lateral, surface);
}

// Code 6. The great circle's area is written as the base area.
void sphere_surface_area() {
    const Real r = read_measurement();
    const auto [great_circle, surface] = staged_statements(sphere_surface_statements, r);

    write_sphere_report("Sphere (SA):", r.value.bits(), BASE_AREA, great_circle, SURFACE_AREA, surface);
}

// Code 9.
void cylinder_volume() {
    const Real r = read_measurement();
    const Real h = read_measurement();
    const auto [base, volume] = staged_statements(cylinder_volume_statements, r, h);

    write_round_volume_report("Cylinder (Vol):", r.value.bits(), h.value.bits(), base, volume);
}

// Code 10.
void cone_volume() {
    const Real r = read_measurement();
    const Real h = read_measurement();
    const auto [base, volume] = staged_statements(cone_volume_statements, r, h);

    write_round_volume_report("Cone (Vol):", r.value.bits(), h.value.bits(), base, volume);
}

// Code 11.
void sphere_volume() {
    const Real r = read_measurement();
    const auto [cube, volume] = staged_statements(sphere_volume_statements, r);

    write_sphere_report("Sphere (Vol):", r.value.bits(), PI_R_CUBED, cube, VOLUME, volume);
}

}  // namespace calculator
