#pragma once
// Length units of the target geometry, and the scale of RGB device values, converted here
// and nowhere else.
//
// Geometry is held in micrometres (µm); the dialogs and texts show millimetres (mm); page
// files are made in pixels at the target's resolution (dots per inch) and DCS headers in
// PostScript points (1/72 inch). The page files depend on the exact rounding, so each
// conversion keeps the order of operations the page writers have always used.

namespace Units
{
constexpr double kMicrometresPerMillimetre = 1000.0;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kInchesPerMillimetre = 0.03937007874015748; // 1 / 25.4
constexpr double kPointsPerInch = 72.0;

constexpr double MillimetresFromMicrometres(double um) { return um / kMicrometresPerMillimetre; }
constexpr double MicrometresFromMillimetres(double mm) { return mm * kMicrometresPerMillimetre; }

// Pixels (not yet rounded) of `um` at `dpi`: um / 1000 / 25.4 × dpi.
constexpr double PixelsFromMicrometres(double um, double dpi)
{
    return um / kMicrometresPerMillimetre / kMillimetresPerInch * dpi;
}

// Pixels of the page edge `um` at `dpi` as the TIFF page size is computed: dpi × um / 25.4 / 1000.
// Differs from PixelsFromMicrometres in the last bit for a few sizes, so both stay.
constexpr double PagePixelsFromMicrometres(double um, double dpi)
{
    return dpi * um / kMillimetresPerInch / kMicrometresPerMillimetre;
}

// Pixels of one millimetre at `dpi`.
constexpr double PixelsPerMillimetre(double dpi) { return dpi * kInchesPerMillimetre; }
// Pixels of a quarter millimetre (the target frame) at `dpi`.
constexpr double PixelsPerQuarterMillimetre(double dpi) { return dpi * 0.00984251968503937; }

// PostScript points of `mm`: mm × 720 / 254.
constexpr double PointsFromMillimetres(double mm) { return mm * 720.0 / 254.0; }

// RGB device values: levels 0-255 in references, per cent in ArgyllCMS's chart files (the
// inverse of the reader's per cent × 255 / 100).
constexpr double PercentFromRgbLevel(double level) { return level * 100.0 / 255.0; }
}
