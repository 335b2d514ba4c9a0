// The calculator's table of error locations.
//
// A run-time error message names the place that detected the error as
// "SSSS:OOOO". Every check of the batch run and the report lines, and every
// statement of a formula that can fault, is listed here with a fixed offset
// of its own, so that a message tells the places apart and reads the same in
// every build. All of them lie in the calculator's code, the program's first
// code segment, so the segment part is always 0000. The offsets grow in the
// order of the calculator's code, as addresses would, but they are names,
// never addresses: keep each value once assigned, and give a new place a new
// value.
#pragma once

#include <cstdint>

#include "textnum/arithmetic_faults.hpp"
#include "textnum/termination.hpp"

namespace calculator {

enum class ErrorSite : std::uint16_t {

    // Checks of the batch run.
    ConsoleOpened = 0x0043,
    BannerRuleTop = 0x0061,
    BannerTitle = 0x0077,
    BannerAuthors = 0x008D,
    BannerLicence1 = 0x00A3,
    BannerLicence2 = 0x00B9,
    BannerRuleBottom = 0x00CF,
    ConsoleClosed = 0x00E2,
    ReportHeader = 0x0100,
    HeaderRule = 0x0116,
    CommandLineRead = 0x0139,
    CompletionLine = 0x01C4,
    ClosingRemark = 0x01DA,
    FinalHandOver = 0x01F0,  // the report's last block, at the normal end

    // Checks of the report-line pieces.
    TitleLine = 0x0236,
    ValueLine = 0x026B,
    PiLineQuotient = 0x02A1,  // the division by pi, in its command's stage (cannot fault; named all the same)
    PiLine = 0x02CE,
    RuleLine = 0x02F3,
    TextLine = 0x0318,

    // Faulting statements of the round solids.
    CylinderAreaBase = 0x0354,
    CylinderAreaLateral = 0x0372,
    CylinderAreaSurface = 0x0390,
    ConeSlantBase = 0x04A8,
    ConeSlantLateral = 0x04C6,
    ConeSlantSurface = 0x04E4,
    ConeHeightBase = 0x05FC,
    ConeHeightLateral = 0x061A,
    ConeHeightSurface = 0x0645,
    SphereAreaGreatCircle = 0x075D,
    SphereAreaSurface = 0x077B,
    CylinderVolumeBase = 0x0869,
    CylinderVolumeVolume = 0x0887,
    ConeVolumeBase = 0x09AB,
    ConeVolumeVolume = 0x09C9,
    SphereVolumeCube = 0x0AED,
    SphereVolumeVolume = 0x0B0B,

    // Faulting statements of the flat-faced prisms.
    TriangularAreaBase = 0x0BF9,
    TriangularAreaLateral = 0x0C17,
    TriangularAreaSurface = 0x0C35,
    RectangularAreaFront = 0x0D4D,
    RectangularAreaSide = 0x0D6B,
    RectangularAreaBase = 0x0D89,
    RectangularAreaLateral = 0x0DA7,
    RectangularAreaSurface = 0x0DC5,
    TriangularVolumeBase = 0x0ED7,
    TriangularVolumeVolume = 0x0EF5,
    RectangularVolumeBase = 0x0FE3,
    RectangularVolumeVolume = 0x1001,

    // Faulting statements of the regular-polygon solids.
    PyramidAreaSide = 0x10EF,
    PyramidAreaBase = 0x111A,
    PyramidAreaLateral = 0x1145,
    PyramidAreaSurface = 0x1163,
    PrismAreaSide = 0x127B,
    PrismAreaBase = 0x12A6,
    PrismAreaLateral = 0x12D1,
    PrismAreaSurface = 0x12EF,
    PyramidVolumeBase = 0x1407,
    PyramidVolumeVolume = 0x1432,
    PrismVolumeBase = 0x1520,
    PrismVolumeVolume = 0x154B,
};

inline constexpr textnum::ErrorLocation location_of(ErrorSite site) {
    return textnum::ErrorLocation{0x0000, static_cast<std::uint16_t>(site)};
}

// The calculator's checks and fault sites, by name.
inline void check_pending_error(ErrorSite site) { textnum::check_pending_error(location_of(site)); }
inline void fault_site(ErrorSite site) { textnum::fault_site(location_of(site)); }

}  // namespace calculator
