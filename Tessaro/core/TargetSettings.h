// The record of one target: instrument flags, apertures, page furniture options,
// papers and borders, patch grid and patch sizes, pages, texts and file names,
// with the geometry shared by the layout, the painter and the writers.
//
// Every length is in micrometres (um). The main window owns the one record;
// dialogs and painters get a pointer and change the public fields in place.
#pragma once

#include "PaperSize.h"

#include <QList>
#include <QPoint>
#include <QSizeF>
#include <QString>

class QDataStream;

class TargetSettings
{
public:
    // Every field takes its default and `papers` gets the factory list.
    TargetSettings();

    // Clears `papers` and appends the seven factory papers in their fixed order.
    void restoreFactoryPapers();
    QList<PaperSize> factoryPapers() const;

    // Top-left corner of the header area of a page (um, truncated to whole um).
    QPoint headerOffset() const;
    // The Pendra family reads from this distance of the header from the left paper edge (um).
    static constexpr double kPendraMinHeaderOffset = 60000;
    // The least left border (um) that keeps the header offset within the instrument's limit
    // with the page content as it is; 0 for instruments without that limit.
    double minimumLeftBorder() const;
    // Whether the instrument has the minimum target size (Vestra, Vestra zq, Pendra).
    bool hasMinimumTargetSize() const { return deviceVestra || deviceVestrazq || devicePendra; }
    static constexpr double kMinTargetSize = 50000; // um, both axes
    // Top-left corner of the first patch: the header offset, moved past the
    // autopositioning band when it is drawn.
    QPoint patchAreaOrigin() const;
    QPointF borderOrigin() const;
    // Paper size less the four borders.
    QSizeF printableSize() const;
    // The paper the TIFF and PDF pages are made at: the selected paper of the list, else
    // pageSize (um).
    QSizeF selectedPaperSize() const;
    // Area the patch grid of one page may occupy, after the page furniture and
    // the instrument's target area cap.
    QSizeF availableTargetSize() const;
    // Whether the pages get a verification frame: switched on, and a grid of at least 3 x 3,
    // so that the frame leaves cells for patches inside.
    bool hasVerificationFrame() const;
    // Patches of the verification frame around each page, 0 without a frame.
    int verificationPatchCount() const;

    // XML target definition beside a saved target; false when it could not be written.
    // The reference file the pages name: pageReferenceOverride, else referenceFile's name.
    QString pageReferenceName() const;
    // `reason`, when given, receives why the file could not be written.
    bool writeTargetDefinition(const QString &path, int numberOfPatches, QString *reason = nullptr) const;

    // Binary record of the user settings file "TessaroDefaultValues.txt".
    void writeToStream(QDataStream &out) const;
    // Reads the whole record or nothing: on any failure the record is unchanged.
    bool readFromStream(QDataStream &in);

    int patchesX = 45;
    int patchesY = 33;
    int desiredPatchesX = 0; // 0 = no wish
    int desiredPatchesY = 0;
    int columnLimit = 0;     // only non-zero inside one layout run
    int rowLimit = 0;
    int patchCount = 1485;
    QSizeF targetSize{220000, 170000}; // um
    QSizeF pageSize{297000, 210000};   // um
    QList<PaperSize> papers;
    bool deviceDesk = false;
    bool devicePrinton = false;
    bool deviceVestra = true;
    bool deviceVestrazq = false;
    bool deviceVestrazqTextile = false;
    bool devicePendra = false;
    bool useRGB = true;
    bool useCMYK = false;
    bool useNColor = false;
    bool aperture2mm = false;
    bool aperture6mm = false;
    bool aperture8mm = true;
    double scaleFactor = 0.001; // pixels per um of the current painting
    int numberOfPages = 1;
    double patchMarginX = 500;  // um
    double patchMarginY = 500;  // um
    double patchSizeX = 5500;   // um, output of the layout
    double patchSizeY = 5500;   // um
    double minPatchSizeX = 5500; // um, base patch size every layout run starts from
    double minPatchSizeY = 5500; // um
    QString printerMedia;
    QString targetName;
    QString targetVersion;
    QString comment;
    bool autopositioning = true;
    bool manualPosVestra = true;
    bool manualPosPendra = false;
    bool startingLinesTintoraDesk = false;
    bool blackWhiteSeparators = false;
    bool autopositioningBorders = false;
    bool unscaledText = false;
    bool showLeftHeader = true;
    bool showReferenceArea = true;
    bool showRightHeader = false;
    bool invertHorizontal = false;
    bool invertVertical = false;
    double borderLeft = 0;   // um
    double borderRight = 0;  // um
    double borderTop = 0;    // um
    double borderBottom = 0; // um
    bool rowByRow = true;
    bool fillPage = true;
    QString referenceFile;     // full path of the loaded reference
    QString referenceFileName; // file name of the saved reference
    // The reference the pages name when it is not referenceFile's own (a saved target made
    // again names the file it was first made from); empty otherwise.
    QString pageReferenceOverride;
    bool advancedMode = false;
    bool useReferenceID = true;
    bool useReferenceName = false;
    QString reservedText;
    bool random = false;
    bool verificationPatches = false;
    int resolution = 0; // dpi; 0 until the save flow sets it from the dpi box
    QString previewFile;
    bool optimizeTilePosition = false;

    // Factory papers, kept apart from `papers` so a deleted one can be brought back.
    PaperSize paperA4;
    PaperSize paperTintoraDesk;
    PaperSize paperTintoraDeskFlatbed;
    PaperSize paperVestrazq;
    PaperSize paperVestrazqTextile;
    PaperSize paperVestraWrn;
    PaperSize paperPendrazq;
};
