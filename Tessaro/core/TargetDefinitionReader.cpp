// Reading the XML target definition of a saved target.
#include "TargetDefinitionReader.h"

#include "TargetSettings.h"
#include "XmlLimits.h"

#include <QDomDocument>
#include <QFile>
#include <QSet>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Field
{
    const char *key;
    std::function<bool(const QString &, TargetSettings &, TargetDefinitionReader::Definition &)> set;
};

bool toInt(const QString &text, int &out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok)
        out = v;
    return ok;
}

bool toDouble(const QString &text, double &out)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok)
        out = v;
    return ok;
}

bool toBool(const QString &text, bool &out)
{
    if (text == QLatin1String("0") || text == QLatin1String("1")) {
        out = text == QLatin1String("1");
        return true;
    }
    return false;
}

using S = TargetSettings;
using D = TargetDefinitionReader::Definition;

#define INT_FIELD(name) {#name, [](const QString &t, S &s, D &) { return toInt(t, s.name); }}
#define DOUBLE_FIELD(name) {#name, [](const QString &t, S &s, D &) { return toDouble(t, s.name); }}
#define BOOL_FIELD(name) {#name, [](const QString &t, S &s, D &) { return toBool(t, s.name); }}
#define TEXT_FIELD(name) {#name, [](const QString &t, S &s, D &) { s.name = t; return true; }}

// In the writer's order.
const std::vector<Field> &fields()
{
    static const std::vector<Field> table = {
        INT_FIELD(patchesX),
        INT_FIELD(patchesY),
        INT_FIELD(desiredPatchesX),
        INT_FIELD(desiredPatchesY),
        {"numberOfPatches", [](const QString &t, S &, D &d) { return toInt(t, d.numberOfPatches) && d.numberOfPatches >= 0; }},
        {"targetSize.x", [](const QString &t, S &s, D &) { return toDouble(t, s.targetSize.rwidth()); }},
        {"targetSize.y", [](const QString &t, S &s, D &) { return toDouble(t, s.targetSize.rheight()); }},
        {"pageSize.x", [](const QString &t, S &s, D &) { return toDouble(t, s.pageSize.rwidth()); }},
        {"pageSize.y", [](const QString &t, S &s, D &) { return toDouble(t, s.pageSize.rheight()); }},
        BOOL_FIELD(autopositioning),
        BOOL_FIELD(deviceVestra),
        BOOL_FIELD(deviceVestrazq),
        BOOL_FIELD(devicePendra),
        BOOL_FIELD(deviceDesk),
        BOOL_FIELD(devicePrinton),
        BOOL_FIELD(useRGB),
        BOOL_FIELD(useCMYK),
        BOOL_FIELD(useNColor),
        BOOL_FIELD(aperture2mm),
        BOOL_FIELD(aperture6mm),
        BOOL_FIELD(aperture8mm),
        DOUBLE_FIELD(scaleFactor),
        INT_FIELD(numberOfPages),
        DOUBLE_FIELD(patchMarginX),
        DOUBLE_FIELD(patchMarginY),
        DOUBLE_FIELD(patchSizeX),
        DOUBLE_FIELD(patchSizeY),
        DOUBLE_FIELD(minPatchSizeX),
        DOUBLE_FIELD(minPatchSizeY),
        TEXT_FIELD(printerMedia),
        TEXT_FIELD(targetVersion),
        BOOL_FIELD(manualPosVestra),
        BOOL_FIELD(manualPosPendra),
        BOOL_FIELD(startingLinesTintoraDesk),
        BOOL_FIELD(blackWhiteSeparators),
        BOOL_FIELD(autopositioningBorders),
        BOOL_FIELD(showLeftHeader),
        BOOL_FIELD(showReferenceArea),
        BOOL_FIELD(showRightHeader),
        BOOL_FIELD(invertHorizontal),
        BOOL_FIELD(invertVertical),
        DOUBLE_FIELD(borderLeft),
        DOUBLE_FIELD(borderRight),
        DOUBLE_FIELD(borderTop),
        DOUBLE_FIELD(borderBottom),
        BOOL_FIELD(rowByRow),
        BOOL_FIELD(fillPage),
        {"referenceFile",
         [](const QString &t, S &s, D &d) {
             const QString prefix = QStringLiteral("References/");
             if (!t.startsWith(prefix) || t.size() == prefix.size() || t.mid(prefix.size()).contains(QLatin1Char('/')))
                 return false;
             d.referenceFile = t;
             s.referenceFileName = t.mid(prefix.size());
             return true;
         }},
        {"previewFile",
         [](const QString &t, S &, D &d) {
             if (!t.startsWith(QStringLiteral("Previews/")))
                 return false;
             d.previewFile = t;
             return true;
         }},
        BOOL_FIELD(advancedMode),
        BOOL_FIELD(useReferenceID),
        BOOL_FIELD(useReferenceName),
        BOOL_FIELD(random),
        BOOL_FIELD(verificationPatches),
        TEXT_FIELD(comment),
    };
    return table;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

namespace TargetDefinitionReader {

bool parse(const QByteArray &xml, TargetSettings &settings, Definition &definition, QString *error)
{
    if (const std::string shape = XmlLimits::Check(std::string_view(xml.constData(), std::size_t(xml.size())));
        !shape.empty())
        return fail(error, QString::fromStdString(shape));
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(xml, &message, &line, &column))
        return fail(error, QStringLiteral("line %1: %2").arg(line).arg(message));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("settings"))
        return fail(error, QStringLiteral("line %1: the root element is \"%2\", not \"settings\"")
                               .arg(root.lineNumber())
                               .arg(root.tagName()));

    TargetSettings s = settings;
    Definition d;
    QSet<QString> seen;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString key = e.tagName();
        const Field *field = nullptr;
        for (const Field &f : fields())
            if (key == QLatin1String(f.key))
                field = &f;
        if (!field)
            return fail(error, QStringLiteral("line %1: unknown element \"%2\"").arg(e.lineNumber()).arg(key));
        if (seen.contains(key))
            return fail(error, QStringLiteral("line %1: element \"%2\" given twice").arg(e.lineNumber()).arg(key));
        seen.insert(key);
        if (!e.firstChildElement().isNull())
            return fail(error, QStringLiteral("line %1: element \"%2\" holds elements").arg(e.lineNumber()).arg(key));
        if (!field->set(e.text(), s, d))
            return fail(error, QStringLiteral("line %1: element \"%2\": \"%3\" is not a valid value")
                                   .arg(e.lineNumber())
                                   .arg(key, e.text()));
    }
    for (const Field &f : fields())
        if (!seen.contains(QLatin1String(f.key)))
            return fail(error, QStringLiteral("element \"%1\" is missing").arg(QLatin1String(f.key)));
    settings = s;
    definition = d;
    return true;
}

bool read(const QString &path, TargetSettings &settings, Definition &definition, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    QString reason;
    if (!parse(file.readAll(), settings, definition, &reason))
        return fail(error, QStringLiteral("%1: %2").arg(path, reason));
    return true;
}

} // namespace TargetDefinitionReader
