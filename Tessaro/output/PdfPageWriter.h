// PDF target files: every page of the target as one page of one PDF, meant for a RIP.
// Patches are filled rectangles in the reference's own device values (DeviceRGB,
// DeviceCMYK, or one DeviceN space naming every ink of the reference); the page furniture
// is replayed from the page painter as vectors and text in embedded fonts. The file
// carries the suite's CMYK profile as output intent and no ICC-based colour space, no
// transparency, so a RIP prints the numbers as they stand.
//
// Glossary: ink = one colorant of a DeviceN space, named as in the reference; tint = an
// ink amount 0..1; alternate = the CMYK a viewer shows for 100 % of an ink (tint transform
// of the DeviceN space); black tints = the tints black furniture gets (the black channel
// alone, or the maximum-ink mixture, as on the raster pages).
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <lcms2.h>

class QColor;
struct FurnitureItem;
struct RasterPatchLayout;
class TargetSettings;
class RasterPageSource;
class ReferenceFileData;
class ReferenceFileSet;
class PagePainter;

// The colour space of one PDF target file.
struct PdfColourModel
{
    enum Kind { RGB, CMYK, DeviceN };

    Kind kind = CMYK;
    std::vector<std::string> inks;                   // DeviceN: ink names (UTF-8), in channel order
    std::vector<std::array<double, 4>> alternates;   // DeviceN: CMYK 0..1 of 100 % of each ink
    bool processFirst = false;                       // DeviceN: inks 0..3 are C, M, Y, K
    std::vector<double> black;                       // black tints, one per component

    int components() const { return kind == RGB ? 3 : kind == CMYK ? 4 : static_cast<int>(inks.size()); }

    // The model of `reference`; false with `error` when it cannot be written (no device
    // values, an ink without a name or a name used twice). `cmykProfile` converts the inks'
    // display colours into their alternates.
    static bool forReference(ReferenceFileData &reference, cmsHPROFILE cmykProfile, PdfColourModel *model,
                             QString *error);
    // Components of a set: its device values on the 0..1 scale (RGB / 255, per cent / 100),
    // as exact as the file gives them; written rounded to five decimals, so every 8- and
    // 16-bit level reads back as itself.
    std::vector<double> patchComponents(const ReferenceFileSet &set) const;
};

// The PostScript calculator program (function type 4) of a DeviceN tint transform: each
// CMYK output is the sum of the tints times the inks' alternates, clipped to 1.
std::string TintTransformProgram(const std::vector<std::array<double, 4>> &alternates);

// A date in PDF form "D:YYYYMMDDHHmmSSZ" (UTC): from SOURCE_DATE_EPOCH when it is set to a
// number of seconds, else the current time.
std::string PdfDocumentDate();

// The PDF/X identification the files carry, in the document information and the metadata.
inline constexpr char kPdfXVersion[] = "PDF/X-4";
inline constexpr char kPdfCreator[] = "Quorvane Vantrel";
inline constexpr char kPdfProducer[] = "Quorvane Vantrel (PoDoFo)";

// The XMP metadata packet of a target PDF titled `title`, made at `pdfDate` (PdfDocumentDate
// form): title, dates, tools, Trapped, document IDs and the PDF/X version, as the document
// information gives them.
std::string PdfXmpMetadata(const QString &title, const std::string &pdfDate);
// sRGB as an ICC profile (lcms2's built-in), without a creation time.
QByteArray SrgbProfileBytes();

class PdfPageWriter
{
public:
    // Writer on the application's page painter (not owned).
    explicit PdfPageWriter(const PagePainter &painter);
    // Writer on any page source (not owned, must outlive the writer).
    explicit PdfPageWriter(const RasterPageSource &source);
    ~PdfPageWriter();

    PdfPageWriter(const PdfPageWriter &) = delete;
    PdfPageWriter &operator=(const PdfPageWriter &) = delete;

    // False when the writer cannot work at all (see errorString()).
    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }
    const PdfColourModel &colourModel() const { return m_model; }

    // basePath + ".pdf".
    static QString filePath(const QString &basePath);
    // Writes pages 1..numberOfPages into basePath + ".pdf". The file appears under its
    // name only when it was written completely; false with errorString() otherwise.
    bool write(const QString &basePath);

    // Called as page k (1-based) starts; false stops the file, which then fails with the
    // error "Cancelled".
    void setPageStarted(std::function<bool(int page)> started) { m_pageStarted = std::move(started); }

private:
    struct Document;
    void setup();
    QString startDocument(Document &d, const TargetSettings &s) const;
    QString drawFurniture(Document &d, const FurnitureItem &item) const;
    void drawImage(Document &d, const FurnitureItem &item) const;
    void drawPatches(Document &d, const RasterPatchLayout &layout, int page) const;
    // Device components of an sRGB furniture colour.
    std::vector<double> furnitureComponents(const QColor &colour) const;
    bool fail(const QString &text);
    void setError(const QString &text);

    std::unique_ptr<RasterPageSource> m_ownedSource;
    const RasterPageSource *m_source = nullptr;
    ReferenceFileData *m_reference = nullptr;
    PdfColourModel m_model;
    cmsHPROFILE m_cmykProfile = nullptr;
    cmsHPROFILE m_srgbProfile = nullptr;
    cmsHTRANSFORM m_toCmyk = nullptr;  // sRGB 8 bit -> CMYK 16 bit
    cmsHTRANSFORM m_toGray = nullptr;  // sRGB 8 bit -> gray 8 bit (N-colour inks without CMYK)
    std::function<bool(int page)> m_pageStarted;
    QString m_error;
    bool m_valid = true;
};
