// PagePainter: painting of a target page (positioning marks, reference area, headers, logo,
// footer, Desk labels, patches, starting lines, borders), its scale, the grid of the
// reference's placed sets and the patch tooltips.
#include "PagePainter.h"

#include "ReferenceFileData.h"
#include "ReferenceFileSet.h"
#include "SuiteEnvironment.h"
#include "TargetDate.h"
#include "TargetLimits.h"
#include "TargetPatchGrid.h"
#include "TargetSettings.h"
#include "Units.h"

#include <QFile>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using TargetLimits::truncToInt;

// The maker's address block under the logo: company, street, town, e-mail, web.
const char *const kAddressLines[5] = {
    "QUORVANE",
    "Farbweg 14",
    "CH-8712 Lindenau, Switzerland",
    "support@quorvane.example",
    "www.quorvane.example",
};

// --- Resource images --------------------------------------------------------------------
// The right-hand header images are TIFF files; Qt may lack a TIFF reader, so they are
// decoded through libtiff from memory when QImage cannot read them.

struct MemoryTiff
{
    // The caller owns the bytes. decodeTiff keeps this struct on its stack for as long as the TIFF
    // is open.
    const QByteArray *bytes;
    // The read position. tiffSeek may set it past the end, and reads there return 0.
    toff_t pos;
};

tmsize_t tiffRead(thandle_t h, void *buf, tmsize_t size)
{
    auto *m = static_cast<MemoryTiff *>(h);
    const toff_t total = static_cast<toff_t>(m->bytes->size());
    // No bytes are read at or past the end, or when the request is not positive.
    if (m->pos >= total || size <= 0)
        return 0;
    // The count is the smaller of the request and the bytes left: asking for 100 at position 950
    // of 1000 copies 50 and leaves pos at 1000.
    const tmsize_t n = static_cast<tmsize_t>(std::min<toff_t>(static_cast<toff_t>(size), total - m->pos));
    std::memcpy(buf, m->bytes->constData() + m->pos, static_cast<size_t>(n));
    m->pos += static_cast<toff_t>(n);
    return n;
}

tmsize_t tiffWrite(thandle_t, void *, tmsize_t)
{
    // The TIFF is opened for reading only, so every write reports zero bytes written.
    return 0;
}

toff_t tiffSeek(thandle_t h, toff_t off, int whence)
{
    auto *m = static_cast<MemoryTiff *>(h);
    const toff_t total = static_cast<toff_t>(m->bytes->size());
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = m->pos;
    else if (whence == SEEK_END)
        base = total;
    // The position is not limited to the data; tiffRead then reads nothing.
    m->pos = base + off;
    return m->pos;
}

int tiffClose(thandle_t)
{
    // Nothing to release: the bytes and the stream belong to decodeTiff's caller and stack.
    return 0;
}

toff_t tiffSize(thandle_t h)
{
    return static_cast<toff_t>(static_cast<MemoryTiff *>(h)->bytes->size());
}

int tiffQuiet(TIFF *, void *, const char *, const char *, va_list)
{
    // Discards every message, so a broken resource only yields a null image.
    return 1; // handled: nothing reaches libtiff's global handlers
}

QImage decodeTiff(const QByteArray &bytes)
{
    MemoryTiff stream{&bytes, 0};
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    // Mode "rm" reads without memory mapping, which matches the null map procedures passed here.
    TIFF *tif = TIFFClientOpenExt("resource", "rm", &stream, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return QImage();
    // Missing tags leave w and h at 0, and the size check below then leaves the image null.
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    QImage image;
    // Artwork is small; anything beyond this is not ours.
    if (w > 0 && h > 0 && w <= 20000 && h <= 20000) {
        // One packed 32-bit RGBA word per pixel: a 200 x 100 image needs 20000 words.
        std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
        // TIFFReadRGBAImageOriented converts the TIFF to 8-bit RGBA with rows from the top. A
        // failed read leaves image null.
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            image = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32);
            for (uint32_t y = 0; y < h; ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(static_cast<int>(y)));
                const uint32_t *src = raster.data() + static_cast<size_t>(y) * w;
                for (uint32_t x = 0; x < w; ++x)
                    line[x] = qRgba(static_cast<int>(TIFFGetR(src[x])), static_cast<int>(TIFFGetG(src[x])),
                                    static_cast<int>(TIFFGetB(src[x])), static_cast<int>(TIFFGetA(src[x])));
            }
        }
    }
    TIFFClose(tif);
    return image;
}

QImage loadImage(const QString &path)
{
    // Qt's own readers are tried first; libtiff is only the fallback.
    QImage image(path);
    if (!image.isNull())
        return image;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    // Only data that begins with a TIFF byte-order mark is passed on. Any other file that Qt could
    // not read gives a null image.
    if (bytes.startsWith("II*") || bytes.startsWith("MM\0*"))
        return decodeTiff(bytes);
    return QImage();
}

// Source images are decoded once; the last scaled copy of each is kept, so repaints at
// one size (every keystroke in the main window) do not rescale them. Pages are painted on
// several threads: the cache is shared under a lock and hands out (implicitly shared) copies.
struct CachedImage
{
    // Decoded once. A null result is cached too, so a missing file is not retried.
    QImage source;
    // Size and mode are the key of the one scaled copy; a request with another size or mode
    // replaces it.
    QSize scaledSize;
    Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio;
    QImage scaled;
};

QMutex &imageCacheLock()
{
    // A function-local static, created on first use and shared by every painting thread.
    static QMutex lock;
    return lock;
}

// Callers must hold imageCacheLock() and use the returned reference only under it, since an insert
// by another caller may move the entry.
CachedImage &cachedImageLocked(const QString &path)
{
    static QHash<QString, CachedImage> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        CachedImage entry;
        entry.source = loadImage(path);
        it = cache.insert(path, entry);
    }
    return it.value();
}

QImage sourceImage(const QString &path)
{
    const QMutexLocker locker(&imageCacheLock());
    // Returned by value, so the caller's copy outlives the lock.
    return cachedImageLocked(path).source;
}

QImage scaledImage(const QString &path, const QSize &size, Qt::AspectRatioMode mode)
{
    const QMutexLocker locker(&imageCacheLock());
    CachedImage &entry = cachedImageLocked(path);
    // A null source or a size that is not positive gives a null image and leaves the cached copy
    // alone.
    if (entry.source.isNull() || size.width() <= 0 || size.height() <= 0)
        return QImage();
    if (entry.scaled.isNull() || entry.scaledSize != size || entry.mode != mode) {
        // Dropping the cache's reference first lets the old pixels go before the new copy is made,
        // unless a caller still shares them.
        entry.scaled = QImage();
        entry.scaled = entry.source.scaled(size, mode, Qt::SmoothTransformation);
        // An opaque image is kept in three bytes a pixel: it is drawn the same, and at
        // 1200 dpi the logo alone is megabytes.
        if (!entry.scaled.hasAlphaChannel() && entry.scaled.format() != QImage::Format_RGB888)
            entry.scaled = entry.scaled.convertToFormat(QImage::Format_RGB888);
        entry.scaledSize = size;
        entry.mode = mode;
    }
    // The returned copy shares pixels with the cache. A later rescale replaces the cache's copy
    // without changing this one.
    return entry.scaled;
}

QString colourSpaceWord(const TargetSettings &s)
{
    // RGB wins when both flags are set; with neither set the word is "NColor".
    if (s.useRGB)
        return QStringLiteral("RGB");
    if (s.useCMYK)
        return QStringLiteral("CMYK");
    return QStringLiteral("NColor");
}

} // namespace

// Per-paint values: the page, the scale, the font unit and the two origins.
struct PagePainter::Painting
{
    QPainter &painter;
    const TargetSettings &s;
    int page;
    double scale;  // pixels per um
    double fontUnit;
    int markX, markY; // mark origin, um
    int originX, originY; // patch-area origin, um
    int ox, oy;       // patch-area origin, pixels

    Painting(QPainter &painter_, const TargetSettings &settings, int page_, double scale_)
        : painter(painter_), s(settings), page(page_), scale(scale_)
    {
        // Point sizes resolve at the surface's logical resolution; the font unit undoes it,
        // so a text is as high on every surface.
        const int dpi = painter.device() ? painter.device()->logicalDpiX() : 96;
        // With unscaledText a font size is in scale units. Otherwise it is also multiplied by 750
        // and by 96 over the surface's dpi. At scale 0.002 and 96 dpi, font(2) asks for 3 points;
        // at 192 dpi it asks for 1.5, which rounds to 2.
        fontUnit = s.unscaledText ? scale : scale * 750.0 * 96.0 / std::max(1, dpi);
        const QPoint mark = s.headerOffset();
        const QPoint origin = s.patchAreaOrigin();
        markX = mark.x();
        markY = mark.y();
        originX = origin.x();
        originY = origin.y();
        // The patch-area origin in pixels, truncated: 25000 um at scale 0.01 gives 250.
        ox = truncToInt(truncToInt(origin.x()) * scale);
        oy = truncToInt(truncToInt(origin.y()) * scale);
    }

    double px(double um) const { return um * scale; }
    // Pixels per mm, the patch grid's unit.
    double gridScale() const { return scale * Units::kMicrometresPerMillimetre; }
    QFont font(double size, int weight = QFont::Normal, bool italic = false) const
    {
        QFont f = painter.font();
        // Rounded to whole points, and never below 1.
        f.setPointSize(std::max(1, static_cast<int>(size * fontUnit + 0.5)));
        f.setWeight(static_cast<QFont::Weight>(weight));
        f.setItalic(italic);
        return f;
    }
    QPen standardPen() const
    {
        // The pen is 200 um wide at the page scale: 2 pixels at scale 0.01.
        return QPen(QBrush(Qt::black), px(200), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    }
    // Black rectangle with inclusive um corners.
    void fillUm(int x1, int y1, int x2, int y2) const
    {
        // Corners are inclusive, so 0 to 2999 um spans 3000 um, or 30 pixels at scale 0.01.
        painter.fillRect(QRect(truncToInt(x1 * scale), truncToInt(y1 * scale), truncToInt((x2 - x1 + 1) * scale),
                               truncToInt((y2 - y1 + 1) * scale)),
                         Qt::black);
    }
};

PagePainter::PagePainter(const TargetSettings &settings) : m_settings(settings) {}

PagePainter::~PagePainter() = default;

// The page fits the tighter side. A 210000 x 297000 um page in 800 x 600 pixels has aspect 0.71,
// below 1.33, so the height decides: 600 / 297000 is about 0.00202 pixels per um.
double PagePainter::scaleFor(const TargetSettings &s, int w, int h, double fallback)
{
    const double pw = s.pageSize.width();
    const double ph = s.pageSize.height();
    // A page of no size is never produced by the layout.
    if (pw <= 0.0 || ph <= 0.0)
        return fallback;
    // A height of 0 or less lets the width decide.
    if (h > 0 && pw / ph < static_cast<double>(w) / h)
        return h / ph;
    return w / pw;
}

QSize PagePainter::fittedSize(const TargetSettings &s, const QSize &container)
{
    const double pw = s.pageSize.width();
    const double ph = s.pageSize.height();
    // About 5 pixels of margin a side. An 800 x 600 container and a 210000 x 297000 um page first
    // give 790 x 1117; that is too high, so the height becomes 590 and the width 417.
    int w = container.width() - 10;
    int h = truncToInt(w / pw * ph);
    if (h > container.height() - 10) {
        h = container.height() - 10;
        w = truncToInt(h / ph * pw);
    }
    return QSize(w, h);
}

void PagePainter::setupPatches(ReferenceFileData *reference, const PatchPlacement &placement)
{
    const TargetSettings &s = m_settings;
    // Each call replaces the grid. The colour cache it points to belongs to this painter and
    // outlives it.
    m_grid = std::make_unique<TargetPatchGrid>();
    m_placement = placement;
    const int columns = s.patchesX;
    const int rows = s.patchesY;
    // The grid is sized and spaced even without a reference, so an empty layout still has its
    // geometry.
    m_grid->create(s.numberOfPages, columns, rows);
    // Settings hold micrometres, while the grid works in millimetres.
    m_grid->setPatchSize(Units::MillimetresFromMicrometres(s.patchSizeX), Units::MillimetresFromMicrometres(s.patchSizeY));
    m_grid->setGap(Units::MillimetresFromMicrometres(s.patchMarginX), Units::MillimetresFromMicrometres(s.patchMarginY));
    m_grid->setBlackWhiteSeparators(s.blackWhiteSeparators);
    m_grid->setAutopositioningBorders(s.autopositioningBorders);
    if (s.startingLinesTintoraDesk)
        m_grid->setStartOffset(1.0);
    // Without a reference or with an empty grid, no sets are placed and no colour cache is
    // attached.
    if (!reference || columns <= 0 || rows <= 0)
        return;
    m_colourCache.prepare(*reference);
    m_grid->setColourCache(&m_colourCache);

    // Each placement marks a separator at its cell, even one that carries no set.
    for (const PlacedSet &placed : placement.placed()) {
        if (placed.set)
            m_grid->placeSet(placed.set, placed.col, placed.row);
        m_grid->markSeparator(placed.col, placed.row, s.invertHorizontal);
    }
    // The flags are negated: the grid assigns its own IDs and names unless the settings ask for
    // the reference's.
    m_grid->assignIdsAndNames(!s.useReferenceID, !s.useReferenceName);
    // The border test compares Lab colours each patch computes once; computed here, pages
    // painted on several threads only read them.
    if (s.autopositioningBorders) {
        double lab[3];
        for (int i = 0; i < m_grid->patchCount(); ++i)
            m_grid->patchAtIndex(i)->lab(lab);
    }
}

double PagePainter::showAt(const QSize &size)
{
    // The size is kept for later painting. The returned scale falls back to scaleFactor for a page
    // of no size.
    m_screenSize = size;
    return scaleFor(m_settings, size.width(), size.height(), m_settings.scaleFactor);
}

QString PagePainter::footerText(int page) const
{
    QString text = QStringLiteral("Created with Quorvane Vantrel ") + QLatin1String(SuiteEnvironment::SuiteVersion) +
                   QStringLiteral(" - Reference File:") + m_settings.pageReferenceName();
    // A page number of 0, or a page count of 0, leaves the footer without "Page x of y".
    if (m_settings.numberOfPages != 0 && page > 0)
        text += QStringLiteral(" Page %1 of %2").arg(page).arg(m_settings.numberOfPages);
    return text;
}

QString PagePainter::tooltipTextAt(const QPointF &position, const QSize &size, int page) const
{
    if (!m_grid)
        return QString();
    const TargetSettings &s = m_settings;
    // Scale and origin are recomputed from the widget size as paintScreen does, so the hit test
    // matches what was drawn.
    const double scale = scaleFor(s, size.width(), size.height(), s.scaleFactor);
    const QPoint origin = s.patchAreaOrigin();
    const long ox = truncToInt(origin.x() * scale);
    const long oy = truncToInt(origin.y() * scale);
    const long x = std::lround(position.x());
    const long y = std::lround(position.y());
    const long dx = x - ox;
    const long dy = y - oy;
    // Points above or left of the patch area lie on no patch.
    if (dx < 0 || dy < 0)
        return QString();
    const TargetPatchGrid &g = *m_grid;
    // Pitch in pixels: a 6 mm patch with a 1 mm gap at 0.01 pixels per um gives 70 pixels.
    const double pitchX = (g.sizeX + g.gapX) * scale * Units::kMicrometresPerMillimetre;
    const double pitchY = (g.sizeY + g.gapY) * scale * Units::kMicrometresPerMillimetre;
    if (x > ox + g.columns * pitchX || y > oy + g.rows * pitchY)
        return QString();
    // A pitch of zero or less would make the division below meaningless, so it yields no tooltip.
    if (pitchX <= 0.0 || pitchY <= 0.0)
        return QString();
    // With a pitch of 70, a point 145 pixels right of the origin lies in column 2.
    const int col = truncToInt(dx / pitchX);
    const int row = truncToInt(dy / pitchY);
    // The right and bottom edges themselves belong to no patch of this page.
    if (col >= g.columns || row >= g.rows)
        return QString();
    return g.tooltipAt(page, col, row);
}

void PagePainter::paintScreen(QPainter &painter, const QSize &size, int page) const
{
    Painting p(painter, m_settings, page, scaleFor(m_settings, size.width(), size.height(), m_settings.scaleFactor));
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Screen painting starts from a white widget area.
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    paintPage(p, true);
}

void PagePainter::paintOutput(QPainter &painter, const QSize &imageSize, int page) const
{
    Painting p(painter, m_settings, page,
               scaleFor(m_settings, imageSize.width(), imageSize.height(), m_settings.scaleFactor));
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(p.standardPen());
    // The white fill stops one pixel short of the image's right and bottom edges.
    painter.fillRect(QRect(0, 0, imageSize.width() - 1, imageSize.height() - 1), Qt::white);
    paintPage(p, false);
}

void PagePainter::paintPage(Painting &p, bool screen) const
{
    const TargetSettings &s = m_settings;
    QPainter &painter = p.painter;
    painter.setPen(p.standardPen());
    painter.setBrush(Qt::NoBrush);
    // The outline ends half a pixel inside the page size.
    painter.drawRect(QRectF(0, 0, p.px(s.pageSize.width()) - 0.5, p.px(s.pageSize.height()) - 0.5));

    // Items are drawn in this order, so later ones (patches, starting lines, borders) lie over the
    // headers and marks.
    if (s.autopositioning)
        drawAutopositioningMarks(p);
    if (s.manualPosPendra || s.manualPosVestra)
        drawManualMarks(p);
    if (s.showReferenceArea)
        drawReferenceArea(p);
    if (s.showLeftHeader) {
        drawLeftHeader(p);
        drawLogo(p);
    }
    if (s.showRightHeader)
        drawRightHeader(p);
    drawFooter(p);
    if (s.deviceDesk)
        drawDeskLabels(p);
    // On output the writers draw patches, frame and borders on the device raster.
    if (screen && m_grid)
        drawPatchesAndFrame(p);
    if (s.startingLinesTintoraDesk)
        drawStartingLines(p);
    if (screen && m_grid && s.autopositioningBorders)
        drawAutopositioningBorders(p);
}

void PagePainter::drawAutopositioningMarks(Painting &p)
{
    const int X = p.markX;
    const int Y = p.markY;
    // XR and YB are the right and bottom mark columns: a 200000 um wide target gives XR = X +
    // 194000.
    const int XR = X + 6000 + truncToInt(p.s.targetSize.width() - 12000);
    const int YB = Y + 6000 + truncToInt(p.s.targetSize.height() - 12000);
    // Two 3000 um squares form the top-left corner. A 3000 um bar runs along the top from X+6000
    // to XR, and another runs down the left from Y+6000 to YB. Past XR come two blocks 6000 and
    // 7000 um long on the top bar's line, and past YB two of the same lengths on the left bar's
    // line.
    p.fillUm(X + 3000, Y, X + 5999, Y + 2999);
    p.fillUm(X, Y + 3000, X + 2999, Y + 5999);
    p.fillUm(X + 6000, Y + 3000, XR - 1, Y + 5999);
    p.fillUm(XR + 3000, Y + 3000, XR + 8999, Y + 5999);
    p.fillUm(XR + 12000, Y + 3000, XR + 18999, Y + 5999);
    p.fillUm(X + 3000, Y + 6000, X + 5999, YB - 1);
    p.fillUm(X + 3000, YB + 3000, X + 5999, YB + 8999);
    p.fillUm(X + 3000, YB + 12000, X + 5999, YB + 18999);
}

void PagePainter::drawManualMarks(Painting &p)
{
    const TargetSettings &s = p.s;
    // Outer ring radius 1700 um, drawn with a 300 um pen, around a filled 650 um dot.
    const float r1 = static_cast<float>(p.px(1700));
    const float r2 = static_cast<float>(p.px(650));
    auto mark = [&](double cx, double cy, const QColor &colour) {
        // Centres are truncated to whole pixels before drawing.
        const QPointF centre(truncToInt(cx), truncToInt(cy));
        p.painter.setPen(QPen(QBrush(colour), p.px(300), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.painter.setBrush(Qt::NoBrush);
        p.painter.drawEllipse(centre, r1, r1);
        p.painter.setBrush(colour);
        p.painter.drawEllipse(centre, r2, r2);
    };
    // With starting lines, the right-hand marks move 2000 um further right.
    const double off = s.startingLinesTintoraDesk ? p.px(2000) : 0.0;
    const double tx = s.targetSize.width();
    const double ty = s.targetSize.height();
    // Three blue marks: at the patch-area origin, at the same x on the target's bottom, and 50000
    // um left of the target's right edge on the top line.
    if (s.manualPosPendra) {
        const QColor blue(0, 0, 160);
        mark(p.ox, p.oy, blue);
        mark(p.ox, p.oy + p.px(ty), blue);
        mark(p.ox + off + p.px(tx - 50000), p.oy, blue);
    }
    // Three black marks: 17500 um below the origin on the left and the right, and one at the
    // target's bottom right.
    if (s.manualPosVestra) {
        mark(p.ox, p.oy + p.px(17500), Qt::black);
        mark(p.ox + 1 + off + p.px(tx), p.oy + p.px(17500), Qt::black);
        mark(p.ox + 1 + off + p.px(tx), p.oy + p.px(ty), Qt::black);
    }
    // The brush is reset so that later items are not filled.
    p.painter.setBrush(Qt::NoBrush);
}

void PagePainter::drawReferenceArea(Painting &p)
{
    const TargetSettings &s = p.s;
    QPainter &painter = p.painter;
    painter.setPen(p.standardPen());
    painter.setBrush(Qt::NoBrush);
    // A 45000 x 30000 um box whose left edge sits at least 4000 um from the page edge, with its
    // top at borderTop.
    painter.drawRect(QRect(truncToInt(p.px(std::max(4000.0, s.borderLeft))), truncToInt(p.px(s.borderTop)), truncToInt(p.px(45000)),
                           truncToInt(p.px(30000))));
    const QString label = QStringLiteral("Reference Area");
    painter.setFont(p.font(2));
    const QRect box = painter.boundingRect(QRect(), Qt::AlignCenter, label);
    const int tw = box.width();
    const int th = box.height();
    // The label is centred on borderLeft + 22500 um, half the box width, with its baseline one
    // text height below borderTop + 31000 um.
    painter.drawText(QPoint(truncToInt(p.px(s.borderLeft + 22500) - tw / 2), truncToInt(p.px(s.borderTop + 31000) + th)), label);

    // Two arrows pointing up into the box, one on either side of the label.
    painter.setBrush(Qt::black);
    const double lx = p.px(s.borderLeft + 22500) - tw / 2.0;
    const double top = p.px(s.borderTop + 31000);
    const double bottom = p.px(s.borderTop + 35000);
    for (int i = 0; i < 2; ++i) {
        // Arrow 0 stands 3000 um left of the label and arrow 1 3000 um right of its end. Each
        // shaft runs 4000 um down from its tip.
        const double x = lx - p.px(3000) + i * (p.px(6000) + tw);
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        // The head is 2000 um high and 2000 um wide at its base, pointing up at the box.
        const QPointF triangle[3] = {QPointF(x, top), QPointF(x - p.px(1000), top + p.px(2000)),
                                     QPointF(x + p.px(1000), top + p.px(2000))};
        painter.drawPolygon(triangle, 3);
    }
    painter.setBrush(Qt::NoBrush);
}

void PagePainter::drawLeftHeader(Painting &p)
{
    const TargetSettings &s = p.s;
    QPainter &painter = p.painter;
    // On Desk pages the column starts at 4000 um; otherwise it starts at the left border, but
    // never before 4000 um.
    const double x0 = s.deviceDesk ? p.px(4000) : p.px(std::max(4000.0, s.borderLeft));
    const QFont boldItalic = p.font(3.6, 700, true);
    const QFont italic = p.font(3.6, QFont::Normal, true);
    const QFont normal = p.font(3.6);
    const QString word = colourSpaceWord(s) + QStringLiteral("- ");
    painter.setFont(italic);
    const QRectF wordBox = painter.boundingRect(QRectF(), Qt::AlignLeft, word);
    // Every line is one height of the italic word, and y steps by it; section breaks add half a
    // line more.
    const double h = wordBox.height();
    const double width = p.px(48000);
    const QTextOption plain;
    QTextOption anywhere;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    painter.setPen(Qt::black);

    // The text block begins 72000 um below the top border.
    double y = p.px(s.borderTop + 72000);
    // A line wider than the column would wrap below its one-line box and be clipped (a
    // 12 mm patch size does not fit at 3.6); such a line is set smaller instead.
    auto fitted = [&](QFont font, const QString &text, double available) {
        // The size drops one point at a time until the text fits. If nothing fits, it ends at 2
        // points.
        for (int size = font.pointSize(); size > 1; --size) {
            font.setPointSize(size);
            // The text is measured on the painter's device, so the width matches the surface it is
            // drawn on.
            if (QFontMetricsF(font, painter.device()).horizontalAdvance(text) <= available)
                break;
        }
        return font;
    };
    auto line = [&](const QFont &font, const QString &text, const QTextOption &option = QTextOption()) {
        // Wrap-anywhere lines keep their size and wrap inside the box; every other line is fitted
        // to the column.
        painter.setFont(option.wrapMode() == QTextOption::WrapAnywhere ? font : fitted(font, text, width));
        painter.drawText(QRectF(x0, y, width, h), text, option);
    };
    line(boldItalic, QStringLiteral("Target information:"));
    y += h;
    line(italic, word);
    // The rest of this line is fitted to what the italic word leaves of the column, and drawn just
    // after it.
    painter.setFont(fitted(normal, QStringLiteral("Profiling Target"), width - wordBox.width()));
    painter.drawText(QRectF(x0 + wordBox.width(), y, width, h), QStringLiteral("Profiling Target"), plain);
    y += h;
    line(normal, s.targetName.isEmpty() ? QObject::tr("NO FILE NAME") : s.targetName, anywhere);
    y += h;
    // Target size in whole millimetres, each truncated: 210000 x 297000 um gives "210x297mm".
    line(normal, QString::number(truncToInt(Units::MillimetresFromMicrometres(s.targetSize.width()))) + QLatin1Char('x') +
                     QString::number(truncToInt(Units::MillimetresFromMicrometres(s.targetSize.height()))) + QStringLiteral("mm"));
    y += h;
    QString size = QString::asprintf("%.1fx%.1f", Units::MillimetresFromMicrometres(s.patchSizeX), Units::MillimetresFromMicrometres(s.patchSizeY));
    // Any comma in the formatted sizes becomes a point, so 6,5 reads 6.5.
    size.replace(QLatin1Char(','), QLatin1Char('.'));
    line(normal, QString::number(s.patchCount) + QStringLiteral(" Patches - ") + size + QStringLiteral("mm"));
    y += h;
    line(normal, QStringLiteral("Page ") + QString::number(p.page) + QLatin1Char('/') +
                     QString::number(s.numberOfPages));
    y += h;
    line(normal, QStringLiteral("Version: ") + s.targetVersion);
    y += 1.5 * h;
    line(boldItalic, QStringLiteral("Printer / Media:"));
    y += h;
    line(normal, s.printerMedia);
    y += 1.5 * h;
    line(boldItalic, QStringLiteral("Created:"));
    y += h;
    // The creation time, to the second.
    line(normal, TargetDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));

    // The maker's address block, one baseline per line.
    const QFont smallItalic = p.font(2.8, QFont::Normal, true);
    const QFont smallNormal = p.font(2.8);
    painter.setFont(smallItalic);
    // h2, the height of the small italic text, is the step between the five lines.
    const double h2 = painter.boundingRect(QRectF(), Qt::AlignLeft, QStringLiteral("QUORVANE")).height();
    // The five lines start 150000 um below the top border; only the first is italic.
    double yb = p.px(s.borderTop + 150000);
    for (int i = 0; i < 5; ++i) {
        painter.setFont(i == 0 ? smallItalic : smallNormal);
        painter.drawText(QPoint(truncToInt(x0), truncToInt(yb)), QString::fromUtf8(kAddressLines[i]));
        yb += h2;
    }
}

void PagePainter::drawLogo(Painting &p)
{
    const TargetSettings &s = p.s;
    // A 48 x 40 mm box in pixels. The logo is scaled to fit inside it and keeps its aspect ratio.
    const QSize box(truncToInt(p.px(48000)), truncToInt(p.px(40000)));
    const QImage logo = scaledImage(QStringLiteral(":/General/Resources/Images/LogoQuorvane.jpg"), box,
                                     Qt::KeepAspectRatio);
    const double x = s.deviceDesk ? 2000.0 : std::max(2000.0, s.borderLeft);
    // The logo sits 126000 um below the top border.
    p.painter.drawImage(QPoint(truncToInt(p.px(x)), truncToInt(p.px(s.borderTop + 126000))), logo);
}

void PagePainter::drawRightHeader(Painting &p)
{
    const TargetSettings &s = p.s;
    // u is pixels per image unit: one millimetre at the page scale, or 4 um when unscaledText is
    // set.
    const double u = s.unscaledText ? 4.0 * p.scale : Units::kMicrometresPerMillimetre * p.scale;
    const double usable = s.pageSize.width() - s.borderLeft - s.borderRight;
    const QString first = s.useRGB ? QStringLiteral(":/General/Resources/Images/insert_1_RGB.tif")
                                   : QStringLiteral(":/General/Resources/Images/insert_1_CMYK.tif");
    const QString second = s.useRGB ? QStringLiteral(":/General/Resources/Images/insert_2_RGB.tif")
                                    : QStringLiteral(":/General/Resources/Images/insert_2_CMYK.tif");
    // The height hm is in units, and the width follows the source aspect ratio, truncated to whole
    // units: a 300 x 600 source at hm 70 gives 35 x 70 units.
    auto draw = [&](const QString &path, double hm, QPoint at) {
        const QImage source = sourceImage(path);
        // A missing or unreadable resource is skipped without a message.
        if (source.isNull() || source.height() <= 0)
            return;
        const int wm = truncToInt(static_cast<double>(source.width()) / source.height() * hm);
        const QImage image = scaledImage(path, QSize(truncToInt(wm * u), truncToInt(hm * u)), Qt::IgnoreAspectRatio);
        p.painter.drawImage(at, image);
    };
    // The small image sits 17000 um left of the right border and 1000 um below the top border.
    draw(first, 12, QPoint(truncToInt(p.px(usable + s.borderLeft - 17000)), truncToInt(p.px(s.borderTop + 1000))));
    // The tall image sits 19000 um left of the right border. It is centred vertically for a 70000
    // um height and moved by the top border less the bottom border.
    draw(second, 70,
         QPoint(truncToInt(p.px(usable + s.borderLeft - 19000)),
                truncToInt(p.px(s.borderTop - s.borderBottom) + p.px(s.pageSize.height() - 70000) * 0.5)));
}

void PagePainter::drawFooter(Painting &p) const
{
    const TargetSettings &s = p.s;
    QPainter &painter = p.painter;
    const QString text = footerText(p.page);
    painter.setFont(p.font(2));
    painter.setPen(Qt::black);
    const QRect box = painter.boundingRect(QRect(), Qt::AlignLeft, text);
    const int tw = box.width();
    const int th = box.height();
    // Centred under the target; a target narrower than the line keeps it between the target's
    // left edge (the marks and headers lie left of it) and the right header or the border.
    const int targetLeft = truncToInt(p.px(p.originX));
    const double rightEdge = s.showRightHeader ? s.pageSize.width() - s.borderRight - 19000.0
                                               : s.pageSize.width() - s.borderRight;
    // Clamped to the target's left edge and the right limit: with the target at 100 pixels, a
    // centred start of 50 becomes 100.
    int x = truncToInt(p.px(p.originX + s.targetSize.width() * 0.5)) - tw / 2;
    x = std::max(targetLeft, std::min(x, truncToInt(p.px(rightEdge)) - tw));
    painter.drawText(QPoint(x, truncToInt(p.px(p.originY + s.targetSize.height() + 2000) + th)), text);
}

void PagePainter::drawDeskLabels(Painting &p)
{
    const TargetSettings &s = p.s;
    QPainter &painter = p.painter;
    painter.setFont(p.font(2.5));
    painter.setPen(QPen(QBrush(Qt::black), p.px(100)));
    painter.setBrush(Qt::NoBrush);
    const double pitchX = p.px(s.patchSizeX + s.patchMarginX);
    const double pitchY = p.px(s.patchSizeY + s.patchMarginY);
    const double boxWidth = p.px(7000);
    // Row labels sit in 7000 um boxes. The left ones end 2000 um before the patch area; the right
    // ones start 2000 um, plus at least 2000 um, past the target's right edge.
    const double leftX = p.ox - p.px(2000) - p.px(7000);
    const double rightX = p.ox + p.px(s.targetSize.width() + 2000 + std::max(2000.0, s.patchMarginX));
    const float shift = static_cast<float>(p.px(1250));
    for (int r = 0; r < s.patchesY; ++r) {
        // rowLetters takes the 1-based row number.
        const QString letters = TargetPatchGrid::rowLetters(r + 1);
        // Each box is one pitch high and centred 1250 um below row r's start line.
        const double top = p.oy + (r - 0.5) * pitchY + shift;
        painter.drawText(QRectF(leftX, top, boxWidth, pitchY), Qt::AlignRight | Qt::AlignVCenter, letters);
        painter.drawText(QRectF(rightX, top, boxWidth, pitchY), Qt::AlignLeft | Qt::AlignVCenter, letters);
    }
    for (int c = 0; c < s.patchesX; ++c) {
        // Column numbers are 1-based. Their boxes are one pitch high, lie above the patch area and
        // are shifted right by half a margin.
        const QRectF box(p.ox + c * pitchX + p.px(s.patchMarginX * 0.5), p.oy - p.px(1000) - pitchY, pitchX, pitchY);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom, QString::number(c + 1));
    }
}

void PagePainter::drawPatchesAndFrame(Painting &p) const
{
    const TargetSettings &s = p.s;
    // Patches start half a margin inside the patch-area origin and use the grid's pixels-per-mm
    // scale.
    m_grid->paintPatches(p.painter, p.page, p.gridScale(), p.ox + p.px(s.patchMarginX * 0.5), p.oy + p.px(s.patchMarginY * 0.5));
    // With starting lines, the frame starts 1000 um further right, past the width of the left
    // starting line.
    const double off1 = s.startingLinesTintoraDesk ? p.px(1000) : 0.0;
    p.painter.setPen(p.standardPen());
    p.painter.setBrush(Qt::NoBrush);
    p.painter.drawRect(QRectF(p.ox + off1, p.oy, p.px(s.targetSize.width()), p.px(s.targetSize.height())));
}

void PagePainter::drawStartingLines(Painting &p)
{
    const TargetSettings &s = p.s;
    p.painter.setPen(QPen(Qt::black, 1));
    p.painter.setBrush(Qt::black);
    const int X = p.ox;
    const int Y = p.oy;
    const double e = p.px(50);
    const double height = p.px(s.targetSize.height()) + e;
    // Two solid bars 1000 um wide that start 50 um above the target and run to its bottom edge.
    // The first is at the origin; the second sits just past the first bar plus the target width.
    p.painter.drawRect(QRectF(X, Y - e, p.px(1000), height));
    p.painter.drawRect(QRectF(X + p.px(1000) + p.px(s.targetSize.width()), Y - e, p.px(1000), height));
    p.painter.setBrush(Qt::NoBrush);
}

void PagePainter::drawAutopositioningBorders(Painting &p) const
{
    const TargetSettings &s = p.s;
    // Uses the same origin as paintPatches, so the borders line up with the patches.
    m_grid->paintBorders(p.painter, p.page, p.gridScale(), p.ox + p.px(s.patchMarginX * 0.5), p.oy + p.px(s.patchMarginY * 0.5));
}
