// DCS 2.0 page files: DOS EPS header, main PostScript part, appended plates, TIFF preview.
#include "DCSWriter.h"

#include "OutputFile.h"

#include "ColorUtilQt.h"
#include "EmbeddedProfiles.h"
#include "ReferenceFileData.h"
#include "TargetDate.h"
#include "TargetSettings.h"
#include "Units.h"

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Copy buffer size for appendPlates: each read and write moves at most this many bytes, so a
// 120000-byte plate goes over in three rounds of 51200, 51200 and 17600.
constexpr qint64 kPlateCopyChunk = 51200;  // bytes
// Width of the blank field reserved after each "%%PlateFile:" entry. appendPlates later overwrites
// its start with "offset length", and any blanks left over stay on that line as trailing spaces.
constexpr int kPlateFieldBlanks = 33;
// Size of the TIFF block built in appendTiffPreview. 8 header bytes, a 2-byte entry count, 14
// entries of 12 bytes and a 4-byte next-directory link make 182. Three 2-byte bits-per-sample
// values bring it to 188, and two 8-byte resolutions to 204, where the pixels start.
constexpr int kTiffPreviewPixelOffset = 204;

// Little-endian 16-bit encoder, low byte first: 0x1234 becomes the bytes 34 12.
QByteArray le16(uint16_t v)
{
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(v & 0xFF);
    b[1] = static_cast<char>(v >> 8);
    return b;
}

// Little-endian 32-bit value built from two le16 halves, low half first, as the DOS EPS header and
// the TIFF block need.
QByteArray le32(uint32_t v)
{
    return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16));
}

// Big-endian 16-bit encoder, high byte first, used for the binary resource data that
// photoshopLines hex-encodes into comments.
QByteArray be16(uint16_t v)
{
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(v >> 8);
    b[1] = static_cast<char>(v & 0xFF);
    return b;
}

QByteArray be32(uint32_t v)
{
    return be16(static_cast<uint16_t>(v >> 16)) + be16(static_cast<uint16_t>(v & 0xFFFF));
}

// Three-decimal text. QString::number ignores the system locale, so the decimal separator is
// always a dot.
QString fixed3(double v)
{
    return QString::number(v, 'f', 3);
}

// Length-prefixed Latin-1 name: one length byte, then the bytes, so "Cyan" takes 5 bytes and
// "Magenta" 8.
QByteArray pascalString(const QString &name)
{
    const QByteArray bytes = name.toLatin1();
    QByteArray out;
    out.append(static_cast<char>(bytes.size() & 0xFF));
    out.append(bytes);
    return out;
}

// Builds the 14-byte display record of one channel: a 2-byte colour-space field, three 16-bit
// components, two more 2-byte fields, a kind byte and a zero byte. photoshopLines counts on
// exactly 14 bytes per channel.
QByteArray channelDisplayInfo(const std::array<float, 3> &rgb)
{
    QByteArray out = be16(0); // RGB
    for (float c : rgb)
        out += be16(static_cast<uint16_t>(std::clamp(std::trunc(static_cast<double>(c) * 65535.0), 0.0, 65535.0)));
    out += be16(0);
    out += be16(0); // opacity
    out.append(static_cast<char>(2)); // spot
    out.append('\0');
    return out;
}

// Upper-case hex text, two characters per byte, as the resource comment lines carry it.
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// One TIFF directory entry (little-endian); a SHORT value sits in the first two bytes.
QByteArray tiffEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    // Tag, type and count fill 8 bytes, and the 4-byte value field follows, so every entry is 12
    // bytes.
    QByteArray e = le16(tag) + le16(type) + le32(count);
    // Any other type or count writes the full 32-bit value. That includes tag 258 with three
    // SHORTs, where the value is an offset to the data.
    if (type == 3 && count == 1)
        e += le16(static_cast<uint16_t>(value)) + le16(0);
    else
        e += le32(value);
    return e;
}

} // namespace

void DcsPreviewSize(int width, int height, int &previewWidth, int &previewHeight)
{
    // Single precision on purpose: 4491 / 18 is 249.5, which must round to 250.
    auto rnd = [](float x) { return static_cast<int>(x + 0.5f); };
    // s starts at 100, so width * s / 18 is the uncapped preview size. A 4491-pixel width gives
    // 24950, which is over 250, so s becomes 1 and 249.5 rounds to 250. A 3000-pixel height then
    // gives 166.7, which rounds to 167.
    float s = 100.0f;
    if (width > 0 && rnd(static_cast<float>(width) * s / 18.0f) > 250)
        s = 4491.0f / static_cast<float>(width);
    // The height test uses the s already lowered for the width, so the longer side sets the final
    // scale. For 2000 x 5000, s first becomes 2.2455, then the height's 623.75 sets s = 0.8982,
    // which gives 100 x 250.
    if (height > 0 && rnd(static_cast<float>(height) * s / 18.0f) > 250)
        s = 4491.0f / static_cast<float>(height);
    // Each side is at least 1 pixel, also for zero or negative sizes, which skip both caps.
    previewWidth = std::max(1, rnd(static_cast<float>(width) * s / 18.0f));
    previewHeight = std::max(1, rnd(static_cast<float>(height) * s / 18.0f));
}

// The micrometres pass through a float millimetre value before the point conversion, so the result
// carries float rounding; 210000 um becomes 210 mm.
float DcsPointsFromMicrometres(int um)
{
    // The millimetres are a float, as DCS headers have always been computed.
    const float mm = static_cast<float>(um) / static_cast<float>(Units::kMicrometresPerMillimetre);
    return static_cast<float>(Units::PointsFromMillimetres(static_cast<double>(mm)));
}

// ---- DcsOutput ----

DcsOutput::DcsOutput() = default;

// Cancelling here means a DcsOutput destroyed before a successful close() removes its temporary
// plates and leaves the target path as it was.
DcsOutput::~DcsOutput()
{
    cancel();
}

// Keeps only the first message, so errors raised while unwinding do not hide the cause. The cancel
// makes m_main null, after which writePreviewRow, writeScanline and close all fail. It returns
// false so callers can write "return fail(...)".
bool DcsOutput::fail(const QString &text)
{
    if (m_error.isEmpty())
        m_error = text;
    cancel();
    return false;
}

// QSaveFile::cancelWriting discards the file's pending content, so a later commit cannot replace
// the target. The reset then marks the object as not open.
void DcsOutput::cancel()
{
    if (m_main) {
        m_main->cancelWriting();
        m_main.reset();
    }
    m_plates.clear(); // QTemporaryFile removes its file
    m_preview.clear();
}

// A short or failed write becomes the object's error through fail(), which also cancels the whole
// page.
bool DcsOutput::writeBytes(QIODevice &device, const QByteArray &bytes)
{
    if (!WriteAllBytes(device, bytes.constData(), bytes.size()))
        return fail(QStringLiteral("Write failed: %1").arg(device.errorString()));
    return true;
}

// Each line ends in a single LF byte.
bool DcsOutput::writeText(QIODevice &device, const QString &line)
{
    // Characters outside Latin-1 become "?".
    return writeBytes(device, line.toLatin1() + '\n');
}

// These header comments are shared by the main part and every plate, so all of them carry the same
// title, date and bounding box.
QStringList DcsOutput::commonHeaderLines() const
{
    // A fixed English locale keeps day and month names independent of the system language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const double w = m_format.boundingWidth, h = m_format.boundingHeight;
    // BoundingBox rounds to whole points, so 595.28 becomes 595. The hi-res box adds 0.0005 before
    // rounding to three decimals, so 595.2754 prints as 595.276.
    return {
        QStringLiteral("%!PS-Adobe-3.0 EPSF-3.0"),
        QStringLiteral("%%Creator: %1").arg(QStringLiteral("Quorvane Vantrel")),
        QStringLiteral("%%Title: %1").arg(m_format.title),
        QStringLiteral("%%CreationDate: ") + english.toString(m_format.created, QStringLiteral("dddd MMMM dd yyyy HH:mm:ss")),
        QStringLiteral("%%BoundingBox: 0 0 %1 %2").arg(static_cast<int>(w + 0.5)).arg(static_cast<int>(h + 0.5)),
        QStringLiteral("%%HiResBoundingBox: 0 0 %1 %2").arg(fixed3(w + 0.0005), fixed3(h + 0.0005)),
    };
}

// Builds the binary resource block as hex comment lines: first the channel names as
// length-prefixed strings, then one 14-byte display record per channel, both in plate order.
QStringList DcsOutput::photoshopLines() const
{
    const int channels = m_format.channels();
    int s = 0;
    for (const QString &name : m_format.plateNames)
        s += static_cast<int>(pascalString(name).size());
    // p pads the names data to an even length. For "Cyan" and "Magenta", s is 5 + 8 = 13, so p = 1
    // and a "00" byte follows the names.
    const int p = s % 2;
    QStringList lines;
    // The declared length is two 12-byte resource heads (8 fixed bytes plus a 4-byte length each),
    // the padded names and 14 bytes per channel. For those two names that is 24 + 13 + 1 + 28 =
    // 66.
    lines << QStringLiteral("%BeginPhotoshop: %1").arg(24 + s + p + 14 * channels);
    for (int i = 0; i < channels; ++i) {
        const QString bytes = hex(pascalString(m_format.plateNames[i]));
        // Only the first name line carries the resource head and the unpadded names length s; each
        // further name gets its own line.
        if (i == 0)
            lines << QStringLiteral("% 3842494D03EE0000") + hex(be32(static_cast<uint32_t>(s))) + bytes;
        else
            lines << QStringLiteral("% ") + bytes;
    }
    // This line carries the pad byte, or no data when the names length is already even.
    lines << (p ? QStringLiteral("% 00") : QStringLiteral("% "));
    for (int i = 0; i < channels; ++i) {
        const QString bytes = hex(channelDisplayInfo(m_format.customColors[static_cast<std::size_t>(i)]));
        // The second resource's length is 14 bytes per channel, matching channelDisplayInfo.
        if (i == 0)
            lines << QStringLiteral("% 3842494D03EF0000") + hex(be32(static_cast<uint32_t>(14 * channels))) + bytes;
        else
            lines << QStringLiteral("% ") + bytes;
    }
    lines << QStringLiteral("%EndPhotoshop");
    return lines;
}

// Builds the prolog of each plate, which defines an 8-bit DeviceGray image of width x height
// samples scaled to the bounding box. beginimage reads the samples from the file right after the
// prolog, which is why writeScanline appends raw rows directly after these lines.
QStringList DcsOutput::plateProlog() const
{
    const int w = m_format.width, h = m_format.height;
    return {
        QStringLiteral("gsave % EPS gsave"),
        QStringLiteral("40 dict begin"),
        QStringLiteral("/_image systemdict /image get def"),
        QStringLiteral("/_setgray systemdict /setgray get def"),
        QStringLiteral("/_currentgray systemdict /currentgray get def"),
        QStringLiteral("/_settransfer systemdict /settransfer get def"),
        QStringLiteral("/_currenttransfer systemdict /currenttransfer get def"),
        QStringLiteral("/blank 0 _currenttransfer exec"),
        QStringLiteral("1 _currenttransfer exec eq def"),
        QStringLiteral("/negative blank"),
        QStringLiteral("{0 _currenttransfer exec 0.5 lt}"),
        QStringLiteral("{0 _currenttransfer exec 1 _currenttransfer exec gt}"),
        QStringLiteral("ifelse def"),
        QStringLiteral("/inverted? negative def"),
        QStringLiteral("/level2 systemdict /languagelevel known"),
        QStringLiteral("{languagelevel 2 ge} {false} ifelse def"),
        QStringLiteral("/level3 systemdict /languagelevel known"),
        QStringLiteral("{languagelevel 3 ge} {false} ifelse def"),
        QStringLiteral("gsave % Image Header gsave"),
        QStringLiteral(" /rows %1 def").arg(h),
        QStringLiteral(" /cols %1 def").arg(w),
        QStringLiteral("%1 %2 scale").arg(fixed3(static_cast<double>(m_format.boundingWidth) + 0.0005),
                                          fixed3(static_cast<double>(m_format.boundingHeight) + 0.0005)),
        QStringLiteral("level2 {"),
        QStringLiteral("/DeviceGray"),
        QStringLiteral("setcolorspace currentdict /PhotoshopDuotoneColorSpace undef currentdict "
                       "/PhotoshopDuotoneAltColorSpace undef } if"),
        QStringLiteral("/picstr1 %1 string def").arg(w),
        QStringLiteral("/_rowpadstr %1 string def").arg(h),
        QStringLiteral("/rawreaddata {currentfile exch readstring pop} def"),
        QStringLiteral("/padreaddata { _topPad 0 gt       { /_topPad _topPad 1 sub def pop _rowpadstr }"),
        QStringLiteral("\t\t\t { _subImageRows 0 gt { /_subImageRows _subImageRows 1 sub def"),
        QStringLiteral("\t\t\t\t\t\t\t\t\tdup _leftPad _picsubstr rawreaddata putinterval }"),
        QStringLiteral("\t\t\t\t\t\t\t\t  { pop _rowpadstr } ifelse } ifelse } def"),
        QStringLiteral("/image2 level2 {/image load def} {{begin"),
        QStringLiteral("Width Height BitsPerComponent ImageMatrix"),
        QStringLiteral("/DataSource load image end} def} ifelse"),
        QStringLiteral("/beginimage {"),
        QStringLiteral("image2"),
        QStringLiteral("} def"),
        QStringLiteral("/readdata /rawreaddata load bind def"),
        QStringLiteral("12 dict begin"),
        QStringLiteral("/ImageType 1 def"),
        QStringLiteral("/Width cols def"),
        QStringLiteral("/Height rows def"),
        QStringLiteral("/ImageMatrix [cols 0 0 rows neg 0 rows] def"),
        QStringLiteral("/BitsPerComponent 8 def"),
        QStringLiteral("/Decode [0 1] def"),
        QStringLiteral("/DataSource {picstr1 readdata} def"),
        QStringLiteral("currentdict end"),
        QStringLiteral("%%BeginBinary: 0000000000"),
        QStringLiteral("beginimage"),
    };
}

// Validates the format and writes the DOS EPS header with zero placeholders. It then writes the
// main part up to the composite's colorimage call and opens one temporary plate file per channel
// holding its header and prolog. The caller must then send every preview row, then every scanline
// in order, then call close().
bool DcsOutput::open(const QString &path, const DcsPageFormat &format)
{
    cancel();
    // Drops any page still in progress and resets both row counters, so one DcsOutput can be
    // opened again after a failure or a close().
    m_error.clear();
    m_format = format;
    m_previewRows = 0;
    m_rows = 0;
    const int channels = format.channels();
    // The channel count comes from the names. There must be 1 to kMaxPlates of them and exactly
    // one colour per name.
    if (channels <= 0 || channels > kMaxPlates || static_cast<int>(format.customColors.size()) != channels)
        return fail(QStringLiteral("Cannot write %1: %2 plates are not supported").arg(path).arg(channels));
    if (format.width <= 0 || format.height <= 0 || format.previewWidth <= 0 || format.previewHeight <= 0)
        return fail(QStringLiteral("Cannot write %1: empty page").arg(path));
    // The DOS EPS header holds 32-bit offsets.
    const double plateBytes = static_cast<double>(format.width) * format.height * channels;
    // Width x height x channels is the plates' image size; 20000 x 20000 x 12 gives 4.8e9 and
    // fails here before any file is created.
    if (plateBytes > 4.0e9)
        return fail(QStringLiteral("Cannot write %1: the plates exceed the 4 GB limit of an EPS file").arg(path));

    // Unbuffered: a failed write shows at once and fails the commit (see TiffWriter).
    m_main = std::make_unique<QSaveFile>(path);
    if (!m_main->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("Cannot create %1: %2").arg(path, m_main->errorString()));

    QByteArray header;
    header.append("\xC5\xD0\xD3\xC6", 4);
    // After the 4 marker bytes come six 32-bit fields. The PostScript start is 30, right after
    // this 30-byte header (4 + 6 x 4 + 2). The fields at 12 and 16 stay zero, and
    // appendTiffPreview later fills those at 8, 20 and 24.
    header += le32(30) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
    header.append("\xFF\xFF", 2);
    if (!writeBytes(*m_main, header))
        return false;

    QStringList lines = commonHeaderLines();
    lines << QStringLiteral("%%SuppressDotGainCompensation");
    // The first name opens "%%DocumentCustomColors" and the others continue it with "%%+". The
    // same order holds for the RGB colours, plate entries, resources and plates.
    for (int i = 0; i < channels; ++i)
        lines << (i == 0 ? QStringLiteral("%%DocumentCustomColors: (") : QStringLiteral("%%+ (")) + format.plateNames[i]
                     + QStringLiteral(")");
    for (int i = 0; i < channels; ++i) {
        const auto &c = format.customColors[static_cast<std::size_t>(i)];
        lines << (i == 0 ? QStringLiteral("%%RGBCustomColor: ") : QStringLiteral("%%+ "))
                     + QStringLiteral("%1 %2 %3 (%4)").arg(fixed3(c[0]), fixed3(c[1]), fixed3(c[2]), format.plateNames[i]);
    }
    for (const QString &line : lines)
        if (!writeText(*m_main, line))
            return false;
    // The position right after each entry's "EPS #" is remembered, so appendPlates can overwrite
    // the blanks with the plate's offset and length once they are known.
    m_platePositions.clear();
    for (int i = 0; i < channels; ++i) {
        const QByteArray entry = (QStringLiteral("%%PlateFile: (") + format.plateNames[i] + QStringLiteral(") EPS #")).toLatin1();
        if (!writeBytes(*m_main, entry))
            return false;
        m_platePositions.push_back(m_main->pos());
        if (!writeBytes(*m_main, QByteArray(kPlateFieldBlanks, ' ') + '\n'))
            return false;
    }
    lines = QStringList{QStringLiteral("%%Pages 1"), QStringLiteral("%%EndComments "), QStringLiteral("%%BeginProlog "),
                        QStringLiteral("%%EndProlog "), QStringLiteral("%%BeginSetup "), QStringLiteral("%%EndSetup ")};
    // The composite is described at preview size with the format's mode: 3, 4 or 5.
    lines << QStringLiteral("%ImageData: %1 %2 8 %3 0 %4 1 \"beginimage\"")
                 .arg(format.previewWidth).arg(format.previewHeight).arg(format.mode).arg(format.previewWidth);
    lines << photoshopLines();
    // The composite setup ends with colorimage reading 3 interleaved samples per pixel from the
    // current file, so the bytes from writePreviewRow must come directly after these lines.
    lines << QStringLiteral("gsave") << QStringLiteral("20 dict begin")
          << QStringLiteral("/pixels %1 def").arg(format.previewWidth)
          << QStringLiteral("/rows %1 def").arg(format.previewHeight) << QStringLiteral("/level 2 def")
          << QStringLiteral("/interpolate false def") << QStringLiteral("/composite 1 def")
          // One image pixel per point would print the composite as a stamp in the corner;
          // it is scaled to cover the bounding box as the plates do.
          << QStringLiteral("%1 %2 scale")
                 .arg(QString::number(static_cast<double>(format.boundingWidth) / std::max(1, format.previewWidth), 'f', 6),
                      QString::number(static_cast<double>(format.boundingHeight) / std::max(1, format.previewHeight), 'f', 6))
          << QStringLiteral("%1 %2 8 [1.000000 0.000000 0.000000 -1.00000 0.000000 %3] currentfile false 3 colorimage")
                 .arg(format.previewWidth).arg(format.previewHeight).arg(format.previewHeight);
    for (const QString &line : lines)
        if (!writeText(*m_main, line))
            return false;

    // The plate header is built once and copied into every plate file.
    QStringList plateHeader = commonHeaderLines();
    plateHeader << QStringLiteral("%%Pages 1") << QStringLiteral("%%EndComments") << QStringLiteral("%%BeginProlog")
                << QStringLiteral("%%EndProlog") << QStringLiteral("%%BeginSetup") << QStringLiteral("%%EndSetup")
                << QStringLiteral("%ImageData: %1 %2 8 1 0 %3 1 \"beginimage\"").arg(format.width).arg(format.height).arg(format.width)
                << plateProlog();
    // Each QTemporaryFile gets a unique name and removes its file when destroyed, which is how
    // cancel() and appendPlates discard plates.
    for (int i = 0; i < channels; ++i) {
        auto plate = std::make_unique<QTemporaryFile>();
        if (!plate->open())
            return fail(QStringLiteral("Cannot create a temporary plate file: %1").arg(plate->errorString()));
        for (const QString &line : plateHeader)
            if (!writeText(*plate, line))
                return false;
        m_plates.push_back(std::move(plate));
    }
    // This single-plate row buffer is reused by writeScanline for every channel of every line.
    m_plateRow.assign(static_cast<std::size_t>(format.width), 0);
    // Reserving room for the whole preview is needed because it is kept for the TIFF copy: 250 x
    // 167 x 3 = 125250 bytes.
    m_preview.reserve(format.previewWidth * format.previewHeight * 3);
    return true;
}

// Writes each preview row straight into the main part as the composite's image data. The same row
// is added to m_preview, so the TIFF preview shows identical pixels.
bool DcsOutput::writePreviewRow(const uint8_t *rgb)
{
    if (!m_main)
        return fail(QStringLiteral("The DCS file is not open"));
    // Preview rows are refused once plate lines have started or after previewHeight rows.
    if (m_rows > 0 || m_previewRows >= m_format.previewHeight)
        return fail(QStringLiteral("Composite preview row %1 out of order").arg(m_previewRows));
    // Exactly previewWidth x 3 bytes are read from rgb, so the caller must provide that many.
    const QByteArray row(reinterpret_cast<const char *>(rgb), m_format.previewWidth * 3);
    if (!writeBytes(*m_main, row))
        return false;
    m_preview += row;
    ++m_previewRows;
    return true;
}

// Splits one interleaved line into a row per channel and appends each row to its plate file.
bool DcsOutput::writeScanline(const uint8_t *line, int row)
{
    if (!m_main)
        return fail(QStringLiteral("The DCS file is not open (line y=%1)").arg(row));
    // The composite's pixel data lie in the main part before the trailer close() writes, so all of
    // them must be in before any plate line.
    if (m_previewRows != m_format.previewHeight)
        return fail(QStringLiteral("Plate line y=%1 before the composite preview was complete").arg(row));
    // Rows must arrive as 0, 1, 2 and so on, each once and below height.
    if (row != m_rows || row >= m_format.height)
        return fail(QStringLiteral("Plate line y=%1 out of order").arg(row));
    const int channels = m_format.channels();
    for (int i = 0; i < channels; ++i) {
        // Sample i of pixel x is at line[x * channels + i]; with 5 channels, plate 2 takes bytes
        // 2, 7, 12 and so on.
        const uint8_t *s = line + i;
        for (int x = 0; x < m_format.width; ++x, s += channels)
            m_plateRow[static_cast<std::size_t>(x)] = *s;
        QTemporaryFile &plate = *m_plates[static_cast<std::size_t>(i)];
        if (!WriteAllBytes(plate, reinterpret_cast<const char *>(m_plateRow.data()), m_format.width))
            return fail(QStringLiteral("Writing plate %1 failed at line y=%2: %3").arg(i).arg(row).arg(plate.errorString()));
    }
    ++m_rows;
    return true;
}

// Ends each plate's PostScript and copies the plate to the end of the main file. Its absolute
// offset and length are then written into the reserved entry, and copy progress is reported
// through m_appended.
bool DcsOutput::appendPlates()
{
    QSaveFile &main = *m_main;
    std::vector<char> chunk(static_cast<std::size_t>(kPlateCopyChunk));
    qint64 total = 0, appended = 0;
    // total is taken before the trailers are added; it only serves as the progress denominator.
    for (const auto &plate : m_plates)
        total += plate->pos();
    for (std::size_t i = 0; i < m_plates.size(); ++i) {
        QTemporaryFile &plate = *m_plates[i];
        // "%%EndBinary" starts on a new line after the last binary row, and the other lines undo
        // the plate prolog's dictionaries and gsaves.
        for (const QString &line : {QStringLiteral("\n%%EndBinary"), QStringLiteral("grestore end % Image Trailer grestore"),
                                    QStringLiteral("grestore % EPS grestore"), QStringLiteral("%%Trailer")})
            if (!writeText(plate, line))
                return false;
        // The flush makes buffered trailer bytes part of the file before the seek and read-back.
        if (!plate.flush())
            return fail(QStringLiteral("Writing plate %1 failed: %2").arg(i).arg(plate.errorString()));
        // The offset is absolute within the main file and counts the 30-byte DOS header.
        const qint64 offset = main.pos();
        // After the trailers, the position equals all bytes written to this plate, which is its
        // length.
        const qint64 length = plate.pos();
        if (!plate.seek(0))
            return fail(QStringLiteral("Cannot read back plate %1: %2").arg(i).arg(plate.errorString()));
        qint64 left = length;
        while (left > 0) {
            // Each read takes at most a chunk or what is left. A result of 0 or below means the
            // plate ended early or could not be read.
            const qint64 n = plate.read(chunk.data(), std::min(left, kPlateCopyChunk));
            if (n <= 0)
                return fail(QStringLiteral("Cannot read back plate %1: %2").arg(i).arg(plate.errorString()));
            if (!WriteAllBytes(main, chunk.data(), n))
                return fail(QStringLiteral("Appending plate %1 failed: %2").arg(i).arg(main.errorString()));
            left -= n;
            appended += n;
            if (m_appended && total > 0)
                m_appended->store(static_cast<int>(appended * 1000 / total), std::memory_order_relaxed);
        }
        const qint64 end = main.pos();
        // Jumps back to the reserved blanks, writes for example "18342 1200456", then returns to
        // the end so the next plate appends after this one.
        if (!main.seek(m_platePositions[i]) || !writeBytes(main, QStringLiteral("%1 %2").arg(offset).arg(length).toLatin1())
            || !main.seek(end))
            return fail(QStringLiteral("Cannot fill in the plate entry %1: %2").arg(i).arg(main.errorString()));
        // Each plate file is dropped once it is copied, so at most the remaining plates stay on
        // disk.
        m_plates[i].reset(); // removes the temporary file
    }
    m_plates.clear();
    return true;
}

// Appends an uncompressed RGB TIFF of the composite and fills in the DOS header's PostScript
// length and TIFF location.
bool DcsOutput::appendTiffPreview()
{
    QSaveFile &main = *m_main;
    // An odd position gets one zero byte, so the TIFF starts on an even offset.
    if (main.pos() % 2 && !writeBytes(main, QByteArray(1, '\0')))
        return false;
    // c is the TIFF start and also the end of the PostScript part, including any pad byte.
    const qint64 c = main.pos();
    const uint32_t pw = static_cast<uint32_t>(m_format.previewWidth);
    const uint32_t ph = static_cast<uint32_t>(m_format.previewHeight);
    const uint32_t pixelBytes = pw * ph * 3;

    QByteArray tiff;
    tiff.append("II", 2);
    // "II" marks little-endian, 42 is the TIFF identifier, the directory starts at 8 and holds 14
    // entries.
    tiff += le16(42) + le32(8) + le16(14);
    tiff += tiffEntry(254, 4, 1, 0);
    tiff += tiffEntry(256, 4, 1, pw);
    tiff += tiffEntry(257, 4, 1, ph);
    // Tag 258 points to three SHORTs at 182, written as 8, 8, 8 further down.
    tiff += tiffEntry(258, 3, 3, 182);
    tiff += tiffEntry(259, 3, 1, 1);
    tiff += tiffEntry(262, 3, 1, 2);
    // The strip offset is relative to the TIFF start c, not to the EPS file.
    tiff += tiffEntry(273, 4, 1, kTiffPreviewPixelOffset);
    tiff += tiffEntry(277, 3, 1, 3);
    // Rows per strip equals the height, so all pixels form one strip of pixelBytes.
    tiff += tiffEntry(278, 4, 1, ph);
    tiff += tiffEntry(279, 4, 1, pixelBytes);
    // The resolutions point to the rationals at 188 and 196, each 100/1. With unit 2 (inch, from
    // tag 296) that means 100 pixels per inch.
    tiff += tiffEntry(282, 5, 1, 188);
    tiff += tiffEntry(283, 5, 1, 196);
    tiff += tiffEntry(284, 3, 1, 1);
    tiff += tiffEntry(296, 3, 1, 2);
    tiff += le32(0);
    tiff += le16(8) + le16(8) + le16(8);
    tiff += le32(1) + le32(100) + le32(1) + le32(100);
    // This guards the offsets above: adding or removing an entry shifts 182, 188, 196 and 204.
    Q_ASSERT(tiff.size() == kTiffPreviewPixelOffset);
    if (!writeBytes(main, tiff) || !writeBytes(main, m_preview))
        return false;
    const qint64 end = main.pos();
    // Offset 8 gets the PostScript length c - 30 and offset 20 the TIFF start c. The TIFF length
    // end - c follows directly at 24 without a seek, and the final seek returns to the end.
    if (!main.seek(8) || !writeBytes(main, le32(static_cast<uint32_t>(c - 30))) || !main.seek(20)
        || !writeBytes(main, le32(static_cast<uint32_t>(c))) || !writeBytes(main, le32(static_cast<uint32_t>(end - c)))
        || !main.seek(end))
        return fail(QStringLiteral("Cannot fill in the DOS EPS header: %1").arg(main.errorString()));
    return true;
}

// Finishes the composite and checks that every plate row arrived. It then appends the plates and
// the TIFF preview and commits; any failure cancels the page.
bool DcsOutput::close()
{
    // After an earlier fail(), m_main is null and the first error is reported again.
    if (!m_main)
        return fail(m_error.isEmpty() ? QStringLiteral("The DCS file is not open") : m_error);
    if (m_rows != m_format.height)
        return fail(QStringLiteral("The plates end after %1 of %2 lines").arg(m_rows).arg(m_format.height));
    // These lines close the "20 dict begin" and "gsave" that open() wrote before the composite,
    // ending the main PostScript.
    for (const QString &line : {QStringLiteral("end"), QStringLiteral("grestore"), QStringLiteral("%%Trailer")})
        if (!writeText(*m_main, line))
            return false;
    if (!appendPlates() || !appendTiffPreview())
        return false;
    // The target path is replaced only here, by QSaveFile::commit().
    if (!m_main->commit())
        return fail(QStringLiteral("Cannot write %1: %2").arg(m_main->fileName(), m_main->errorString()));
    // Resetting m_main makes a second close() fail instead of committing again.
    m_main.reset();
    m_preview.clear();
    return true;
}

// ---- DCSWriter ----

void DCSWriter::beginPage()
{
    // Clears the plate-copy progress that the previous page left at its final value.
    BaseImgWriter::beginPage();
    m_appendedPermille.store(0, std::memory_order_relaxed);
}

double DCSWriter::pageDone() const
{
    // As measured at 1200 dpi: the rows take about 0.6 of a page, the plates' copy the rest.
    constexpr double kRowsShare = 0.6;
    // Weights row progress by 0.6 and plate copying by 0.4. With all rows done and 500 thousandths
    // copied, the result is 0.6 + 0.4 x 0.5 = 0.8.
    return kRowsShare * BaseImgWriter::pageDone() + (1.0 - kRowsShare) * m_appendedPermille.load(std::memory_order_relaxed) / 1000.0;
}

DCSWriter::DCSWriter(const PagePainter &painter)
    : BaseImgWriter(painter, false)
{
    // setup() fixes channels, plate names, colours and the page transform once for all pages; if
    // it fails, isValid() is false and writePage refuses.
    setup();
}

DCSWriter::DCSWriter(const RasterPageSource &source)
    : BaseImgWriter(source, false)
{
    setup();
}

QString DCSWriter::pageFilePath(const QString &basePath, int pageNumber)
{
    // For example, "out/target" and page 3 give "out/target_P3.eps".
    return basePath + QStringLiteral("_P%1.eps").arg(pageNumber);
}

void DCSWriter::setup()
{
    if (!isValid())
        return;
    // The extra channel count is clamped to 0..kMaxSamples, so negative or oversized counts cannot
    // overrun the arrays.
    const int extra = std::clamp(reference->extraChannelCount, 0, kMaxSamples);
    m_customColors.clear();
    m_plateNames.clear();
    // Gives the plate colour of an extra channel from its Lab value. It stays black when the index
    // is out of range, no Lab is set or the conversion yields no valid colour.
    auto labColour = [this](int extraIndex) {
        std::array<float, 3> rgb{0.0f, 0.0f, 0.0f};
        if (extraIndex < 0 || extraIndex >= kMaxSamples)
            return rgb;
        if (const auto &lab = reference->channelLab[static_cast<std::size_t>(extraIndex)]) {
            const double v[3] = {lab->L, lab->a, lab->b};
            const QColor c = LabToColor(v);
            if (c.isValid())
                rgb = {c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f};
        }
        return rgb;
    };

    if (reference->isCMYK) {
        // Four process plates plus the extra ones, capped at kMaxSamples in total.
        channels = std::min(kMaxSamples, 4 + extra);
        outputProfile = cmsOpenProfileFromMem(EmbeddedProfiles::OutputCMYK(),
                                              static_cast<cmsUInt32Number>(EmbeddedProfiles::OutputCMYKSize()));
        if (!outputProfile) {
            setError(QStringLiteral("Cannot open the CMYK output profile"));
            return;
        }
        // Converts pure process inks to display RGB, which gives the plate colours of the first
        // four channels.
        cmsHTRANSFORM toRGB = cmsCreateTransform(outputProfile, TYPE_CMYK_8, displayProfile, TYPE_RGB_FLT,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
        if (!toRGB) {
            setError(QStringLiteral("Cannot create the transform of the process colours"));
            return;
        }
        for (int i = 0; i < channels; ++i) {
            m_plateNames << QString::fromStdString(reference->GetChannelName(i));
            if (i < 4) {
                // Each process plate's colour is the display RGB of that one ink at full strength,
                // clamped to 0-1.
                uint8_t ink[4] = {0, 0, 0, 0};
                ink[i] = 255;
                float rgb[3] = {0.0f, 0.0f, 0.0f};
                cmsDoTransform(toRGB, ink, rgb, 1);
                m_customColors.push_back({std::clamp(rgb[0], 0.0f, 1.0f), std::clamp(rgb[1], 0.0f, 1.0f),
                                          std::clamp(rgb[2], 0.0f, 1.0f)});
            } else {
                m_customColors.push_back(labColour(i - 4));
            }
        }
        cmsDeleteTransform(toRGB);
        m_mode = extra > 0 ? 5 : 4;
        // Pixels come out as 4 process bytes followed by channels - 4 extra bytes, matching the
        // interleaved lines DcsOutput expects.
        createPageTransform(outputProfile,
                            COLORSPACE_SH(PT_CMYK) | CHANNELS_SH(4) | EXTRA_SH(channels - 4) | BYTES_SH(1));
    } else if (extra > 0) {
        channels = extra;
        outputProfile = cmsOpenProfileFromMem(EmbeddedProfiles::OutputCMYK(),
                                              static_cast<cmsUInt32Number>(EmbeddedProfiles::OutputCMYKSize()));
        cmsHPROFILE gray = cmsOpenProfileFromMem(EmbeddedProfiles::OutputGray(),
                                                 static_cast<cmsUInt32Number>(EmbeddedProfiles::OutputGraySize()));
        if (!outputProfile || !gray) {
            if (gray)
                cmsCloseProfile(gray);
            setError(QStringLiteral("Cannot open the output profiles"));
            return;
        }
        for (int i = 0; i < channels; ++i) {
            m_plateNames << QString::fromStdString(reference->GetChannelName(i));
            m_customColors.push_back(labColour(i));
        }
        m_mode = 5;
        // The first channel carries the converted graphics, the others only black.
        createPageTransform(gray, COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | EXTRA_SH(channels - 1) | BYTES_SH(1)
                                      | FLAVOR_SH(1));
        // The gray profile can be closed here because the page transform is already built from it.
        cmsCloseProfile(gray);
    } else if (reference->isRGB) {
        channels = 3;
        // Without CMYK or extra channels, three plates carry the red, green and blue primaries.
        setRGBOutput(true);
        outputProfile = cmsCreate_sRGBProfile();
        m_plateNames << QStringLiteral("Red") << QStringLiteral("Green") << QStringLiteral("Blue");
        m_customColors = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        m_mode = 3;
        createPageTransform(displayProfile, TYPE_RGB_8);
    } else {
        setError(QStringLiteral("The reference has no RGB, CMYK or extra channel data"));
        return;
    }
    // Plates hold the amount of light: every ink channel is stored as 255 - ink.
    if (!hasRGBOutput())
        setInvertedChannels(0, channels - 1);
}

// Paints the page at preview size and converts it to RGB rows for writePreviewRow, in order.
bool DCSWriter::writeComposite(DcsOutput &output, const DcsPageFormat &format, int pageNumber)
{
    QImage image(format.previewWidth, format.previewHeight, QImage::Format_ARGB32);
    image.fill(255u);
    const int screenWidth = pageSource().screenSize().width();
    if (screenWidth > 0) {
        QPainter painter(&image);
        // Maps screen pixels to preview pixels: a 1000-pixel-wide screen and a 250-pixel preview
        // give 0.25.
        const double scale = static_cast<double>(format.previewWidth) / screenWidth;
        painter.scale(scale, scale);
        pageSource().paintScreen(painter, pageNumber);
    }
    // Using the same profile on both sides means the transform only repacks pixels. On a
    // little-endian machine Format_ARGB32 stores each pixel as B, G, R, A bytes, as TYPE_BGRA_8
    // reads them, and the alpha byte is dropped.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM toRGB =
        srgb ? cmsCreateTransform(srgb, TYPE_BGRA_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0) : nullptr;
    if (srgb)
        cmsCloseProfile(srgb);
    if (!toRGB) {
        setPageError(QStringLiteral("Cannot create the composite preview transform"));
        return false;
    }
    std::vector<uint8_t> row(static_cast<std::size_t>(format.previewWidth) * 3);
    bool ok = true;
    // Stops at the first failed row; output has already recorded why.
    for (int y = 0; y < format.previewHeight && ok; ++y) {
        cmsDoTransform(toRGB, image.constScanLine(y), row.data(), static_cast<cmsUInt32Number>(format.previewWidth));
        ok = output.writePreviewRow(row.data());
    }
    cmsDeleteTransform(toRGB);
    if (!ok)
        setPageError(output.errorString());
    return ok;
}

// Runs one page in the order DcsOutput needs: open, composite preview, rasterised plate lines,
// close. Any failure before close leaves the earlier file of that name untouched.
bool DCSWriter::writePage(const QString &basePath, int pageNumber)
{
    if (!isValid())
        return false;
    const TargetSettings &s = pageSource().settings();
    const int pw = static_cast<int>(s.pageSize.width());
    const int ph = static_cast<int>(s.pageSize.height());
    // Plate sizes in pixels come from the page size in micrometres.
    width = umToPixels(pw);
    height = umToPixels(ph);

    DcsPageFormat format;
    format.width = width;
    format.height = height;
    format.plateNames = m_plateNames;
    format.customColors = m_customColors;
    format.boundingWidth = DcsPointsFromMicrometres(pw);
    format.boundingHeight = DcsPointsFromMicrometres(ph);
    DcsPreviewSize(width, height, format.previewWidth, format.previewHeight);
    format.mode = m_mode;
    format.title = s.targetName;
    format.created = TargetDateTime();

    const QString path = pageFilePath(basePath, pageNumber);
    DcsOutput output;
    // The counter belongs to the writer and is atomic, so pageDone() can read the copy progress
    // while close() is running.
    output.setAppendedCounter(&m_appendedPermille);
    if (!output.open(path, format)) {
        setPageError(output.errorString());
        return false;
    }
    // rasterizePage delivers the plate lines to output only after the whole composite has been
    // written.
    if (!writeComposite(output, format, pageNumber) || !rasterizePage(output, pageNumber))
        return false; // output's destructor drops the unfinished file
    if (!output.close()) {
        setPageError(output.errorString());
        return false;
    }
    return true;
}
