// TIFF page files through libtiff's client procedures over a QIODevice.
#include "TiffWriter.h"

#include "OutputFile.h"

#include "EmbeddedProfiles.h"
#include "ReferenceFileData.h"
#include "SpeedMechanisms.h"
#include "TargetSettings.h"
#include "Units.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QtDebug>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace {

constexpr uint32_t kRowsPerStrip = 128;

// ---- Photoshop image resources (big-endian) ----

void putBE16(QByteArray &out, uint16_t v)
{
    // High byte first: 0x1234 appends 0x12 and then 0x34.
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xFF));
}

// Two big-endian halves, high half first: 0x00010203 appends the bytes 00 01 02 03.
void putBE32(QByteArray &out, uint32_t v)
{
    putBE16(out, static_cast<uint16_t>(v >> 16));
    putBE16(out, static_cast<uint16_t>(v & 0xFFFF));
}

// One resource block holds the signature, the id, an empty name, the length and the data. A 5-byte
// payload gives 4 + 2 + 2 + 4 header bytes, the 5 data bytes and one pad byte, 18 in all.
void appendResource(QByteArray &out, uint16_t id, const QByteArray &data)
{
    out.append("8BIM", 4);
    putBE16(out, id);
    putBE16(out, 0); // empty Pascal name, padded to even length
    putBE32(out, static_cast<uint32_t>(data.size()));
    out.append(data);
    // The length field keeps the unpadded size. The pad byte only keeps the next block on an even
    // offset.
    if (data.size() % 2)
        out.append('\0');
}

// Truncated x 100, clamped to the signed 16-bit range.
uint16_t clampedHundredths(double v)
{
    // Worked values: 45.678 gives 4567; -12.345 gives -1234, returned as its bit pattern 64302;
    // 400 gives 40000, which is clamped to 32767.
    const double t = std::trunc(v * 100.0);
    // NaN or an infinity writes 0, because converting such a double to an integer is undefined.
    if (!std::isfinite(t))
        return 0;
    return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(t, -32768.0, 32767.0)));
}

// Truncated x 100, keeping the low 16 bits.
uint16_t wrappedHundredths(double v)
{
    const double t = std::trunc(v * 100.0);
    if (!std::isfinite(t))
        return 0;
    // The 32-bit clamp only keeps the int32 conversion defined. The result is the low 16 bits: 400
    // gives 40000 (0x9C40) unchanged, and -400 gives -40000, whose low 16 bits are 25536.
    const double limited = std::clamp(t, -2147483648.0, 2147483647.0);
    return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(limited)) & 0xFFFFu);
}

// ---- libtiff client procedures ----

QIODevice *deviceOf(thandle_t handle)
{
    // The handle libtiff passes to every procedure is the TiffOutput given to TIFFClientOpenExt.
    // Through it, each procedure reaches the device that open() stored.
    return static_cast<TiffOutput *>(handle)->device();
}

tmsize_t readProc(thandle_t handle, void *buffer, tmsize_t size)
{
    QIODevice *device = deviceOf(handle);
    // writePage opens its QSaveFile write-only, so any read libtiff attempts on it returns 0
    // bytes.
    if (!device->isReadable())
        return 0;
    const qint64 n = device->read(static_cast<char *>(buffer), size);
    // A failed read (-1 from Qt) is reported to libtiff as zero bytes read.
    return n < 0 ? 0 : static_cast<tmsize_t>(n);
}

tmsize_t writeProc(thandle_t handle, void *buffer, tmsize_t size)
{
    QIODevice *device = deviceOf(handle);
    if (!device->isWritable())
        return 0;
    // When WriteAllBytes reports failure, the device's error text joins the libtiff messages so
    // that failure() can show it. Returning 0 instead of size tells libtiff the write fell short.
    if (!WriteAllBytes(*device, static_cast<const char *>(buffer), size)) {
        static_cast<TiffOutput *>(handle)->appendLibtiffMessage(
            QStringLiteral("device write failed: %1").arg(device->errorString()));
        return 0;
    }
    return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    QIODevice *device = deviceOf(handle);
    // SEEK_CUR and SEEK_END offsets are relative, so the absolute target is built first. Offset 16
    // with SEEK_END on a 1000-byte device seeks to 1016.
    qint64 target = static_cast<qint64>(offset);
    if (whence == SEEK_CUR)
        target += device->pos();
    else if (whence == SEEK_END)
        target += device->size();
    // A refused seek must not look like a seek to 0.
    if (target < 0 || !device->seek(target))
        return static_cast<toff_t>(-1);
    // On success the new absolute position is returned, as lseek does.
    return static_cast<toff_t>(target);
}

int closeProc(thandle_t handle)
{
    // A QSaveFile is finished by its owner's commit(); any other device is closed here.
    QIODevice *device = deviceOf(handle);
    if (!qobject_cast<QSaveFile *>(device))
        device->close();
    // 0 reports success to libtiff even when nothing was closed here.
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    QIODevice *device = deviceOf(handle);
    // Flushing first lets size() count bytes that are still held in the file's write buffer.
    if (auto *file = qobject_cast<QFileDevice *>(device))
        file->flush();
    return static_cast<toff_t>(device->size());
}

int mapProc(thandle_t, void **, toff_t *)
{
    // Returning 0 tells libtiff the file cannot be memory-mapped, so it keeps to the read and seek
    // procedures.
    qDebug("TIFF map proc not implemented");
    return 0;
}

void unmapProc(thandle_t, void *, toff_t) {}

int messageHandler(TIFF *, void *userData, const char *module, const char *format, va_list args)
{
    char text[1024];
    // vsnprintf cuts a longer message to 1023 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    QString message = QString::fromLocal8Bit(text);
    if (module && *module)
        message = QString::fromLocal8Bit(module) + QStringLiteral(": ") + message;
    // userData is the TiffOutput registered in open(), so each message lands on the page being
    // written.
    static_cast<TiffOutput *>(userData)->appendLibtiffMessage(message);
    return 1; // handled: libtiff's global handler (stderr) stays quiet
}

} // namespace

QByteArray PhotoshopChannelResources(const std::vector<PhotoshopChannel> &channels)
{
    // Three parallel streams are built per spot channel: display entries, Pascal names and 16-bit
    // names. They are wrapped as the three resources at the end. The display stream starts with a
    // 32-bit 1, followed by 13 bytes per channel.
    QByteArray display;
    putBE32(display, 1);
    QByteArray names;
    QByteArray unicode;
    for (const PhotoshopChannel &ch : channels) {
        putBE16(display, 7); // Lab
        // A channel without a Lab value gets zeros for L, a and b.
        putBE16(display, ch.hasLab ? clampedHundredths(ch.L) : 0);
        putBE16(display, ch.hasLab ? clampedHundredths(ch.a) : 0);
        putBE16(display, ch.hasLab ? wrappedHundredths(ch.b) : 0);
        putBE16(display, 0);
        putBE16(display, 0); // opacity
        display.append(static_cast<char>(2)); // spot

        // A Pascal string holds at most 255 bytes.
        const QByteArray pascal = ch.name.left(255);
        // A 300-byte name is cut to 255 bytes, and its length byte is 255.
        names.append(static_cast<char>(pascal.size()));
        names.append(pascal);

        const QString text = QString::fromUtf8(ch.name);
        // The count includes the terminating zero: a 3-character name writes 4, then four 16-bit
        // units.
        putBE32(unicode, static_cast<uint32_t>(text.size() + 1));
        for (QChar c : text)
            putBE16(unicode, c.unicode() > 255 ? 0 : c.unicode());
        putBE16(unicode, 0);
    }
    QByteArray block;
    appendResource(block, 1077, display);
    appendResource(block, 1006, names);
    appendResource(block, 1045, unicode);
    return block;
}

// ---- TiffOutput ----

TiffOutput::~TiffOutput()
{
    // A TiffOutput destroyed while open still writes its last strip and directory through close().
    if (m_tiff)
        close();
}

void TiffOutput::appendLibtiffMessage(const QString &text)
{
    // Messages are joined in arrival order: "A" and then "B" give "A; B".
    if (!m_libtiffText.isEmpty())
        m_libtiffText += QStringLiteral("; ");
    m_libtiffText += text;
}

QString TiffOutput::failure(const QString &what) const
{
    // failure("X failed") with the collected text "T" gives "X failed: T". With no messages
    // collected, only the caller's text is returned.
    return m_libtiffText.isEmpty() ? what : what + QStringLiteral(": ") + m_libtiffText;
}

bool TiffOutput::open(QIODevice *device, const QString &name, const TiffPageFormat &format)
{
    // Reopening finishes the previous TIFF first, so one TiffOutput can write several files in
    // turn.
    if (m_tiff)
        close();
    m_error.clear();
    m_libtiffText.clear();
    // The device is stored before the checks, so device() returns it even when open() fails.
    m_device = device;
    if (!device || !device->isWritable()) {
        m_error = QStringLiteral("Cannot open TIFF %1: the device is not writable").arg(name);
        return false;
    }
    if (format.width == 0 || format.height == 0 || format.samplesPerPixel <= 0) {
        m_error = QStringLiteral("Cannot open TIFF %1: empty image").arg(name);
        return false;
    }
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
        m_error = QStringLiteral("Cannot open TIFF %1: %2 bits per sample (8 or 16 are written)")
                      .arg(name)
                      .arg(format.bitsPerSample);
        return false;
    }
    // The handlers are set per file, with this object as user data, so messages reach
    // appendLibtiffMessage instead of libtiff's process-wide handlers.
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, messageHandler, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, messageHandler, this);
    // The name reaches libtiff as Latin-1 bytes. It appears in libtiff's messages and comes back
    // through TIFFFileName in the out-of-order error.
    const QByteArray latin1Name = name.toLatin1();
    m_tiff = TIFFClientOpenExt(latin1Name.constData(), "w", static_cast<thandle_t>(this), readProc, writeProc,
                               seekProc, closeProc, sizeProc, mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!m_tiff) {
        m_error = failure(QStringLiteral("TIFFClientOpen failed for %1").arg(name));
        return false;
    }

    const float resolution = static_cast<float>(format.resolution);
    // The && chain stops at the first tag libtiff rejects, and libtiff's reason is already in
    // m_libtiffText.
    bool ok = TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, format.width)
              && TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, format.height)
              && TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)
              && TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, resolution)
              && TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, resolution)
              && TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW)
              && TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
              && TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip)
              && TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, format.bitsPerSample)
              && TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, format.samplesPerPixel)
              && TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, format.photometric);
    // SamplesPerPixel is set before ExtraSamples because libtiff rejects an extra-sample count
    // larger than SamplesPerPixel.
    if (ok && format.extraSamples > 0) {
        // Spot channels are neither alpha nor colour: without this tag readers count them
        // against SamplesPerPixel and warn, or take them for alpha.
        const std::vector<uint16_t> kinds(static_cast<std::size_t>(format.extraSamples), EXTRASAMPLE_UNSPECIFIED);
        // One EXTRASAMPLE_UNSPECIFIED entry per spot: two spots give a count of 2 and two entries.
        ok = TIFFSetField(m_tiff, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(kinds.size()), kinds.data());
    }
    if (ok && !format.photoshopResources.isEmpty())
        ok = TIFFSetField(m_tiff, TIFFTAG_PHOTOSHOP, static_cast<uint32_t>(format.photoshopResources.size()),
                          format.photoshopResources.constData());
    if (!ok) {
        m_error = failure(QStringLiteral("TIFFSetField failed for %1").arg(name));
        // TIFFCleanup frees libtiff's state without calling the close procedure, which leaves the
        // device to the caller.
        TIFFCleanup(m_tiff);
        m_tiff = nullptr;
        return false;
    }
    m_format = format;
    // Example: CMYK with two spots at 16 bits is 6 x 2 = 12 bytes a pixel, so a 1000-pixel line
    // takes 12000 bytes.
    const std::size_t pixelBytes = static_cast<std::size_t>(format.samplesPerPixel)
                                   * static_cast<std::size_t>(format.bitsPerSample / 8);
    m_lineBytes = static_cast<std::size_t>(format.width) * pixelBytes;
    m_encoder.setPixelBytes(pixelBytes);
    // When SpeedMechanisms::Off("lzw") is true, lines go through TIFFWriteScanline and libtiff
    // compresses them itself. Otherwise LzwEncoder builds each strip, and writeStrip hands it over
    // raw.
    m_libtiffLzw = SpeedMechanisms::Off("lzw");
    m_nextRow = 0;
    m_strip = 0;
    m_stripOpen = false;
    return true;
}

bool TiffOutput::writeStrip()
{
    // With no line buffered since the last strip there is nothing to write, which lets close()
    // call this without checking.
    if (!m_stripOpen)
        return true;
    // finishStrip completes the code stream in m_encoded, the buffer that beginStrip was given.
    m_encoder.finishStrip();
    m_stripOpen = false;
    const uint32_t strip = m_strip++;
    // The bytes already form an LZW strip, so libtiff stores them unchanged under the
    // COMPRESSION_LZW tag set in open().
    if (TIFFWriteRawStrip(m_tiff, strip, m_encoded.data(), static_cast<tmsize_t>(m_encoded.size())) < 0) {
        m_error = failure(QStringLiteral("TIFFWriteRawStrip failed writing strip %1 (lines y=%2 to %3)")
                              .arg(strip)
                              .arg(strip * kRowsPerStrip)
                              .arg(m_nextRow - 1));
        return false;
    }
    return true;
}

bool TiffOutput::writeScanline(const uint8_t *line, int row)
{
    if (!m_tiff) {
        m_error = QStringLiteral("TIFFWriteScanline called without an open TIFF (line y=%1)").arg(row);
        return false;
    }
    // An earlier error sticks. Every later line fails at once without touching libtiff, and
    // errorString() keeps the first cause.
    if (!m_error.isEmpty())
        return false;
    // An LZW strip is one code stream: its lines cannot be skipped or rewritten.
    if (row < 0 || static_cast<uint32_t>(row) != m_nextRow || m_nextRow >= m_format.height) {
        m_error = QStringLiteral("TIFF %1: line y=%2 written out of order, line y=%3 expected")
                      .arg(QString::fromLatin1(TIFFFileName(m_tiff)))
                      .arg(row)
                      .arg(m_nextRow);
        return false;
    }
    if (m_libtiffLzw) {
        // Sample 0 is the only plane, because the layout is PLANARCONFIG_CONTIG.
        if (TIFFWriteScanline(m_tiff, const_cast<uint8_t *>(line), static_cast<uint32_t>(row), 0) < 0) {
            m_error = failure(QStringLiteral("TIFFWriteScanline failed at line y=%1").arg(row));
            return false;
        }
        ++m_nextRow;
        return true;
    }
    // The first line of each strip starts a fresh code stream in m_encoded.
    if (!m_stripOpen) {
        m_encoder.beginStrip(m_encoded);
        m_stripOpen = true;
    }
    m_encoder.add(line, m_lineBytes);
    ++m_nextRow;
    // After row 127, m_nextRow is 128 and strip 0 is written. The last, possibly shorter, strip is
    // written when m_nextRow reaches the height: a 300-line image ends with 44 lines.
    if (m_nextRow % kRowsPerStrip == 0 || m_nextRow == m_format.height)
        return writeStrip();
    return true;
}

bool TiffOutput::close()
{
    if (!m_tiff)
        return m_error.isEmpty();
    // For a short image, the lines already buffered are written out as a strip. The error then
    // names how many lines arrived, for example "closed after 200 of 300 lines".
    if (m_error.isEmpty() && m_nextRow < m_format.height) {
        writeStrip();
        if (m_error.isEmpty())
            m_error = QStringLiteral("TIFF %1 closed after %2 of %3 lines")
                          .arg(QString::fromLatin1(TIFFFileName(m_tiff)))
                          .arg(m_nextRow)
                          .arg(m_format.height);
    }
    m_stripOpen = false;
    // TIFFFlush writes the pending directory. Its result is taken before TIFFClose, which runs
    // closeProc and frees the handle.
    const bool flushed = TIFFFlush(m_tiff) != 0;
    TIFFClose(m_tiff);
    m_tiff = nullptr;
    // A flush failure becomes the error only when nothing failed earlier, so the first cause stays
    // in errorString().
    if (!flushed) {
        if (m_error.isEmpty())
            m_error = failure(QStringLiteral("TIFFFlush failed writing the directory"));
        return false;
    }
    return m_error.isEmpty();
}

// ---- TiffWriter ----

TiffWriter::TiffWriter(const PagePainter &painter, bool sixteenBitSamples)
    : BaseImgWriter(painter, sixteenBitSamples)
{
    // Both constructors finish with setup(), once the base class holds the page source.
    setup();
}

TiffWriter::TiffWriter(const RasterPageSource &source, bool sixteenBitSamples)
    : BaseImgWriter(source, sixteenBitSamples)
{
    setup();
}

QString TiffWriter::pageFilePath(const QString &basePath, int pageNumber)
{
    // Base "out/target" and page 3 give "out/target_P3.tiff".
    return basePath + QStringLiteral("_P%1.tiff").arg(pageNumber);
}

void TiffWriter::setup()
{
    if (!isValid())
        return;
    const TargetSettings &s = pageSource().settings();
    const QSizeF paper = s.selectedPaperSize();
    // Page size in device pixels, from the paper size in micrometres at the target resolution.
    width = static_cast<int>(Units::PagePixelsFromMicrometres(paper.width(), s.resolution));
    height = static_cast<int>(Units::PagePixelsFromMicrometres(paper.height(), s.resolution));

    outputProfile = cmsOpenProfileFromMem(EmbeddedProfiles::OutputCMYK(),
                                          static_cast<cmsUInt32Number>(EmbeddedProfiles::OutputCMYKSize()));
    if (!outputProfile) {
        setError(QStringLiteral("Cannot open the CMYK output profile"));
        return;
    }
    // The spot count is bounded so that the four CMYK channels plus the spots stay within
    // kMaxSamples. A negative count becomes 0.
    const int extra = std::clamp(reference->extraChannelCount, 0, kMaxSamples - 4);
    const cmsUInt32Number bytes = sixteenBit ? 2 : 1;
    cmsHPROFILE transformOutput = outputProfile;
    cmsUInt32Number outputFormat = 0;
    if (reference->isRGB) {
        channels = 3;
        setRGBOutput(true);
        m_format.photometric = PHOTOMETRIC_RGB;
        // RGB pages transform into displayProfile rather than the CMYK profile, although that
        // profile must still have opened above.
        transformOutput = displayProfile;
        outputFormat = sixteenBit ? TYPE_RGB_16 : TYPE_RGB_8;
    } else if (reference->isCMYK) {
        channels = 4 + extra;
        m_format.photometric = PHOTOMETRIC_SEPARATED;
        // The lcms format has four CMYK colour channels followed by `extra` further channels, at
        // one or two bytes each.
        outputFormat = COLORSPACE_SH(PT_CMYK) | CHANNELS_SH(4) | EXTRA_SH(extra) | BYTES_SH(bytes);
        if (extra > 0) {
            // Channels 4 to channels-1 are the spots, stored inverted as the header's glossary
            // describes.
            setInvertedChannels(4, channels - 1);
            std::vector<PhotoshopChannel> spots;
            for (int i = 0; i < extra; ++i) {
                PhotoshopChannel ch;
                ch.name = QByteArray::fromStdString(reference->GetChannelName(4 + i));
                // Spot i takes the name of channel 4+i and its Lab value from channelLab[i].
                // Without a Lab value, hasLab stays false.
                if (const auto &lab = reference->channelLab[static_cast<std::size_t>(i)]) {
                    ch.hasLab = true;
                    ch.L = lab->L;
                    ch.a = lab->a;
                    ch.b = lab->b;
                }
                spots.push_back(ch);
            }
            m_format.photoshopResources = PhotoshopChannelResources(spots);
            m_format.extraSamples = extra;
        }
    } else {
        // N-colour pages without CMYK are written as DCS files only.
        setError(QStringLiteral("TIFF pages need a reference with RGB or CMYK data"));
        return;
    }
    // A negative size becomes 0, which TiffOutput::open rejects as an empty image.
    m_format.width = static_cast<uint32_t>(std::max(0, width));
    m_format.height = static_cast<uint32_t>(std::max(0, height));
    m_format.samplesPerPixel = channels;
    m_format.bitsPerSample = 8 * static_cast<int>(bytesPerSample);
    m_format.resolution = s.resolution;
    createPageTransform(transformOutput, outputFormat);
}

bool TiffWriter::writePage(const QString &basePath, int pageNumber)
{
    if (!isValid())
        return false;
    const QString path = pageFilePath(basePath, pageNumber);
    // Unbuffered, so a write that fails (a full disk) fails here and in the commit, never
    // later in a buffer flush that a seek or close would lose.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setPageError(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
        return false;
    }
    // tiff is declared after the QSaveFile, so it is destroyed first and its destructor's close()
    // still finds the device alive.
    TiffOutput tiff;
    if (!tiff.open(&file, path, m_format)) {
        setPageError(tiff.errorString());
        file.cancelWriting();
        return false;
    }
    // rasterizePage feeds tiff line by line. On failure the partial file is closed and discarded,
    // and no page error is set here.
    if (!rasterizePage(tiff, pageNumber)) {
        tiff.close();
        file.cancelWriting();
        return false;
    }
    // close() must come before commit, because it writes the last strip and the directory through
    // the device.
    if (!tiff.close()) {
        setPageError(tiff.errorString());
        file.cancelWriting();
        return false;
    }
    // Only commit() puts the file under path. Each failure path above cancels writing, so the path
    // never receives a partial page.
    if (!file.commit()) {
        setPageError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
