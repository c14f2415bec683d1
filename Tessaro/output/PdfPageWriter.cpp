// PDF target files through PoDoFo: pages, fonts, images, the DeviceN colour space and the
// output intent are PoDoFo objects; only the colour operators of the DeviceN space (which
// PoDoFo's painter does not know) are appended to the content streams.
#include "PdfPageWriter.h"

#include "OutputFile.h"

#include "BaseImgWriter.h"
#include "LabToSpectralUtil.h"
#include "EmbeddedProfiles.h"
#include "PageFurnitureRecorder.h"
#include "ReferenceFileData.h"
#include "TargetDate.h"
#include "TargetSettings.h"
#include "Units.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QUuid>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPathStroker>
#include <QSaveFile>

#include <podofo/podofo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <map>
#include <optional>
#include <set>

namespace {

constexpr double kPointsPerMicrometre = 72.0 / 25400.0;
// A display colour closer to the paper than this (CIE76) does not show an ink.
constexpr double kVisibleInk = 10.0;
// Alternate of an ink whose colour is not known: black at half tint.
constexpr double kUnknownInkGray = 0.5;

// Locale-free number for content streams: at most five decimals, no exponent.
std::string number(double v)
{
    if (std::abs(v) < 0.000005)
        return "0";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 5);
    std::string s(buffer, result.ptr);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

QString podofoText(const PoDoFo::PdfError &e)
{
    QString text = QString::fromLatin1(PoDoFo::PdfError::ErrorName(e.GetError()));
    const PoDoFo::TDequeErrorInfo &callStack = e.GetCallstack();
    if (!callStack.empty() && !callStack.front().GetInformation().empty())
        text += QStringLiteral(" (") + QString::fromStdString(callStack.front().GetInformation()) + QLatin1Char(')');
    return text;
}

// `path` with every point moved to the pixel boundary that a pixel-centre fill of the path
// paints up to: the pixels whose centres the path covers, and no others.
QPainterPath snappedToPixels(const QPainterPath &path)
{
    QPainterPath out;
    out.setFillRule(path.fillRule());
    auto snap = [](double v) { return std::ceil(v - 0.5); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p(snap(e.x), snap(e.y));
        if (e.isMoveTo())
            out.moveTo(p);
        else
            out.lineTo(p);
    }
    return out;
}

// The pixels the raster page paints for a curved shape (the round marks), as rectangles of
// whole pixels: the item drawn aliased on a mask of its own, as the page painter draws it
// on the page, at the same pixel phase. Any RIP's fill rule paints exactly those pixels,
// where a curve would be widened by the RIP's rule for the pixels it touches.
QPainterPath pixelsPainted(const FurnitureItem &item)
{
    QRectF bounds = item.path.boundingRect();
    if (item.kind == FurnitureItem::Stroke)
        bounds.adjust(-item.penWidth, -item.penWidth, item.penWidth, item.penWidth);
    const QRect box = bounds.toAlignedRect().adjusted(-2, -2, 2, 2);
    QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.translate(-box.topLeft());
        if (item.kind == FurnitureItem::Stroke) {
            painter.strokePath(item.path, QPen(QBrush(Qt::black), item.penWidth, Qt::SolidLine, item.cap, item.join));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPath(item.path);
        }
    }
    QPainterPath out;
    // A run of pixels on one row, grown downwards while the rows below have the same run.
    std::map<std::pair<int, int>, int> open; // (first, end) -> top row
    auto closeRun = [&](const std::pair<int, int> &run, int top, int end) {
        out.addRect(QRectF(box.left() + run.first, box.top() + top, run.second - run.first, end - top));
    };
    for (int y = 0; y <= mask.height(); ++y) {
        std::map<std::pair<int, int>, int> next;
        if (y < mask.height()) {
            const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
            for (int x = 0; x < mask.width();) {
                if (qAlpha(line[x]) < 128) {
                    ++x;
                    continue;
                }
                int end = x + 1;
                while (end < mask.width() && qAlpha(line[end]) >= 128)
                    ++end;
                const auto run = std::make_pair(x, end);
                const auto continued = open.find(run);
                next[run] = continued != open.end() ? continued->second : y;
                if (continued != open.end())
                    open.erase(continued);
                x = end;
            }
        }
        for (const auto &[run, top] : open)
            closeRun(run, top, y);
        open = std::move(next);
    }
    return out;
}

} // namespace

// ---- colour model ----

bool PdfColourModel::forReference(ReferenceFileData &reference, cmsHPROFILE cmykProfile, PdfColourModel *model,
                                  QString *error)
{
    PdfColourModel m;
    const int extra = std::clamp(reference.extraChannelCount, 0, BaseImgWriter::kMaxSamples);
    auto refuse = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };

    if (reference.isRGB) {
        m.kind = RGB;
        m.black.assign(3, 0.0);
        *model = m;
        return true;
    }
    if (!reference.isCMYK && extra == 0)
        return refuse(QStringLiteral("The reference has neither RGB, CMYK nor ink values"));
    if (reference.isCMYK && reference.extraChannelCount > BaseImgWriter::kMaxSamples - 4)
        return refuse(QStringLiteral("The reference has %1 extra inks; at most %2 are written")
                          .arg(reference.extraChannelCount)
                          .arg(BaseImgWriter::kMaxSamples - 4));

    if (reference.isCMYK && extra == 0) {
        m.kind = CMYK;
    } else {
        m.kind = DeviceN;
        const int first = reference.isCMYK ? 4 : 0;
        if (reference.isCMYK) {
            m.processFirst = true;
            m.inks = {"Cyan", "Magenta", "Yellow", "Black"};
            m.alternates = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        }
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM labToCmyk = lab && cmykProfile ? cmsCreateTransform(lab, TYPE_Lab_DBL, cmykProfile, TYPE_CMYK_16,
                                                                          INTENT_RELATIVE_COLORIMETRIC, 0)
                                                     : nullptr;
        if (lab)
            cmsCloseProfile(lab);
        if (!labToCmyk)
            return refuse(QStringLiteral("Cannot make the transform from the inks' display colours to CMYK"));
        std::set<std::string> names(m.inks.begin(), m.inks.end());
        bool ok = true;
        QString why;
        for (int i = 0; i < extra && ok; ++i) {
            const int channel = first + i;
            const std::string name = reference.GetChannelName(channel);
            if (name.empty()) {
                why = QStringLiteral("Ink %1 of the reference has no name").arg(channel + 1);
                ok = false;
            } else if (name == "None" || name == "All") {
                why = QStringLiteral("Ink %1 of the reference is named \"%2\", a name PDF reserves")
                          .arg(channel + 1)
                          .arg(QString::fromStdString(name));
                ok = false;
            } else if (!names.insert(name).second) {
                why = QStringLiteral("The ink name \"%1\" is used twice").arg(QString::fromStdString(name));
                ok = false;
            }
            // The ink's colour in the reference, else the colour the window shows for the ink
            // alone. An ink that would show as paper there (no colour to mix it from) gets a
            // middle gray: an alternate of nothing leaves the ink invisible in every composite.
            std::optional<cmsCIELab> lab;
            if (const auto &labValue = reference.channelLab[static_cast<std::size_t>(i)]) {
                lab = cmsCIELab{labValue->L, labValue->a, labValue->b};
            } else if (reference.spectralUtil) {
                std::vector<int> alone(static_cast<std::size_t>(first + extra), 0);
                double paper[3] = {};
                reference.spectralUtil->mixToLab(alone, paper);
                alone[static_cast<std::size_t>(channel)] = 100;
                double shown[3] = {};
                reference.spectralUtil->mixToLab(alone, shown);
                const double fromPaper = std::hypot(shown[0] - paper[0], shown[1] - paper[1], shown[2] - paper[2]);
                if (fromPaper >= kVisibleInk)
                    lab = cmsCIELab{shown[0], shown[1], shown[2]};
            }
            std::array<double, 4> alternate{0, 0, 0, kUnknownInkGray};
            if (lab) {
                cmsUInt16Number out[4] = {};
                cmsDoTransform(labToCmyk, &*lab, out, 1);
                for (int k = 0; k < 4; ++k)
                    alternate[static_cast<std::size_t>(k)] = out[k] / 65535.0;
            }
            m.inks.push_back(name);
            m.alternates.push_back(alternate);
        }
        cmsDeleteTransform(labToCmyk);
        if (!ok)
            return refuse(why);
    }

    // Black furniture as on the raster pages: the black channel alone, else the
    // maximum-ink mixture on every channel.
    const int n = m.components();
    m.black.assign(static_cast<std::size_t>(n), 0.0);
    const int blackChannel = reference.GetBlackChannel();
    if (blackChannel >= 0) {
        if (blackChannel < n)
            m.black[static_cast<std::size_t>(blackChannel)] = 1.0;
    } else {
        const int percent = std::clamp(reference.blackInkPercent, 0, 100);
        std::fill(m.black.begin(), m.black.end(), (percent * 255 / 100) / 255.0);
    }
    *model = m;
    return true;
}

std::vector<double> PdfColourModel::patchComponents(const ReferenceFileSet &set) const
{
    std::vector<double> v(static_cast<std::size_t>(components()), 0.0);
    // The reference's own value on the 0..1 scale; a value the set lacks is none of the ink.
    auto put = [&v](std::size_t i, double value, double full) {
        if (i < v.size())
            v[i] = std::isfinite(value) ? std::clamp(value / full, 0.0, 1.0) : 0.0;
    };
    switch (kind) {
    case RGB:
        for (std::size_t i = 0; i < 3; ++i)
            put(i, set.GetValuesRGB()[i], 255.0);
        break;
    case CMYK:
        for (std::size_t i = 0; i < 4; ++i)
            put(i, set.GetValuesCMYK()[i], 100.0);
        break;
    case DeviceN: {
        const std::size_t first = processFirst ? 4 : 0;
        for (std::size_t i = 0; i < first; ++i)
            put(i, set.GetValuesCMYK()[i], 100.0);
        for (std::size_t k = 0; first + k < v.size() && k < static_cast<std::size_t>(ReferenceFileSet::kMaxChannels); ++k)
            put(first + k, set.GetValuesNColor()[k], 100.0);
        break;
    }
    }
    return v;
}

std::string TintTransformProgram(const std::vector<std::array<double, 4>> &alternates)
{
    // Stack on entry: t1 .. tn. Each output is summed in an accumulator on top; t_i then
    // lies (n - i) + j + 1 places below it (j outputs done, i 1-based).
    const int n = static_cast<int>(alternates.size());
    std::string p = "{";
    for (int j = 0; j < 4; ++j) {
        p += " 0";
        for (int i = 1; i <= n; ++i) {
            const double a = alternates[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j)];
            if (a == 0.0)
                continue;
            p += " " + std::to_string((n - i) + j + 1) + " index " + number(a) + " mul add";
        }
        p += " dup 1 gt { pop 1 } if";
    }
    // c m y k sit above the tints: move them below and drop the tints.
    p += " " + std::to_string(n + 4) + " 4 roll";
    for (int i = 0; i < n; ++i)
        p += " pop";
    p += " }";
    return p;
}

QByteArray SrgbProfileBytes()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile)
        return QByteArray();
    // lcms2 stamps the profile with the time it was made; cleared, so saves repeat.
    cmsUInt32Number size = 0;
    QByteArray bytes;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 36) {
        bytes.resize(static_cast<int>(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
        else
            std::fill(bytes.begin() + 24, bytes.begin() + 36, '\0');
    }
    cmsCloseProfile(profile);
    return bytes;
}

std::string PdfXmpMetadata(const QString &title, const std::string &pdfDate)
{
    // "D:YYYYMMDDHHmmSSZ" -> "YYYY-MM-DDTHH:mm:SSZ"
    const std::string d = pdfDate.size() >= 16 ? pdfDate.substr(2) : std::string("19700101000000");
    const std::string when = d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + "T" + d.substr(8, 2) + ":" +
                             d.substr(10, 2) + ":" + d.substr(12, 2) + "Z";
    // The same target saved at the same time is the same document.
    const QUuid id = QUuid::createUuidV5(QUuid(QStringLiteral("{6f1c2b8e-5d1a-4a7e-9c3b-2e8f4d6a1b90}")),
                                         title + QLatin1Char('|') + QString::fromStdString(when));
    const std::string uuid = "uuid:" + id.toString(QUuid::WithoutBraces).toStdString();
    const std::string text = title.toHtmlEscaped().toStdString();
    return std::string("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n") +
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "<rdf:Description rdf:about=\"\"\n"
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
           " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
           " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
           " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
           " xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n"
           "<dc:format>application/pdf</dc:format>\n"
           "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + text + "</rdf:li></rdf:Alt></dc:title>\n"
           "<xmp:CreateDate>" + when + "</xmp:CreateDate>\n"
           "<xmp:ModifyDate>" + when + "</xmp:ModifyDate>\n"
           "<xmp:MetadataDate>" + when + "</xmp:MetadataDate>\n"
           "<xmp:CreatorTool>" + kPdfCreator + "</xmp:CreatorTool>\n"
           "<pdf:Producer>" + kPdfProducer + "</pdf:Producer>\n"
           "<pdf:Trapped>False</pdf:Trapped>\n"
           "<xmpMM:DocumentID>" + uuid + "</xmpMM:DocumentID>\n"
           "<xmpMM:InstanceID>" + uuid + "</xmpMM:InstanceID>\n"
           "<xmpMM:VersionID>1</xmpMM:VersionID>\n"
           "<xmpMM:RenditionClass>default</xmpMM:RenditionClass>\n"
           "<pdfxid:GTS_PDFXVersion>" + kPdfXVersion + "</pdfxid:GTS_PDFXVersion>\n"
           "</rdf:Description>\n"
           "</rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

std::string PdfDocumentDate()
{
    const QDateTime t = TargetDateTime().toUTC();
    return t.toString(QStringLiteral("'D:'yyyyMMddHHmmss'Z'")).toStdString();
}

// ---- writer ----

PdfPageWriter::PdfPageWriter(const PagePainter &painter)
    : m_ownedSource(MakePainterPageSource(painter)), m_source(m_ownedSource.get())
{
    setup();
}

PdfPageWriter::PdfPageWriter(const RasterPageSource &source) : m_source(&source)
{
    setup();
}

PdfPageWriter::~PdfPageWriter()
{
    if (m_toCmyk)
        cmsDeleteTransform(m_toCmyk);
    if (m_toGray)
        cmsDeleteTransform(m_toGray);
    if (m_cmykProfile)
        cmsCloseProfile(m_cmykProfile);
    if (m_srgbProfile)
        cmsCloseProfile(m_srgbProfile);
}

QString PdfPageWriter::filePath(const QString &basePath)
{
    return basePath + QStringLiteral(".pdf");
}

void PdfPageWriter::setError(const QString &text)
{
    m_error = text;
    m_valid = false;
}

bool PdfPageWriter::fail(const QString &text)
{
    m_error = text;
    return false;
}

void PdfPageWriter::setup()
{
    m_reference = m_source->firstReference();
    if (!m_reference) {
        setError(QStringLiteral("The target has no placed patch"));
        return;
    }
    m_srgbProfile = cmsCreate_sRGBProfile();
    m_cmykProfile = cmsOpenProfileFromMem(EmbeddedProfiles::OutputCMYK(),
                                          static_cast<cmsUInt32Number>(EmbeddedProfiles::OutputCMYKSize()));
    if (!m_srgbProfile || !m_cmykProfile) {
        setError(QStringLiteral("Cannot open the CMYK output profile"));
        return;
    }
    QString error;
    if (!PdfColourModel::forReference(*m_reference, m_cmykProfile, &m_model, &error)) {
        setError(error);
        return;
    }
    m_toCmyk = cmsCreateTransform(m_srgbProfile, TYPE_RGB_8, m_cmykProfile, TYPE_CMYK_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE gray = cmsOpenProfileFromMem(EmbeddedProfiles::OutputGray(),
                                             static_cast<cmsUInt32Number>(EmbeddedProfiles::OutputGraySize()));
    if (gray) {
        m_toGray = cmsCreateTransform(m_srgbProfile, TYPE_RGB_8, gray, TYPE_GRAY_8, INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsCloseProfile(gray);
    }
    if (!m_toCmyk || !m_toGray)
        setError(QStringLiteral("Cannot make the furniture colour transforms"));
}

std::vector<double> PdfPageWriter::furnitureComponents(const QColor &colour) const
{
    const QColor rgb = colour.toRgb();
    if (rgb.red() == 0 && rgb.green() == 0 && rgb.blue() == 0)
        return m_model.black;
    const uint8_t in[3] = {static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()),
                           static_cast<uint8_t>(rgb.blue())};
    std::vector<double> v(static_cast<std::size_t>(m_model.components()), 0.0);
    if (m_model.kind == PdfColourModel::RGB) {
        for (int i = 0; i < 3; ++i)
            v[static_cast<std::size_t>(i)] = in[i] / 255.0;
    } else if (m_model.kind == PdfColourModel::CMYK || m_model.processFirst) {
        cmsUInt16Number out[4] = {};
        cmsDoTransform(m_toCmyk, in, out, 1);
        for (int i = 0; i < 4; ++i)
            v[static_cast<std::size_t>(i)] = out[i] / 65535.0;
    } else if (!v.empty()) {
        // Inks without CMYK: the first ink carries the graphics' gray, as on DCS plates.
        uint8_t gray = 255;
        cmsDoTransform(m_toGray, in, &gray, 1);
        v[0] = (255 - gray) / 255.0;
    }
    return v;
}

// One PDF being built: the document, its shared resources and the page being painted.
struct PdfPageWriter::Document
{
    PoDoFo::PdfMemDocument doc;
    PoDoFo::PdfPainter painter;
    PoDoFo::PdfObject *deviceN = nullptr;     // DeviceN colour space array, when used
    std::map<QString, PoDoFo::PdfFont *> fonts;
    std::map<PoDoFo::PdfFont *, std::set<uint>> fontCharacters; // what each subset holds
    std::map<QByteArray, std::unique_ptr<PoDoFo::PdfImage>> images; // by their samples' digest
    const PdfColourModel *model = nullptr;
    double pageHeight = 0.0;                  // points
    double top = 0.0;                         // points: the y of the raster page's first pixel row
    double pointsPerPixel = 1.0;              // furniture scale

    // Colour operators of the model's space: fill ("cs"/"sc") or stroke ("CS"/"SC").
    void setColour(const std::vector<double> &v, bool stroke)
    {
        switch (model->kind) {
        case PdfColourModel::RGB:
            stroke ? painter.SetStrokingColor(v[0], v[1], v[2]) : painter.SetColor(v[0], v[1], v[2]);
            break;
        case PdfColourModel::CMYK:
            stroke ? painter.SetStrokingColorCMYK(v[0], v[1], v[2], v[3]) : painter.SetColorCMYK(v[0], v[1], v[2], v[3]);
            break;
        case PdfColourModel::DeviceN: {
            std::string op = stroke ? "/Inks CS" : "/Inks cs";
            for (double t : v)
                op += " " + number(t);
            op += stroke ? " SCN\n" : " scn\n";
            painter.GetCanvas()->Append(op);
            break;
        }
        }
    }

    double x(double px) const { return px * pointsPerPixel; }
    double y(double px) const { return top - px * pointsPerPixel; }

    void path(const QPainterPath &p)
    {
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            if (e.isMoveTo()) {
                painter.MoveTo(x(e.x), y(e.y));
            } else if (e.isLineTo()) {
                painter.LineTo(x(e.x), y(e.y));
            } else if (e.isCurveTo() && i + 2 < p.elementCount()) {
                const QPainterPath::Element c2 = p.elementAt(i + 1);
                const QPainterPath::Element end = p.elementAt(i + 2);
                painter.CubicBezierTo(x(e.x), y(e.y), x(c2.x), y(c2.y), x(end.x), y(end.y));
                i += 2;
            }
        }
    }

    PoDoFo::PdfFont *font(const QFont &qfont)
    {
        const QFontInfo info(qfont);
        const bool bold = qfont.weight() >= QFont::DemiBold;
        const bool italic = qfont.italic();
        const QString key = info.family() + QLatin1Char('|') + QString::number(bold) + QString::number(italic);
        auto it = fonts.find(key);
        if (it != fonts.end())
            return it->second;
        const QByteArray family = info.family().toUtf8();
        PoDoFo::PdfFont *f = doc.CreateFontSubset(family.constData(), bold, italic, false,
                                                  PoDoFo::PdfEncodingFactory::GlobalIdentityEncodingInstance());
        fonts.emplace(key, f);
        return f;
    }

    // Subset tags from what each subset holds (the font's name and its characters), so a
    // subset tag names one subset across files, as RIPs that cache fonts by name expect.
    void tagSubsets()
    {
        for (const auto &[font, characters] : fontCharacters) {
            PoDoFo::PdfDictionary &dict = font->GetObject()->GetDictionary();
            const PoDoFo::PdfObject *base = dict.GetKey(PoDoFo::PdfName("BaseFont"));
            if (!base || !base->IsName())
                continue;
            std::string name = base->GetName().GetName();
            if (name.size() > 7 && name[6] == '+')
                name = name.substr(7);
            QCryptographicHash digest(QCryptographicHash::Sha256);
            digest.addData(QByteArray::fromStdString(name));
            for (uint c : characters)
                digest.addData(QByteArray::number(c) + ',');
            const QByteArray bytes = digest.result();
            std::string tagged(6, 'A');
            for (int i = 0; i < 6; ++i)
                tagged[static_cast<std::size_t>(i)] = static_cast<char>('A' + static_cast<unsigned char>(bytes[i]) % 26);
            tagged += '+' + name;
            dict.AddKey(PoDoFo::PdfName("BaseFont"), PoDoFo::PdfName(tagged));
            PoDoFo::PdfObject *descendants = dict.GetKey(PoDoFo::PdfName("DescendantFonts"));
            if (!descendants)
                continue;
            PoDoFo::PdfObject *array = descendants->IsReference() ? doc.GetObjects().GetObject(descendants->GetReference())
                                                                  : descendants;
            if (!array || !array->IsArray())
                continue;
            for (PoDoFo::PdfObject &item : array->GetArray()) {
                PoDoFo::PdfObject *cid = item.IsReference() ? doc.GetObjects().GetObject(item.GetReference()) : &item;
                if (!cid || !cid->IsDictionary())
                    continue;
                cid->GetDictionary().AddKey(PoDoFo::PdfName("BaseFont"), PoDoFo::PdfName(tagged));
                PoDoFo::PdfObject *descriptor = cid->GetDictionary().GetKey(PoDoFo::PdfName("FontDescriptor"));
                if (descriptor && descriptor->IsReference())
                    descriptor = doc.GetObjects().GetObject(descriptor->GetReference());
                if (descriptor && descriptor->IsDictionary())
                    descriptor->GetDictionary().AddKey(PoDoFo::PdfName("FontName"), PoDoFo::PdfName(tagged));
            }
        }
    }
};

// The document's identification (PDF/X-4), its output intent and the inks' colour space.
// Empty, or what cannot be made.
QString PdfPageWriter::startDocument(Document &d, const TargetSettings &s) const
{
    // PDF/X-4 (ISO 15930-7): PDF 1.6, identified in the document information and in
    // the XMP metadata, which say the same.
    const std::string date = PdfDocumentDate();
    d.doc.SetPdfVersion(PoDoFo::ePdfVersion_1_6);
    PoDoFo::PdfDictionary &info = d.doc.GetInfo()->GetObject()->GetDictionary();
    info.AddKey(PoDoFo::PdfName("CreationDate"), PoDoFo::PdfString(date));
    info.AddKey(PoDoFo::PdfName("ModDate"), PoDoFo::PdfString(date));
    info.AddKey(PoDoFo::PdfName("Creator"), PoDoFo::PdfString(kPdfCreator));
    info.AddKey(PoDoFo::PdfName("Producer"), PoDoFo::PdfString(kPdfProducer));
    info.AddKey(PoDoFo::PdfName("Trapped"), PoDoFo::PdfName("False"));
    info.AddKey(PoDoFo::PdfName("GTS_PDFXVersion"), PoDoFo::PdfString(kPdfXVersion));
    const QByteArray title = s.targetName.toUtf8();
    d.doc.GetInfo()->SetTitle(PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8 *>(title.constData())));
    {
        const std::string xmp = PdfXmpMetadata(s.targetName, date);
        PoDoFo::PdfObject *metadata = d.doc.GetObjects().CreateObject("Metadata");
        metadata->GetDictionary().AddKey(PoDoFo::PdfName("Subtype"), PoDoFo::PdfName("XML"));
        // Uncompressed, so that tools that only scan for the packet find it.
        metadata->GetStream()->Set(xmp.data(), static_cast<PoDoFo::pdf_long>(xmp.size()), PoDoFo::TVecFilters());
        d.doc.GetCatalog()->GetDictionary().AddKey(PoDoFo::PdfName("Metadata"), metadata->Reference());
    }

    // Output intent: the printing condition of the colour space the target is written
    // in, the suite's CMYK profile for CMYK and inks, sRGB for RGB targets.
    {
        const bool rgb = m_model.kind == PdfColourModel::RGB;
        const QByteArray bytes = rgb ? SrgbProfileBytes()
                                     : QByteArray::fromRawData(reinterpret_cast<const char *>(EmbeddedProfiles::OutputCMYK()),
                                                               static_cast<int>(EmbeddedProfiles::OutputCMYKSize()));
        if (bytes.isEmpty())
            return QStringLiteral("no profile for the output intent");
        PoDoFo::PdfObject *profile = d.doc.GetObjects().CreateObject();
        profile->GetDictionary().AddKey(PoDoFo::PdfName("N"), static_cast<PoDoFo::pdf_int64>(rgb ? 3 : 4));
        profile->GetStream()->Set(bytes.constData(), static_cast<PoDoFo::pdf_long>(bytes.size()));
        char description[256] = {};
        cmsGetProfileInfoASCII(rgb ? m_srgbProfile : m_cmykProfile, cmsInfoDescription, "en", "US", description,
                               sizeof description);
        PoDoFo::PdfObject *intent = d.doc.GetObjects().CreateObject("OutputIntent");
        PoDoFo::PdfDictionary &dict = intent->GetDictionary();
        dict.AddKey(PoDoFo::PdfName("S"), PoDoFo::PdfName("GTS_PDFX"));
        dict.AddKey(PoDoFo::PdfName("OutputConditionIdentifier"), PoDoFo::PdfString("Custom"));
        dict.AddKey(PoDoFo::PdfName("OutputCondition"), PoDoFo::PdfString(description));
        dict.AddKey(PoDoFo::PdfName("RegistryName"), PoDoFo::PdfString("http://www.color.org"));
        dict.AddKey(PoDoFo::PdfName("Info"), PoDoFo::PdfString(description));
        dict.AddKey(PoDoFo::PdfName("DestOutputProfile"), profile->Reference());
        PoDoFo::PdfArray intents;
        intents.push_back(intent->Reference());
        d.doc.GetCatalog()->GetDictionary().AddKey(PoDoFo::PdfName("OutputIntents"), intents);
    }

    if (m_model.kind == PdfColourModel::DeviceN) {
        PoDoFo::PdfObject *function = d.doc.GetObjects().CreateObject();
        PoDoFo::PdfArray domain, range;
        for (std::size_t i = 0; i < m_model.inks.size(); ++i) {
            domain.push_back(PoDoFo::PdfVariant(0.0));
            domain.push_back(PoDoFo::PdfVariant(1.0));
        }
        for (int i = 0; i < 4; ++i) {
            range.push_back(PoDoFo::PdfVariant(0.0));
            range.push_back(PoDoFo::PdfVariant(1.0));
        }
        function->GetDictionary().AddKey(PoDoFo::PdfName("FunctionType"), static_cast<PoDoFo::pdf_int64>(4));
        function->GetDictionary().AddKey(PoDoFo::PdfName("Domain"), domain);
        function->GetDictionary().AddKey(PoDoFo::PdfName("Range"), range);
        const std::string program = TintTransformProgram(m_model.alternates);
        function->GetStream()->Set(program.c_str(), static_cast<PoDoFo::pdf_long>(program.size()));

        PoDoFo::PdfArray names;
        for (const std::string &ink : m_model.inks)
            names.push_back(PoDoFo::PdfName(ink));
        d.deviceN = d.doc.GetObjects().CreateObject(PoDoFo::PdfArray());
        PoDoFo::PdfArray &space = d.deviceN->GetArray();
        space.push_back(PoDoFo::PdfName("DeviceN"));
        space.push_back(names);
        space.push_back(PoDoFo::PdfName("DeviceCMYK"));
        space.push_back(function->Reference());
    }
    return QString();
}

// One recorded furniture item on the page. Empty, or what cannot be drawn.
QString PdfPageWriter::drawFurniture(Document &d, const FurnitureItem &item) const
{
    switch (item.kind) {
    case FurnitureItem::Fill:
        // Straight-edged shapes (bars, the starting lines) with their edges on the pixel
        // boundaries the raster page fills up to; curved ones as the pixels it paints.
        d.setColour(furnitureComponents(item.color), false);
        if (IsAxisAligned(item.path)) {
            d.path(snappedToPixels(item.path));
            d.painter.Fill(item.path.fillRule() == Qt::OddEvenFill);
        } else {
            d.path(pixelsPainted(item));
            d.painter.Fill(false);
        }
        break;
    case FurnitureItem::Stroke:
        if (IsAxisAligned(item.path)) {
            // Lines and boxes: the pen's outline with its edges on the pixel boundaries the
            // raster page paints up to, so any RIP's fill rule paints the TIFF page's pixels.
            // A pen of one pixel or less is drawn by the raster page as a line of single
            // pixels right of and below the mathematical line.
            const bool thin = item.penWidth <= 1.0;
            QPainterPathStroker stroker;
            stroker.setWidth(thin ? 1.0 : item.penWidth);
            stroker.setCapStyle(item.cap);
            stroker.setJoinStyle(item.join);
            d.setColour(furnitureComponents(item.color), false);
            d.path(snappedToPixels(stroker.createStroke(thin ? item.path.translated(0.5, 0.5) : item.path)));
            d.painter.Fill(false);
            break;
        }
        // Curves and slants: the pixels the raster page paints.
        d.setColour(furnitureComponents(item.color), false);
        d.path(pixelsPainted(item));
        d.painter.Fill(false);
        break;
    case FurnitureItem::Text: {
        PoDoFo::PdfFont *font = d.font(item.font);
        if (!font)
            return QStringLiteral("Cannot embed the font \"%1\"").arg(item.font.family());
        for (const uint c : item.text.toUcs4())
            d.fontCharacters[font].insert(c);
        font->SetFontSize(static_cast<float>(item.pixelSize * d.pointsPerPixel));
        d.painter.SetFont(font);
        d.setColour(furnitureComponents(item.color), false);
        const QByteArray utf8 = item.text.toUtf8();
        d.painter.DrawText(d.x(item.baseline.x()), d.y(item.baseline.y()),
                           PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8 *>(utf8.constData())));
        break;
    }
    case FurnitureItem::Image:
        drawImage(d, item);
        break;
    }
    return QString();
}

// A picture, stored once per file and drawn where the page painter put it.
void PdfPageWriter::drawImage(Document &d, const FurnitureItem &item) const
{
    const int w = item.image.width(), h = item.image.height();
    // One image object per picture in the file (the logo on every page).
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QByteArray::number(w) + 'x' + QByteArray::number(h) + ':');
    for (int yy = 0; yy < h; ++yy)
        digest.addData(QByteArrayView(reinterpret_cast<const char *>(item.image.constScanLine(yy)),
                                      static_cast<qsizetype>(3) * w));
    const QByteArray key = digest.result();
    const QRectF r = item.target;
    if (auto known = d.images.find(key); known != d.images.end()) {
        d.painter.DrawImage(d.x(r.left()), d.y(r.bottom()), known->second.get(),
                            r.width() * d.pointsPerPixel / w, r.height() * d.pointsPerPixel / h);
        return;
    }
    const int n = m_model.components();
    std::vector<char> samples(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)
                              * static_cast<std::size_t>(n));
    std::map<QRgb, std::vector<double>> cache;
    std::size_t o = 0;
    for (int yy = 0; yy < h; ++yy) {
        const uchar *line = item.image.constScanLine(yy);
        for (int xx = 0; xx < w; ++xx) {
            const QRgb key = qRgb(line[3 * xx], line[3 * xx + 1], line[3 * xx + 2]);
            auto it = cache.find(key);
            if (it == cache.end())
                it = cache.emplace(key, furnitureComponents(QColor(key))).first;
            for (double t : it->second)
                samples[o++] = static_cast<char>(static_cast<int>(std::lround(t * 255.0)));
        }
    }
    auto image = std::make_unique<PoDoFo::PdfImage>(&d.doc);
    image->SetImageColorSpace(m_model.kind == PdfColourModel::RGB    ? PoDoFo::ePdfColorSpace_DeviceRGB
                              : m_model.kind == PdfColourModel::CMYK ? PoDoFo::ePdfColorSpace_DeviceCMYK
                                                                     : PoDoFo::ePdfColorSpace_DeviceGray);
    PoDoFo::PdfMemoryInputStream stream(samples.data(), static_cast<PoDoFo::pdf_long>(samples.size()));
    image->SetImageData(static_cast<unsigned>(w), static_cast<unsigned>(h), 8, &stream);
    if (d.deviceN)
        image->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName("ColorSpace"), d.deviceN->Reference());
    d.painter.DrawImage(d.x(r.left()), d.y(r.bottom()), image.get(), r.width() * d.pointsPerPixel / w,
                        r.height() * d.pointsPerPixel / h);
    d.images.emplace(key, std::move(image));
}

// Patches, auto-positioning borders, separators and the frame of page `page` on the raster
// page's pixel grid, so they sit where the TIFF page has them.
void PdfPageWriter::drawPatches(Document &d, const RasterPatchLayout &layout, int page) const
{
    const TargetSettings &s = m_source->settings();
    // A rectangle covers whole pixels: x1 .. x2 - 1, y1 .. y2 - 1.
    auto rect = [&](int x1, int y1, int x2, int y2, const std::vector<double> &v) {
        if (x2 <= x1 || y2 <= y1)
            return;
        d.setColour(v, false);
        d.painter.Rectangle(d.x(x1), d.y(y2), (x2 - x1) * d.pointsPerPixel, (y2 - y1) * d.pointsPerPixel);
        d.painter.Fill();
    };
    for (int row = 0; row < s.patchesY; ++row) {
        const RasterSpan &r = layout.rows[static_cast<std::size_t>(row)];
        for (int col = 0; col < s.patchesX; ++col) {
            const RasterSpan &c = layout.columns[static_cast<std::size_t>(col)];
            const ReferenceFileSet *set = m_source->patchSet(page, col, row);
            // A border covers the patch's column cell and the half gaps around it;
            // the half gap below where a patch follows in that column, as the
            // raster's gap rows look at the patch below them, and below the page's
            // last row, whose gap rows the raster gives to the row above.
            // The ring never covers the patch itself, which an empty slot leaves white.
            if (s.autopositioningBorders && m_source->hasBorder(page, row, col)) {
                const int right = c.cell + c.size + c.gap, bottom = r.start + r.size;
                rect(c.cell, r.cell, right, r.start, m_model.black);
                rect(c.cell, r.start, c.start, bottom, m_model.black);
                rect(c.start + c.size, r.start, right, bottom, m_model.black);
                if (row + 1 == s.patchesY || m_source->patchExists(page, col, row + 1))
                    rect(c.cell, bottom, right, bottom + (r.gap - r.gap / 2), m_model.black);
            }
            if (m_source->patchSeparator(page, col, row))
                rect(c.start + c.size, r.start, c.start + c.size + c.gap, r.start + r.size, m_model.black);
            if (set)
                rect(c.start, r.start, c.start + c.size, r.start + r.size, m_model.patchComponents(*set));
        }
    }
    const int left = layout.ox, top = layout.oy, t = layout.frame;
    const int right = left + layout.areaWidth, bottom = top + layout.areaHeight;
    rect(left, top - t + 1, right + 1, top + 1, m_model.black);
    rect(left, bottom - t + 1, right + 1, bottom + 1, m_model.black);
    rect(left, top + 1, left + t, bottom - t + 1, m_model.black);
    rect(right - t + 1, top + 1, right + 1, bottom - t + 1, m_model.black);
}

bool PdfPageWriter::write(const QString &basePath)
{
    if (!m_valid)
        return false;
    const QString path = filePath(basePath);
    const TargetSettings &s = m_source->settings();
    const double paperWidth = s.selectedPaperSize().width(), paperHeight = s.selectedPaperSize().height(); // um
    const int dpi = std::max(1, s.resolution);
    // The furniture is recorded on the raster page's own pixel grid, so every mark lands
    // where the TIFF page has it.
    const QSize pixels(static_cast<int>(Units::PagePixelsFromMicrometres(paperWidth, dpi)),
                       static_cast<int>(Units::PagePixelsFromMicrometres(paperHeight, dpi)));
    if (pixels.isEmpty())
        return fail(QStringLiteral("Cannot write %1: the paper is empty").arg(path));
    const int pages = s.numberOfPages;
    if (pages < 1)
        return fail(QStringLiteral("Cannot write %1: the target has no page").arg(path));

    QByteArray bytes;
    try {
        PoDoFo::PdfError::EnableDebug(false);
        Document d;
        d.model = &m_model;
        d.pageHeight = paperHeight * kPointsPerMicrometre;
        d.pointsPerPixel = 72.0 / dpi;
        // A RIP's page is a whole number of pixels high, its rows counted from the bottom
        // edge: the rows of the raster page are counted from the top, so they start at the
        // paper's height rounded to whole pixels, where a RIP at this resolution starts them
        // (at most half a pixel from the paper's top).
        d.top = std::round(Units::PagePixelsFromMicrometres(paperHeight, dpi)) * d.pointsPerPixel;
        d.painter.SetPrecision(5);

        const QString started = startDocument(d, s);
        if (!started.isEmpty())
            return fail(QStringLiteral("Cannot write %1: %2").arg(path, started));

        const double pageWidthPt = paperWidth * kPointsPerMicrometre;
        const RasterPatchLayout layout = ComputeRasterPatchLayout(s);
        for (int k = 1; k <= pages; ++k) {
            if (m_pageStarted && !m_pageStarted(k))
                return fail(QStringLiteral("Cancelled"));
            PageFurnitureRecorder recorder(pixels);
            {
                QPainter qp(&recorder);
                m_source->paintGraphics(qp, pixels, k);
            }
            const PoDoFo::PdfRect sheet(0, 0, pageWidthPt, d.pageHeight);
            PoDoFo::PdfPage *page = d.doc.CreatePage(sheet);
            // The whole sheet is the target: trimmed and bled at the paper's edge.
            for (const char *box : {"TrimBox", "BleedBox"}) {
                PoDoFo::PdfVariant rect;
                sheet.ToVariant(rect);
                page->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName(box), rect);
            }
            if (d.deviceN)
                page->AddResource(PoDoFo::PdfName("Inks"), d.deviceN->Reference(), PoDoFo::PdfName("ColorSpace"));
            d.painter.SetPage(page);

            for (const FurnitureItem &item : recorder.items()) {
                const QString failed = drawFurniture(d, item);
                if (!failed.isEmpty())
                    return fail(failed + QStringLiteral(" in ") + path);
            }
            drawPatches(d, layout, k);
            d.painter.FinishPage();
        }

        d.tagSubsets();
        PoDoFo::PdfRefCountedBuffer buffer;
        PoDoFo::PdfOutputDevice device(&buffer);
        d.doc.Write(&device);
        bytes = QByteArray(buffer.GetBuffer(), static_cast<int>(device.GetLength()));
    } catch (const PoDoFo::PdfError &e) {
        return fail(QStringLiteral("Cannot write %1: PoDoFo: %2").arg(path, podofoText(e)));
    } catch (const std::exception &e) {
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(e.what())));
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
    if (!WriteAllBytes(file, bytes.constData(), bytes.size())) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, why));
    }
    if (!file.commit())
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    m_error.clear();
    return true;
}
