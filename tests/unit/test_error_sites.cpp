// The calculator's error sites, a row each: a whole batch, run in-process
// on the recording host, that ends with a run-time error at exactly that
// place, with everything it leaves on standard output and its exit code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "calculator/commands.hpp"
#include "calculator/error_sites.hpp"
#include "fake_host.hpp"
#include "report_texts.hpp"
#include "shell/about.hpp"
#include "textnum/termination.hpp"
#include "whole_batch.hpp"

namespace {

using calculator::ErrorSite;

// Every site of the table by its name. A site left out of this switch does
// not compile (-Wswitch made an error), and neither do two sites of one
// offset (a duplicate case value): walking the offsets through it therefore
// meets every site of the table, each at an offset of its own. A default
// label would silence the first of the two.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
const char* site_name(ErrorSite site) {
    switch (site) {
        case ErrorSite::ConsoleOpened: return "ConsoleOpened";
        case ErrorSite::BannerRuleTop: return "BannerRuleTop";
        case ErrorSite::BannerTitle: return "BannerTitle";
        case ErrorSite::BannerAuthors: return "BannerAuthors";
        case ErrorSite::BannerLicence1: return "BannerLicence1";
        case ErrorSite::BannerLicence2: return "BannerLicence2";
        case ErrorSite::BannerRuleBottom: return "BannerRuleBottom";
        case ErrorSite::ConsoleClosed: return "ConsoleClosed";
        case ErrorSite::ReportHeader: return "ReportHeader";
        case ErrorSite::HeaderRule: return "HeaderRule";
        case ErrorSite::CommandLineRead: return "CommandLineRead";
        case ErrorSite::CompletionLine: return "CompletionLine";
        case ErrorSite::ClosingRemark: return "ClosingRemark";
        case ErrorSite::FinalHandOver: return "FinalHandOver";
        case ErrorSite::TitleLine: return "TitleLine";
        case ErrorSite::ValueLine: return "ValueLine";
        case ErrorSite::PiLineQuotient: return "PiLineQuotient";
        case ErrorSite::PiLine: return "PiLine";
        case ErrorSite::RuleLine: return "RuleLine";
        case ErrorSite::TextLine: return "TextLine";
        case ErrorSite::CylinderAreaBase: return "CylinderAreaBase";
        case ErrorSite::CylinderAreaLateral: return "CylinderAreaLateral";
        case ErrorSite::CylinderAreaSurface: return "CylinderAreaSurface";
        case ErrorSite::ConeSlantBase: return "ConeSlantBase";
        case ErrorSite::ConeSlantLateral: return "ConeSlantLateral";
        case ErrorSite::ConeSlantSurface: return "ConeSlantSurface";
        case ErrorSite::ConeHeightBase: return "ConeHeightBase";
        case ErrorSite::ConeHeightLateral: return "ConeHeightLateral";
        case ErrorSite::ConeHeightSurface: return "ConeHeightSurface";
        case ErrorSite::SphereAreaGreatCircle: return "SphereAreaGreatCircle";
        case ErrorSite::SphereAreaSurface: return "SphereAreaSurface";
        case ErrorSite::CylinderVolumeBase: return "CylinderVolumeBase";
        case ErrorSite::CylinderVolumeVolume: return "CylinderVolumeVolume";
        case ErrorSite::ConeVolumeBase: return "ConeVolumeBase";
        case ErrorSite::ConeVolumeVolume: return "ConeVolumeVolume";
        case ErrorSite::SphereVolumeCube: return "SphereVolumeCube";
        case ErrorSite::SphereVolumeVolume: return "SphereVolumeVolume";
        case ErrorSite::TriangularAreaBase: return "TriangularAreaBase";
        case ErrorSite::TriangularAreaLateral: return "TriangularAreaLateral";
        case ErrorSite::TriangularAreaSurface: return "TriangularAreaSurface";
        case ErrorSite::RectangularAreaFront: return "RectangularAreaFront";
        case ErrorSite::RectangularAreaSide: return "RectangularAreaSide";
        case ErrorSite::RectangularAreaBase: return "RectangularAreaBase";
        case ErrorSite::RectangularAreaLateral: return "RectangularAreaLateral";
        case ErrorSite::RectangularAreaSurface: return "RectangularAreaSurface";
        case ErrorSite::TriangularVolumeBase: return "TriangularVolumeBase";
        case ErrorSite::TriangularVolumeVolume: return "TriangularVolumeVolume";
        case ErrorSite::RectangularVolumeBase: return "RectangularVolumeBase";
        case ErrorSite::RectangularVolumeVolume: return "RectangularVolumeVolume";
        case ErrorSite::PyramidAreaSide: return "PyramidAreaSide";
        case ErrorSite::PyramidAreaBase: return "PyramidAreaBase";
        case ErrorSite::PyramidAreaLateral: return "PyramidAreaLateral";
        case ErrorSite::PyramidAreaSurface: return "PyramidAreaSurface";
        case ErrorSite::PrismAreaSide: return "PrismAreaSide";
        case ErrorSite::PrismAreaBase: return "PrismAreaBase";
        case ErrorSite::PrismAreaLateral: return "PrismAreaLateral";
        case ErrorSite::PrismAreaSurface: return "PrismAreaSurface";
        case ErrorSite::PyramidVolumeBase: return "PyramidVolumeBase";
        case ErrorSite::PyramidVolumeVolume: return "PyramidVolumeVolume";
        case ErrorSite::PrismVolumeBase: return "PrismVolumeBase";
        case ErrorSite::PrismVolumeVolume: return "PrismVolumeVolume";
    }
    return nullptr;  // an offset that no site holds
}
#pragma GCC diagnostic pop

// Every site of the table, in the order of their offsets.
std::vector<ErrorSite> all_sites() {
    std::vector<ErrorSite> sites;
    for (std::uint32_t offset = 0x0000; offset <= 0xFFFF; ++offset) {
        const auto site = static_cast<ErrorSite>(offset);
        if (site_name(site) != nullptr) sites.push_back(site);
    }
    return sites;
}

// The sites no batch can reach. The pi lines divide a finite stored value
// by PI_EXT, a constant above 1: the quotient can neither overflow nor be a
// zero divide, and an underflow is silent.
constexpr ErrorSite UNREACHABLE_SITES[] = {ErrorSite::PiLineQuotient};

// Input lines, each ended by CR LF.
std::string batch(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

const std::string& HEADER = REPORT_HEADER_LINES;
const std::string& COMPLETION = REPORT_COMPLETION_LINES;

// The report of code 6 with r = 1, line by line.
const std::vector<std::string> SPHERE_AREA_LINES = {
    "Sphere (SA):\r\n",
    "  Radius>  1.0000\r\n",
    "  Base area>  3.1416\r\n",
    "------------------------\r\n",
    "  Surface area> 12.5664\r\n",
    "------------------------\r\n",
    "In terms of \xE3:\r\n",
    "  Base area>  1.0000\xE3\r\n",
};
const std::string SPHERE_AREA_BATCH = batch({"6", "1"});

// The header and the first `count` lines of that report.
std::string header_and_sphere_lines(std::size_t count) {
    std::string text = HEADER;
    for (std::size_t i = 0; i < count; ++i) text += SPHERE_AREA_LINES[i];
    return text;
}

// With the console a device and the report a device too, the write calls
// are one a line: 1 to 6 the banner, 7 and 8 the header, then the report's
// lines in order.
constexpr int FIRST_REPORT_LINE_WRITE = 7;
constexpr int FIRST_COMMAND_LINE_WRITE = 9;

struct SiteRow {
    ErrorSite site;
    const char* variant = "";  // tells a second row of one site apart
    whole_batch::Script run{};
    std::string report{};  // what standard output takes ahead of the message
    std::string message;   // its number is the exit code too
};

// A formula statement that faults in the batch's first command: the header,
// then the message.
SiteRow formula(ErrorSite site, std::initializer_list<std::string_view> lines, std::string message) {
    return SiteRow{.site = site, .run = {.input = batch(lines)}, .report = HEADER, .message = std::move(message)};
}

std::vector<SiteRow> site_rows() {
    std::vector<SiteRow> rows;
    auto add = [&rows](SiteRow row) { rows.push_back(std::move(row)); };

    // -----------------------------------------------------------------------
    // Checks of the batch run.

    // The console's creation refused: no handle free.
    add({.site = ErrorSite::ConsoleOpened,
         .run = {.create_failure = 4},
         .message = "Runtime error 004 at 0000:0043.\r\n"});
    // The console is a device: each banner line is a write call of its own,
    // and none of them reaches standard output.
    add({.site = ErrorSite::BannerRuleTop,
         .run = {.fail_write_nth = 1, .fail_write_error = 152},
         .message = "Runtime error 152 at 0000:0061.\r\n"});
    add({.site = ErrorSite::BannerTitle,
         .run = {.fail_write_nth = 2, .fail_write_error = 160},
         .message = "Runtime error 160 at 0000:0077.\r\n"});
    add({.site = ErrorSite::BannerAuthors,
         .run = {.fail_write_nth = 3, .fail_write_error = 5},
         .message = "Runtime error 005 at 0000:008D.\r\n"});
    add({.site = ErrorSite::BannerLicence1,
         .run = {.fail_write_nth = 4, .fail_write_error = 150},
         .message = "Runtime error 150 at 0000:00A3.\r\n"});
    add({.site = ErrorSite::BannerLicence2,
         .run = {.fail_write_nth = 5, .fail_write_error = 162},
         .message = "Runtime error 162 at 0000:00B9.\r\n"});
    add({.site = ErrorSite::BannerRuleBottom,
         .run = {.fail_write_nth = 6, .fail_write_error = 6},
         .message = "Runtime error 006 at 0000:00CF.\r\n"});
    // A console that is no device holds the banner's 247 bytes: the first
    // block goes in the first licence line, the rest at the close.
    add({.site = ErrorSite::ConsoleClosed,
         .run = {.console_device = false, .fail_write_nth = 2, .fail_write_error = 160},
         .message = "Runtime error 160 at 0000:00E2.\r\n"});
    // The console's close refused: its banner is on the screen, nothing
    // in the report yet.
    add({.site = ErrorSite::ConsoleClosed,
         .variant = "close_refused",
         .run = {.fail_close_error = 5},
         .message = "Runtime error 005 at 0000:00E2.\r\n"});
    // The header's 92 bytes fill no block: only a report on a device hands
    // its first line over by itself.
    add({.site = ErrorSite::ReportHeader,
         .run = {.report_device = true, .fail_write_nth = FIRST_REPORT_LINE_WRITE, .fail_write_error = 160},
         .message = "Runtime error 160 at 0000:0100.\r\n"});
    add({.site = ErrorSite::HeaderRule,
         .run = {.report_device = true, .fail_write_nth = FIRST_REPORT_LINE_WRITE + 1, .fail_write_error = 152},
         .report = HEADER.substr(0, HEADER.find('\n') + 1),
         .message = "Runtime error 152 at 0000:0116.\r\n"});
    add({.site = ErrorSite::CommandLineRead,
         .run = {.input = SPHERE_AREA_BATCH, .fail_read_nth = 1, .fail_read_error = 6},
         .report = HEADER,
         .message = "Runtime error 006 at 0000:0139.\r\n"});
    add({.site = ErrorSite::CompletionLine,
         .run = {.report_device = true, .fail_write_nth = FIRST_COMMAND_LINE_WRITE, .fail_write_error = 160},
         .report = HEADER,
         .message = "Runtime error 160 at 0000:01C4.\r\n"});
    add({.site = ErrorSite::ClosingRemark,
         .run = {.report_device = true, .fail_write_nth = FIRST_COMMAND_LINE_WRITE + 1, .fail_write_error = 160},
         .report = HEADER + COMPLETION.substr(0, COMPLETION.find('\n') + 1),
         .message = "Runtime error 160 at 0000:01DA.\r\n"});
    // On a file the empty batch's 154 bytes are one full block, handed over
    // in the closing remark, and a last one at the end: that one fails.
    add({.site = ErrorSite::FinalHandOver,
         .run = {.fail_write_nth = 8, .fail_write_error = 101},
         .report = (HEADER + COMPLETION).substr(0, 128),
         .message = "Runtime error 101 at 0000:01F0.\r\n"});

    // -----------------------------------------------------------------------
    // Checks of the report lines, in the sphere's report.

    add({.site = ErrorSite::TitleLine,
         .run = {.input = SPHERE_AREA_BATCH,
                 .report_device = true,
                 .fail_write_nth = FIRST_COMMAND_LINE_WRITE,
                 .fail_write_error = 160},
         .report = HEADER,
         .message = "Runtime error 160 at 0000:0236.\r\n"});
    // A measurement's read fails (the command line came in a read of its
    // own): no check follows a measurement, so the title line's check reports it.
    add({.site = ErrorSite::TitleLine,
         .variant = "measurement_read_fails",
         .run = {.input = SPHERE_AREA_BATCH, .input_chunk = 3, .fail_read_nth = 2, .fail_read_error = 161},
         .report = HEADER,
         .message = "Runtime error 161 at 0000:0236.\r\n"});
    add({.site = ErrorSite::ValueLine,
         .run = {.input = SPHERE_AREA_BATCH,
                 .report_device = true,
                 .fail_write_nth = FIRST_COMMAND_LINE_WRITE + 1,
                 .fail_write_error = 160},
         .report = header_and_sphere_lines(1),
         .message = "Runtime error 160 at 0000:026B.\r\n"});
    add({.site = ErrorSite::RuleLine,
         .run = {.input = SPHERE_AREA_BATCH,
                 .report_device = true,
                 .fail_write_nth = FIRST_COMMAND_LINE_WRITE + 3,
                 .fail_write_error = 160},
         .report = header_and_sphere_lines(3),
         .message = "Runtime error 160 at 0000:02F3.\r\n"});
    add({.site = ErrorSite::TextLine,
         .run = {.input = SPHERE_AREA_BATCH,
                 .report_device = true,
                 .fail_write_nth = FIRST_COMMAND_LINE_WRITE + 6,
                 .fail_write_error = 160},
         .report = header_and_sphere_lines(6),
         .message = "Runtime error 160 at 0000:0318.\r\n"});
    add({.site = ErrorSite::PiLine,
         .run = {.input = SPHERE_AREA_BATCH,
                 .report_device = true,
                 .fail_write_nth = FIRST_COMMAND_LINE_WRITE + 7,
                 .fail_write_error = 160},
         .report = header_and_sphere_lines(7),
         .message = "Runtime error 160 at 0000:02CE.\r\n"});

    // -----------------------------------------------------------------------
    // Formula statements. The largest ExtReal is about 1.19E4932: a radius of
    // 1E2500 overflows r x r, a measurement of 1E4932 overflows any product
    // that doubles it, and a radius of 5E2465 leaves r x r x pi (7.85E4931)
    // finite but not its double.

    // Round solids.
    add(formula(ErrorSite::CylinderAreaBase, {"3", "1E2500", "1"}, "Runtime error 205 at 0000:0354.\r\n"));
    add(formula(ErrorSite::CylinderAreaLateral, {"3", "1", "1E4932"}, "Runtime error 205 at 0000:0372.\r\n"));
    add(formula(ErrorSite::CylinderAreaSurface, {"3", "5E2465", "1"}, "Runtime error 205 at 0000:0390.\r\n"));
    add(formula(ErrorSite::ConeSlantBase, {"4", "1E2500", "1"}, "Runtime error 205 at 0000:04A8.\r\n"));
    add(formula(ErrorSite::ConeSlantLateral, {"4", "1", "1E4932"}, "Runtime error 205 at 0000:04C6.\r\n"));
    // s = r: the lateral area equals the base area, 7.85E4931, and their sum overflows.
    add(formula(ErrorSite::ConeSlantSurface, {"4", "5E2465", "5E2465"}, "Runtime error 205 at 0000:04E4.\r\n"));
    add(formula(ErrorSite::ConeHeightBase, {"5", "1E2500", "1"}, "Runtime error 205 at 0000:05FC.\r\n"));
    // h x h overflows inside the slant height's root.
    add(formula(ErrorSite::ConeHeightLateral, {"5", "1", "1E2500"}, "Runtime error 205 at 0000:061A.\r\n"));
    // h = 0: the slant height is r, and the lateral area equals the base area.
    add(formula(ErrorSite::ConeHeightSurface, {"5", "5E2465", "0"}, "Runtime error 205 at 0000:0645.\r\n"));
    add(formula(ErrorSite::SphereAreaGreatCircle, {"6", "1E2500"}, "Runtime error 205 at 0000:075D.\r\n"));
    add(formula(ErrorSite::SphereAreaSurface, {"6", "5E2465"}, "Runtime error 205 at 0000:077B.\r\n"));
    add(formula(ErrorSite::CylinderVolumeBase, {"9", "1E2500", "1"}, "Runtime error 205 at 0000:0869.\r\n"));
    add(formula(ErrorSite::CylinderVolumeVolume, {"9", "1", "1E4932"}, "Runtime error 205 at 0000:0887.\r\n"));
    add(formula(ErrorSite::ConeVolumeBase, {"10", "1E2500", "1"}, "Runtime error 205 at 0000:09AB.\r\n"));
    add(formula(ErrorSite::ConeVolumeVolume, {"10", "1", "1E4932"}, "Runtime error 205 at 0000:09C9.\r\n"));
    // r x r (1E4000) is finite, its product with r is not.
    add(formula(ErrorSite::SphereVolumeCube, {"11", "1E2000"}, "Runtime error 205 at 0000:0AED.\r\n"));
    // pi r^3 is 9.45E4931, four thirds of it 1.26E4932.
    add(formula(ErrorSite::SphereVolumeVolume, {"11", "6.7E1643"}, "Runtime error 205 at 0000:0B0B.\r\n"));

    // Flat-faced prisms.
    add(formula(ErrorSite::TriangularAreaBase, {"1", "1E2500", "1E2500", "1", "1"},
                "Runtime error 205 at 0000:0BF9.\r\n"));
    // t = 2: t x H overflows, the base area is 1.
    add(formula(ErrorSite::TriangularAreaLateral, {"1", "1", "2", "1E4932", "1"},
                "Runtime error 205 at 0000:0C17.\r\n"));
    // Base 5E4931 and lateral area 1E4932 are finite, twice the base plus it is not.
    add(formula(ErrorSite::TriangularAreaSurface, {"1", "1E4932", "1", "1", "1"},
                "Runtime error 205 at 0000:0C35.\r\n"));
    add(formula(ErrorSite::RectangularAreaFront, {"2", "1E4932", "2", "1"}, "Runtime error 205 at 0000:0D4D.\r\n"));
    // h x w = 1E4932 is finite; h x l is twice it.
    add(formula(ErrorSite::RectangularAreaSide, {"2", "1E4932", "1", "2"}, "Runtime error 205 at 0000:0D6B.\r\n"));
    // h = 1: the front and side products are w and l; l x w overflows.
    add(formula(ErrorSite::RectangularAreaBase, {"2", "1", "1E4932", "2"}, "Runtime error 205 at 0000:0D89.\r\n"));
    // Every product is finite; twice the front (1E4932) is not.
    add(formula(ErrorSite::RectangularAreaLateral, {"2", "1", "1E4932", "1"}, "Runtime error 205 at 0000:0DA7.\r\n"));
    // Base 5E4931 and lateral area 1E4932 are finite, twice the base plus it is not.
    add(formula(ErrorSite::RectangularAreaSurface, {"2", "1", "5E4931", "1"}, "Runtime error 205 at 0000:0DC5.\r\n"));
    add(formula(ErrorSite::TriangularVolumeBase, {"7", "1E2500", "1E2500", "1"},
                "Runtime error 205 at 0000:0ED7.\r\n"));
    // The base area is 2.
    add(formula(ErrorSite::TriangularVolumeVolume, {"7", "4", "1", "1E4932"}, "Runtime error 205 at 0000:0EF5.\r\n"));
    add(formula(ErrorSite::RectangularVolumeBase, {"8", "1E4932", "2", "1"}, "Runtime error 205 at 0000:0FE3.\r\n"));
    // The base area is 2.
    add(formula(ErrorSite::RectangularVolumeVolume, {"8", "2", "1", "1E4932"}, "Runtime error 205 at 0000:1001.\r\n"));

    // Regular-polygon solids. With n = 4 the side is R x 1.414 and the base
    // area 2 R^2; the surface areas read R = 5E2465, so that R x R x n is
    // 1E4932 and the base area 5E4931.
    // n = 0: 360 / (n x 2) divides by zero.
    add(formula(ErrorSite::PyramidAreaSide, {"13", "1", "0", "1"}, "Runtime error 200 at 0000:10EF.\r\n"));
    add(formula(ErrorSite::PyramidAreaBase, {"13", "1E2500", "4", "1"}, "Runtime error 205 at 0000:111A.\r\n"));
    add(formula(ErrorSite::PyramidAreaLateral, {"13", "1", "4", "1E4932"}, "Runtime error 205 at 0000:1145.\r\n"));
    // Base area 5E4931 and lateral area 8.49E4931 are finite, their sum is not.
    add(formula(ErrorSite::PyramidAreaSurface, {"13", "5E2465", "4", "6E2465"}, "Runtime error 205 at 0000:1163.\r\n"));
    // The side's sine argument, about 3.14E19, is 2^63 or more.
    add(formula(ErrorSite::PrismAreaSide, {"14", "1", "1E-19", "1"}, "Runtime error 207 at 0000:127B.\r\n"));
    // R x R (1E4932) is finite, its product with n is not.
    add(formula(ErrorSite::PrismAreaBase, {"14", "1E2466", "4", "1"}, "Runtime error 205 at 0000:12A6.\r\n"));
    // f x a (7.07E4931) is finite, its product with n is not.
    add(formula(ErrorSite::PrismAreaLateral, {"14", "1", "4", "5E4931"}, "Runtime error 205 at 0000:12D1.\r\n"));
    // Twice the base area (1E4932) and the lateral area (8.49E4931) are finite, their sum is not.
    add(formula(ErrorSite::PrismAreaSurface, {"14", "5E2465", "4", "3E2465"}, "Runtime error 205 at 0000:12EF.\r\n"));
    // No side is computed: the cosine of pi / n, about 3.14E19, is the first to fault.
    add(formula(ErrorSite::PyramidVolumeBase, {"15", "1", "1E-19", "1"}, "Runtime error 207 at 0000:1407.\r\n"));
    add(formula(ErrorSite::PyramidVolumeVolume, {"15", "1", "4", "1E4932"}, "Runtime error 205 at 0000:1432.\r\n"));
    // pi / n divides by negative zero.
    add(formula(ErrorSite::PrismVolumeBase, {"16", "1", "-0", "1"}, "Runtime error 200 at 0000:1520.\r\n"));
    add(formula(ErrorSite::PrismVolumeVolume, {"16", "1", "4", "1E4932"}, "Runtime error 205 at 0000:154B.\r\n"));
    return rows;
}

const std::vector<SiteRow>& rows() {
    static const std::vector<SiteRow> table = site_rows();
    return table;
}

std::string location_text(ErrorSite site) {
    const textnum::ErrorLocation where = calculator::location_of(site);
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(where.segment),
                  static_cast<unsigned>(where.offset));
    return text;
}

class ErrorSiteRow : public ::testing::TestWithParam<SiteRow> {};

TEST_P(ErrorSiteRow, EndsThereWithTheWholeReport) {
    const SiteRow& row = GetParam();
    ASSERT_NE(row.message.find(" at " + location_text(row.site) + "."), std::string::npos)
        << "the row's message names another site";
    const whole_batch::Outcome outcome = whole_batch::run(row.run);
    EXPECT_EQ(outcome.delivered, row.report + row.message);
    // "Runtime error NNN at ...": the exit code is NNN.
    EXPECT_EQ(outcome.exit_code, std::stoi(row.message.substr(14, 3)));
}

INSTANTIATE_TEST_SUITE_P(Rows, ErrorSiteRow, ::testing::ValuesIn(rows()), [](const auto& info) {
    std::string name = site_name(info.param.site);
    if (*info.param.variant != '\0') name += std::string("_") + info.param.variant;
    return name;
});

// A site added to the table without a row fails here, and so does a row for
// a site said to be out of reach.
TEST(ErrorSiteTable, EverySiteHasARowOrIsOutOfReach) {
    const std::vector<ErrorSite> sites = all_sites();
    ASSERT_FALSE(sites.empty());
    for (ErrorSite site : sites) {
        bool has_row = false;
        for (const SiteRow& row : rows()) has_row = has_row || row.site == site;
        bool out_of_reach = false;
        for (ErrorSite unreachable : UNREACHABLE_SITES) out_of_reach = out_of_reach || unreachable == site;
        EXPECT_NE(has_row, out_of_reach) << site_name(site);
    }
}

}  // namespace
