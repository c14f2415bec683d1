// TIFF pages: the Photoshop channel resources, the libtiff device adapter and its
// errors, and pages of every kind read back by libtiff, tiffinfo and ImageMagick.
#include "PlacementTestSupport.h"
#include "WriterTestSupport.h"

#include "TargetPatchGrid.h"
#include "TiffWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <cstdarg>

#include <gtest/gtest.h>

using namespace writertest;

namespace {

// Registering the Qt environment during static initialisation makes it run before any test here.
// gtest takes ownership of the object, and the pointer is kept only to force the call.
const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new paintertest::QtEnvironment);

uint32_t be32At(const QByteArray &b, int i)
{
    // Reads four bytes big-endian at offset i. Each char goes through uint8_t first, so bytes of
    // 0x80 and above are not sign-extended into the high bits. The caller must keep i + 3 inside
    // the array.
    return (uint32_t(uint8_t(b[i])) << 24) | (uint32_t(uint8_t(b[i + 1])) << 16) | (uint32_t(uint8_t(b[i + 2])) << 8)
           | uint8_t(b[i + 3]);
}

uint16_t be16At(const QByteArray &b, int i)
{
    // Same for two bytes. The result is unsigned, so signed values are read back through a cast to
    // int16_t, as in the Lab checks.
    return static_cast<uint16_t>((uint8_t(b[i]) << 8) | uint8_t(b[i + 1]));
}

// One parsed resource: its id and its data, without the pad byte.
struct Resource
{
    uint16_t id;
    QByteArray data;
};

// Splits an image-resource block; fails the test on a malformed one.
std::vector<Resource> parseResources(const QByteArray &block)
{
    std::vector<Resource> out;
    // Each entry is a four-byte signature, a two-byte id, a two-byte empty name, a four-byte
    // length, and the data padded to an even length. An entry with 13 data bytes therefore
    // occupies 12 + 13 + 1 = 26 bytes.
    int i = 0;
    while (i < block.size()) {
        // EXPECT rather than ASSERT keeps walking after a bad entry, so every bad entry is
        // reported.
        EXPECT_EQ(block.mid(i, 4), QByteArray("8BIM"));
        const uint16_t id = be16At(block, i + 4);
        EXPECT_EQ(be16At(block, i + 6), 0) << "empty name";
        const uint32_t length = be32At(block, i + 8);
        out.push_back({id, block.mid(i + 12, static_cast<int>(length))});
        i += 12 + static_cast<int>(length + (length & 1));
    }
    // Landing exactly on the end shows that the lengths tile the block with nothing left over.
    EXPECT_EQ(i, block.size());
    return out;
}

TEST(PhotoshopResources, TwoSpotChannels)
{
    // Each channel holds a name, a flag for whether Lab values are set, and L, a, b. The second
    // channel has no Lab and a non-ASCII name.
    PhotoshopChannel orange{QByteArray("Orange"), true, 65.5, 40.25, -70.0};
    PhotoshopChannel green{QByteArray("Grün"), false, 0, 0, 0};
    const auto res = parseResources(PhotoshopChannelResources({orange, green}));
    // Three resources come back. As the checks below read them, 1077 carries the per-channel
    // colour records, 1006 the Pascal names and 1045 the UTF-16 names.
    ASSERT_EQ(res.size(), 3u);
    EXPECT_EQ(res[0].id, 1077);
    EXPECT_EQ(res[1].id, 1006);
    EXPECT_EQ(res[2].id, 1045);

    const QByteArray &d = res[0].data;
    // The colour block is a four-byte version of 1, followed by 13 bytes per channel: a two-byte
    // colour space (7 for Lab), four 16-bit components, a two-byte opacity and a one-byte kind.
    // Lab is scaled by 100, so 65.5, 40.25 and -70.0 become 6550, 4025 and -7000.
    ASSERT_EQ(d.size(), 4 + 2 * 13);
    EXPECT_EQ(be32At(d, 0), 1u);
    EXPECT_EQ(be16At(d, 4), 7) << "Lab";
    EXPECT_EQ(be16At(d, 6), 6550);
    EXPECT_EQ(be16At(d, 8), 4025);
    EXPECT_EQ(static_cast<int16_t>(be16At(d, 10)), -7000);
    EXPECT_EQ(be16At(d, 12), 0);
    EXPECT_EQ(be16At(d, 14), 0) << "opacity";
    EXPECT_EQ(uint8_t(d[16]), 2) << "spot";
    // The second record starts at 4 + 13 = 17, and its components follow its two-byte colour
    // space.
    EXPECT_EQ(d.mid(17 + 2, 8), QByteArray(8, '\0')) << "channel without Lab writes zeros";

    // "Grün" is five UTF-8 bytes: Pascal strings 7 + 6 = 13 bytes, padded in the block.
    EXPECT_EQ(res[1].data, QByteArray("\x06Orange\x05Gr\xC3\xBCn", 13));
    const QByteArray &u = res[2].data;
    // Each UTF-16 name is a four-byte count that includes a terminating zero, then the characters
    // and that zero. "Orange" takes 4 + 12 + 2 bytes with count 7, and "Grün" takes 4 + 8 + 2 with
    // count 5. The second count sits at 18, and its third character at 18 + 4 + 4 = 26.
    ASSERT_EQ(u.size(), 4 + 12 + 2 + 4 + 8 + 2);
    EXPECT_EQ(be32At(u, 0), 7u);
    EXPECT_EQ(be16At(u, 4), 'O');
    EXPECT_EQ(be32At(u, 18), 5u);
    EXPECT_EQ(be16At(u, 26), 0xFC) << "ü keeps its Latin-1 code";
}

TEST(PhotoshopResources, LabClampsAndWraps)
{
    // L 400 and a -500 scale to 40000 and -50000, beyond the int16 range, and are clamped to 32767
    // and -32768. b 400 also scales to 40000 but is written as its low 16 bits, which read back
    // unsigned as 40000.
    PhotoshopChannel extreme{QByteArray("X"), true, 400.0, -500.0, 400.0};
    const auto res = parseResources(PhotoshopChannelResources({extreme}));
    ASSERT_EQ(res.size(), 3u);
    EXPECT_EQ(be16At(res[0].data, 6), 32767) << "L clamped";
    EXPECT_EQ(static_cast<int16_t>(be16At(res[0].data, 8)), -32768) << "a clamped";
    EXPECT_EQ(be16At(res[0].data, 10), 40000) << "b keeps its low 16 bits";
    // A one-letter name is a two-byte Pascal string.
    EXPECT_EQ(res[1].data, QByteArray("\x01X", 2));
}

TiffPageFormat smallFormat()
{
    // A 5 x 300 page with four samples per pixel and photometric 5, TIFF's separated value. The
    // 20-byte lines used below are 5 x 4 samples at eight bits. The 300 rows span three 128-row
    // strips: 128, 128 and 44.
    TiffPageFormat f;
    f.width = 5;
    f.height = 300;
    f.samplesPerPixel = 4;
    f.photometric = 5;
    f.resolution = 300;
    return f;
}

TEST(TiffOutput, WritesIntoAnyDeviceAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("synthetic.tiff");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    TiffOutput tiff;
    ASSERT_TRUE(tiff.open(&file, path, smallFormat())) << tiff.errorString().toStdString();
    std::vector<uint8_t> line(20);
    // Byte i of line y holds y + i, wrapping at 256, so every line differs and a shifted or
    // reordered strip shows up in the samples.
    for (int y = 0; y < 300; ++y) {
        for (int i = 0; i < 20; ++i)
            line[i] = static_cast<uint8_t>(y + i);
        ASSERT_TRUE(tiff.writeScanline(line.data(), y));
    }
    ASSERT_TRUE(tiff.close()) << tiff.errorString().toStdString();
    file.close();
    TiffImage img;
    ASSERT_TRUE(readTiff(path, img));
    EXPECT_EQ(img.width, 5u);
    EXPECT_EQ(img.height, 300u);
    EXPECT_EQ(img.compression, COMPRESSION_LZW);
    EXPECT_EQ(img.rowsPerStrip, 128u);
    // sample(3, y, 2) is pixel 3, channel 2, which is byte 3 x 4 + 2 = 14 of the line, so it must
    // hold y + 14. A step of 37 visits rows in all three strips.
    for (int y = 0; y < 300; y += 37)
        EXPECT_EQ(img.sample(3, y, 2), static_cast<unsigned>(static_cast<uint8_t>(y + 14)));
}

TEST(TiffOutput, RefusesWithoutAWritableDevice)
{
    // The buffer is read-only, so opening must fail before any TIFF handle exists.
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TiffOutput tiff;
    EXPECT_FALSE(tiff.open(&buffer, "readonly", smallFormat()));
    EXPECT_FALSE(tiff.isOpen());
    const uint8_t line[20] = {};
    // Writing after a failed open is refused, and the error names the line that was asked for.
    EXPECT_FALSE(tiff.writeScanline(line, 0)) << "no writing without a TIFF handle";
    EXPECT_TRUE(tiff.errorString().contains("y=0"));
}

TEST(TiffOutput, RefusesSampleSizesItDoesNotWrite)
{
    // These sizes are checked as refused; the parametrised kinds below write 8 and 16.
    for (int bits : {1, 4, 12, 32}) {
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
        TiffPageFormat format = smallFormat();
        format.bitsPerSample = bits;
        TiffOutput tiff;
        EXPECT_FALSE(tiff.open(&buffer, "odd.tiff", format)) << bits;
        EXPECT_FALSE(tiff.isOpen());
        EXPECT_TRUE(tiff.errorString().contains(QString::number(bits) + " bits per sample")) << bits;
        // The refusal comes before any byte reaches the device, so the buffer stays empty.
        EXPECT_EQ(buffer.size(), 0) << "nothing written for " << bits << " bits";
    }
}

TEST(TiffOutput, KeepsLibtiffsTextWithTheLine)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    TiffOutput tiff;
    ASSERT_TRUE(tiff.open(&buffer, "memory.tiff", smallFormat()));
    const uint8_t line[20] = {};
    ASSERT_TRUE(tiff.writeScanline(line, 0));
    // LZW strips cannot skip a line.
    EXPECT_FALSE(tiff.writeScanline(line, 2));
    const std::string error = tiff.errorString().toStdString();
    // The error carries the line asked for, the line expected next, and the name given to open, so
    // a failure can be traced to its file.
    EXPECT_NE(error.find("line y=2 written out of order, line y=1 expected"), std::string::npos) << error;
    EXPECT_NE(error.find("memory.tiff"), std::string::npos) << error;
    EXPECT_FALSE(tiff.writeScanline(line, 1)) << "a failed TIFF takes no more lines";
    EXPECT_FALSE(tiff.close());
}

TEST(TiffOutput, ClosingBeforeTheLastLineIsAFailure)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    TiffOutput tiff;
    ASSERT_TRUE(tiff.open(&buffer, "short.tiff", smallFormat()));
    const uint8_t line[20] = {};
    // 130 lines pass the first 128-row strip, so part of the page is already out when close is
    // called.
    for (int y = 0; y < 130; ++y)
        ASSERT_TRUE(tiff.writeScanline(line, y));
    EXPECT_FALSE(tiff.close());
    // The error counts the lines written against the page height.
    EXPECT_NE(tiff.errorString().toStdString().find("closed after 130 of 300 lines"), std::string::npos)
        << tiff.errorString().toStdString();
}

TEST(TiffOutput, DeviceWriteFailureCarriesLibtiffsText)
{
    // A read-write buffer that refuses every write once the header is out.
    class FullDevice : public QBuffer
    {
    protected:
        // Lets the first eight bytes through, room for the TIFF header, then fails every later
        // write.
        qint64 writeData(const char *data, qint64 len) override
        {
            if (pos() >= 8)
                return -1;
            return QBuffer::writeData(data, len);
        }
    } device;
    ASSERT_TRUE(device.open(QIODevice::ReadWrite));
    TiffOutput tiff;
    ASSERT_TRUE(tiff.open(&device, "full.tiff", smallFormat()));
    std::vector<uint8_t> line(20, 9);
    // The refused write may surface on a later line or only at close, depending on when strip data
    // reaches the device. The loop stops at the first failure, and close is tried only if every
    // line was accepted.
    bool failed = false;
    for (int y = 0; y < 300 && !failed; ++y)
        failed = !tiff.writeScanline(line.data(), y);
    if (!failed)
        failed = !tiff.close();
    EXPECT_TRUE(failed) << "a device that takes no bytes cannot give a TIFF";
    // Whichever call failed, the error must carry the device's failure text.
    EXPECT_NE(tiff.errorString().toStdString().find("device write failed"), std::string::npos)
        << tiff.errorString().toStdString();
}

TEST(TiffWriter, UncreatableFileStopsCleanly)
{
    auto ref = cmykSpotReference(0, 4);
    SyntheticPage page(*ref, 2, 2, 72);
    TiffWriter writer(page, false);
    QTemporaryDir dir;
    // The folders under the temporary directory do not exist, so the file cannot be created.
    const QString base = dir.filePath("missing/folder/target");
    EXPECT_FALSE(writer.writePage(base, 1));
    // writePage appends _P, the page number and .tiff to the base, and the error names that full
    // path.
    EXPECT_TRUE(writer.errorString().contains("missing/folder/target_P1.tiff")) << writer.errorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(base + "_P1.tiff"));
}

TEST(TiffWriter, NColourWithoutCmykIsRefused)
{
    auto data = std::make_unique<ReferenceFileData>();
    // The single set gets only N-colour values for two extra channels. The writer must reject such
    // a reference before touching the disk.
    data->extraChannelCount = 2;
    auto *set = new ReferenceFileSet(data.get(), 0, false);
    // The first two values fill the two extra channels; the rest of the array is zero.
    const double v[12] = {10, 20};
    set->SetNColor(v);
    data->AppendSet(set);
    SyntheticPage page(*data, 1, 1, 72);
    TiffWriter writer(page, false);
    // The writer is invalid from construction, so writePage fails and leaves no file behind.
    EXPECT_FALSE(writer.isValid());
    QTemporaryDir dir;
    EXPECT_FALSE(writer.writePage(dir.filePath("n"), 1));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("n_P1.tiff")));
}

struct KindCase
{
    const char *name;
    int spots;       // -1: RGB reference
    bool sixteenBit;
    // samples and photometric are what the file must hold: 3 and 2 for RGB, and 4 or 6 with 5 for
    // CMYK.
    int samples;
    int photometric;
};

class TiffKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(TiffKinds, ReadBackTagsAndPatchValues)
{
    const KindCase k = GetParam();
    auto ref = k.spots < 0 ? rgbSetsReference(24) : cmykSpotReference(k.spots, 24);
    // A 6 x 4 grid holding the 24 sets, at 100 dpi.
    SyntheticPage page(*ref, 6, 4, 100);
    TiffWriter writer(page, k.sixteenBit);
    ASSERT_TRUE(writer.isValid()) << writer.errorString().toStdString();
    QTemporaryDir dir;
    const QString base = dir.filePath(k.name);
    ASSERT_TRUE(writer.writePage(base, 1)) << writer.errorString().toStdString();
    const QString path = base + "_P1.tiff";

    TiffImage img;
    ASSERT_TRUE(readTiff(path, img));
    EXPECT_EQ(img.width, 1169u); // 297 mm at 100 dpi
    // 210 mm at 100 dpi is 826.8 pixels, truncated to 826, as 1169.3 was truncated to 1169.
    EXPECT_EQ(img.height, 826u);
    EXPECT_EQ(img.samples, k.samples);
    EXPECT_EQ(img.bits, k.sixteenBit ? 16 : 8);
    EXPECT_EQ(img.photometric, k.photometric);
    EXPECT_EQ(img.compression, COMPRESSION_LZW);
    EXPECT_EQ(img.rowsPerStrip, 128u);
    EXPECT_EQ(img.resUnit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(img.xres, 100.0f);
    EXPECT_FLOAT_EQ(img.yres, 100.0f);
    // The resource block is written only when there are spot channels to name.
    EXPECT_EQ(!img.photoshop.empty(), k.spots > 0);

    // Spot channels are declared as unspecified extra samples, and libtiff reads the page
    // without a single warning.
    {
        std::vector<std::string> messages;
        TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
        // A lambda that captures nothing converts to libtiff's C handler type. The message list
        // arrives through the user pointer, and a non-zero return keeps libtiff from passing the
        // message on to its global handlers.
        auto collect = [](TIFF *, void *user, const char *module, const char *fmt, va_list args) -> int {
            char text[512];
            // vsnprintf cuts long messages to 511 characters plus the terminator.
            std::vsnprintf(text, sizeof text, fmt, args);
            static_cast<std::vector<std::string> *>(user)->push_back(std::string(module ? module : "") + ": " + text);
            return 1;
        };
        TIFFOpenOptionsSetWarningHandlerExtR(options, collect, &messages);
        TIFFOpenOptionsSetErrorHandlerExtR(options, collect, &messages);
        TIFF *tif = TIFFOpenExt(path.toLocal8Bit().constData(), "r", options);
        TIFFOpenOptionsFree(options);
        ASSERT_NE(tif, nullptr);
        uint16_t count = 0;
        uint16_t *kinds = nullptr;
        // Without spots the tag is absent, and the defaulted read then yields a count of 0, as RGB
        // and plain CMYK expect.
        TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds);
        ASSERT_EQ(count, k.spots > 0 ? k.spots : 0);
        for (uint16_t i = 0; i < count; ++i)
            EXPECT_EQ(kinds[i], EXTRASAMPLE_UNSPECIFIED) << i;
        std::vector<uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(tif)));
        // Every line is decoded, so a strip that cannot be read anywhere on the page raises a
        // message.
        for (uint32_t y = 0; y < img.height; ++y)
            ASSERT_GE(TIFFReadScanline(tif, line.data(), y, 0), 0) << y;
        TIFFClose(tif);
        // Any message libtiff emitted while opening or reading fails the test.
        for (const std::string &m : messages)
            ADD_FAILURE() << "libtiff: " << m;
    }

    // For spot channels the file stores full minus the reference value, so a reference of 0
    // becomes 255 at eight bits and 65535 at sixteen.
    const unsigned full = k.sixteenBit ? 65535 : 255;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            // Sets are laid out row by row, so grid cell (col, row) holds set row x 6 + col.
            const ReferenceFileSet &set = *ref->GetSet(row * 6 + col);
            // Sampling each patch at its centre keeps clear of margins and neighbouring patches.
            const QPoint c = patchCentre(page.s, col, row);
            for (int ch = 0; ch < k.samples; ++ch) {
                unsigned expected = k.sixteenBit ? set.GetColors16Bit()[ch] : set.GetColors8Bit()[ch];
                if (ch >= 4)
                    expected = full - expected; // spots: 0 is full ink
                ASSERT_EQ(img.sample(c.x(), c.y(), ch), expected)
                    << k.name << " col " << col << " row " << row << " channel " << ch;
            }
        }

    // The external tools are checked only where they are installed, so the test still passes
    // without them.
    if (toolAvailable("tiffinfo")) {
        int rc = 0;
        const std::string info = run("tiffinfo " + quoted(path) + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << info;
        for (const std::string &needle :
             {std::string("Image Width: 1169 Image Length: 826"), std::string("Resolution: 100, 100 pixels/inch"),
              "Bits/Sample: " + std::to_string(k.sixteenBit ? 16 : 8), std::string("Compression Scheme: LZW"),
              "Samples/Pixel: " + std::to_string(k.samples), std::string("Rows/Strip: 128"),
              std::string("Planar Configuration: single image plane"),
              std::string(k.spots < 0 ? "Photometric Interpretation: RGB color" : "Photometric Interpretation: separated")})
            EXPECT_NE(info.find(needle), std::string::npos) << needle << "\n" << info;
        // tiffinfo must report the resource block only for spot pages, no warning at all, and the
        // extra-samples line only for the two-spot kinds.
        EXPECT_EQ(info.find("Photoshop Data") != std::string::npos, k.spots > 0) << info;
        EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
        EXPECT_EQ(info.find("Extra Samples: 2<unspecified, unspecified>") != std::string::npos, k.spots == 2) << info;
    }
    if (toolAvailable("identify")) {
        int rc = 0;
        // identify prints width, height, depth, colour space and channels. Only the prefix up to
        // the colour space is compared, so the exact channel text does not matter.
        const std::string id = run("identify -format '%w %h %z %[colorspace] %[channels]\\n' " + quoted(path) + " 2>/dev/null", &rc);
        EXPECT_EQ(rc, 0) << id;
        const std::string space = k.spots < 0 ? "sRGB" : "CMYK";
        const std::string expected = "1169 826 " + std::to_string(k.sixteenBit ? 16 : 8) + " " + space;
        EXPECT_EQ(id.substr(0, expected.size()), expected) << id;
    }
}

// Each kind's name becomes the test's suffix, so a failure reads as
// AllKinds/TiffKinds.ReadBackTagsAndPatchValues/cmyk16.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, TiffKinds,
    ::testing::Values(KindCase{"rgb8", -1, false, 3, 2}, KindCase{"rgb16", -1, true, 3, 2},
                      KindCase{"cmyk8", 0, false, 4, 5}, KindCase{"cmyk16", 0, true, 4, 5},
                      KindCase{"cmyk_2spots", 2, false, 6, 5}, KindCase{"cmyk_2spots16", 2, true, 6, 5}),
    [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

TEST(TiffWriter, SpotResourcesNameTheReferenceChannels)
{
    // Two spot channels, named Orange and Green, over four sets.
    auto ref = cmykSpotReference(2, 4);
    SyntheticPage page(*ref, 2, 2, 50);
    TiffWriter writer(page, false);
    QTemporaryDir dir;
    ASSERT_TRUE(writer.writePage(dir.filePath("spots"), 1)) << writer.errorString().toStdString();
    TiffImage img;
    ASSERT_TRUE(readTiff(dir.filePath("spots_P1.tiff"), img));
    const QByteArray block(reinterpret_cast<const char *>(img.photoshop.data()), static_cast<int>(img.photoshop.size()));
    const auto res = parseResources(block);
    ASSERT_EQ(res.size(), 3u);
    // 30 bytes is the version word plus two 13-byte records.
    EXPECT_EQ(res[0].data.size(), 30);
    EXPECT_EQ(be16At(res[0].data, 6), 6550);
    // 8 + 13 = 21 is the second record's a component: Green's -19.75, stored as -1975 in two's
    // complement.
    EXPECT_EQ(be16At(res[0].data, 8 + 13), static_cast<uint16_t>(int16_t(-1975)));
    // Pascal names of 7 and 6 bytes, 13 in all.
    EXPECT_EQ(res[1].data, QByteArray("\x06Orange\x05Green", 13));
}

// The page painter end to end: A4 landscape at 300 dpi, every patch centre checked.
TEST(TiffWriter, TargetPageAtThreeHundredDpi)
{
    TargetSettings settings;
    settings.resolution = 300;
    // 36 x 30 = 1080 patches on one page; the loop below selects only the A4 paper.
    settings.patchesX = 36;
    settings.patchesY = 30;
    settings.numberOfPages = 1;
    settings.patchCount = 36 * 30;
    settings.blackWhiteSeparators = true;
    settings.autopositioningBorders = true;
    settings.useCMYK = true;
    settings.useRGB = false;
    for (PaperSize &p : settings.papers)
        p.selected = p.name == QStringLiteral("A4");
    auto ref = cmykSpotReference(0, settings.patchCount);
    PagePainter page(settings);
    page.setScreenSize(QSize(600, 424));
    // Sets go into the grid in row order, and grid() must exist afterwards for the per-patch
    // checks.
    placeSets(page, ref.get(), PatchOrderFlag::RowByRow);
    ASSERT_NE(page.grid(), nullptr);

    TiffWriter writer(page, false);
    ASSERT_TRUE(writer.isValid()) << writer.errorString().toStdString();
    QTemporaryDir dir;
    // scaleFactor is set only after the painter and writer exist, and it must come back unchanged
    // after writePage.
    settings.scaleFactor = 600.0 / 210000.0;
    ASSERT_TRUE(writer.writePage(dir.filePath("a4"), 1)) << writer.errorString().toStdString();
    EXPECT_DOUBLE_EQ(settings.scaleFactor, 600.0 / 210000.0) << "output painting leaves the screen scale alone";

    TiffImage img;
    ASSERT_TRUE(readTiff(dir.filePath("a4_P1.tiff"), img));
    // 297 mm at 300 dpi is 3507.9 pixels, truncated to 3507, and 210 mm is 2480.3, giving 2480.
    EXPECT_EQ(img.width, 3507u);
    EXPECT_EQ(img.height, 2480u);
    int checked = 0;
    for (int row = 0; row < settings.patchesY; ++row)
        for (int col = 0; col < settings.patchesX; ++col) {
            // Page 1's patch at each cell must have a set, and that set's eight-bit CMYK values
            // must appear at the patch centre.
            const TargetPatch *patch = page.grid()->patchAt(col, row, 1);
            ASSERT_TRUE(patch && patch->set);
            const QPoint c = patchCentre(settings, col, row);
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_EQ(img.sample(c.x(), c.y(), ch), patch->set->GetColors8Bit()[ch])
                    << "col " << col << " row " << row << " channel " << ch;
            ++checked;
        }
    // Every cell was visited, 36 x 30.
    EXPECT_EQ(checked, 1080);
}

} // namespace
