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

using Restore = TargetDefinitionReader::Restore;

// One element of the definition file: its tag, a setter that parses the text into the settings or
// the Definition and says whether the text was valid, how reopening restores it, and a copier.
// Hand-written rows leave the copier empty, which is why copyRestored calls it only for Copied
// rows.
struct Field
{
    const char *key;
    std::function<bool(const QString &, TargetSettings &, TargetDefinitionReader::Definition &)> set;
    Restore restore;
    // For Restore::Copied: the field copied from a saved record into another.
    std::function<void(const TargetSettings &, TargetSettings &)> copy;
};

// Base 10 only, so 0x10 is refused. On failure out is left untouched, keeping the caller's earlier
// value.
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

// Only the exact texts 0 and 1 count; true, false or padded text is refused.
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

// Each macro builds a Field from a member name, whose stringized form is the tag:
// INT_FIELD(patchesX, Copied) gives tag patchesX, reading an int into s.patchesX and copying that
// member on restore.
#define COPY(name) [](const S &from, S &to) { to.name = from.name; }
#define INT_FIELD(name, how) {#name, [](const QString &t, S &s, D &) { return toInt(t, s.name); }, how, COPY(name)}
#define DOUBLE_FIELD(name, how) {#name, [](const QString &t, S &s, D &) { return toDouble(t, s.name); }, how, COPY(name)}
#define BOOL_FIELD(name, how) {#name, [](const QString &t, S &s, D &) { return toBool(t, s.name); }, how, COPY(name)}
#define TEXT_FIELD(name, how) {#name, [](const QString &t, S &s, D &) { s.name = t; return true; }, how, COPY(name)}
constexpr Restore Copied = Restore::Copied;
constexpr Restore BySession = Restore::BySession;
constexpr Restore MadeAgain = Restore::MadeAgain;

// In the writer's order.
const std::vector<Field> &fields()
{
    // Built once on first call. parse requires every row's tag exactly once, so adding a row makes
    // files that lack the new element unreadable.
    static const std::vector<Field> table = {
        INT_FIELD(patchesX, Copied),
        INT_FIELD(patchesY, Copied),
        INT_FIELD(desiredPatchesX, Copied),
        INT_FIELD(desiredPatchesY, Copied),
        {"numberOfPatches", [](const QString &t, S &, D &d) { return toInt(t, d.numberOfPatches) && d.numberOfPatches >= 0; },
         BySession, {}},
        {"targetSize.x", [](const QString &t, S &s, D &) { return toDouble(t, s.targetSize.rwidth()); }, MadeAgain, {}},
        {"targetSize.y", [](const QString &t, S &s, D &) { return toDouble(t, s.targetSize.rheight()); }, MadeAgain, {}},
        {"pageSize.x", [](const QString &t, S &s, D &) { return toDouble(t, s.pageSize.rwidth()); }, BySession, {}},
        {"pageSize.y", [](const QString &t, S &s, D &) { return toDouble(t, s.pageSize.rheight()); }, BySession, {}},
        BOOL_FIELD(autopositioning, Copied),
        BOOL_FIELD(deviceVestra, Copied),
        BOOL_FIELD(deviceVestrazq, Copied),
        BOOL_FIELD(devicePendra, Copied),
        BOOL_FIELD(deviceDesk, Copied),
        BOOL_FIELD(devicePrinton, Copied),
        BOOL_FIELD(useRGB, MadeAgain),
        BOOL_FIELD(useCMYK, MadeAgain),
        BOOL_FIELD(useNColor, MadeAgain),
        BOOL_FIELD(aperture2mm, Copied),
        BOOL_FIELD(aperture6mm, Copied),
        BOOL_FIELD(aperture8mm, Copied),
        DOUBLE_FIELD(scaleFactor, MadeAgain),
        INT_FIELD(numberOfPages, MadeAgain),
        DOUBLE_FIELD(patchMarginX, Copied),
        DOUBLE_FIELD(patchMarginY, Copied),
        DOUBLE_FIELD(patchSizeX, MadeAgain),
        DOUBLE_FIELD(patchSizeY, MadeAgain),
        DOUBLE_FIELD(minPatchSizeX, Copied),
        DOUBLE_FIELD(minPatchSizeY, Copied),
        TEXT_FIELD(printerMedia, BySession),
        TEXT_FIELD(targetVersion, BySession),
        BOOL_FIELD(manualPosVestra, Copied),
        BOOL_FIELD(manualPosPendra, Copied),
        BOOL_FIELD(startingLinesTintoraDesk, Copied),
        BOOL_FIELD(blackWhiteSeparators, Copied),
        BOOL_FIELD(autopositioningBorders, Copied),
        BOOL_FIELD(showLeftHeader, Copied),
        BOOL_FIELD(showReferenceArea, Copied),
        BOOL_FIELD(showRightHeader, Copied),
        BOOL_FIELD(invertHorizontal, Copied),
        BOOL_FIELD(invertVertical, Copied),
        DOUBLE_FIELD(borderLeft, BySession),
        DOUBLE_FIELD(borderRight, BySession),
        DOUBLE_FIELD(borderTop, BySession),
        DOUBLE_FIELD(borderBottom, BySession),
        BOOL_FIELD(rowByRow, Copied),
        BOOL_FIELD(fillPage, Copied),
        {"referenceFile",
         [](const QString &t, S &s, D &d) {
             // Accepts only References/ followed by a non-empty name without a further slash:
             // References/a.txt gives referenceFileName a.txt, while References/ alone or
             // References/x/a.txt is refused.
             const QString prefix = QStringLiteral("References/");
             if (!t.startsWith(prefix) || t.size() == prefix.size() || t.mid(prefix.size()).contains(QLatin1Char('/')))
                 return false;
             d.referenceFile = t;
             s.referenceFileName = t.mid(prefix.size());
             return true;
         },
         BySession, {}},
        {"previewFile",
         [](const QString &t, S &, D &d) {
             // Only the Previews/ prefix is checked; the rest of the text is kept as it stands.
             if (!t.startsWith(QStringLiteral("Previews/")))
                 return false;
             d.previewFile = t;
             return true;
         },
         MadeAgain, {}},
        BOOL_FIELD(advancedMode, BySession),
        BOOL_FIELD(useReferenceID, Copied),
        BOOL_FIELD(useReferenceName, Copied),
        BOOL_FIELD(random, Copied),
        BOOL_FIELD(verificationPatches, Copied),
        TEXT_FIELD(comment, Copied),
    };
    return table;
}

// Lets every check report and return in one statement; a null error pointer just drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

namespace TargetDefinitionReader {

// Works on the copies s and d and assigns them only after every element has passed, so a failure
// anywhere leaves the caller's settings and definition as they were.
bool parse(const QByteArray &xml, TargetSettings &settings, Definition &definition, QString *error)
{
    // The XmlLimits check runs on the raw bytes before DOM parsing; any non-empty string it
    // returns is taken as the reason for refusal.
    if (const std::string shape = XmlLimits::Check(std::string_view(xml.constData(), std::size_t(xml.size())));
        !shape.empty())
        return fail(error, QString::fromStdString(shape));
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    // QDomDocument gives the line and message of a syntax error, and the line goes into the
    // reason.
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
    // Only child elements are visited; text and comments between them are ignored.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString key = e.tagName();
        const Field *field = nullptr;
        // A linear scan of the table for each element; tags are unique, so at most one row
        // matches.
        for (const Field &f : fields())
            if (key == QLatin1String(f.key))
                field = &f;
        if (!field)
            return fail(error, QStringLiteral("line %1: unknown element \"%2\"").arg(e.lineNumber()).arg(key));
        // A repeated tag is refused rather than letting the later value win.
        if (seen.contains(key))
            return fail(error, QStringLiteral("line %1: element \"%2\" given twice").arg(e.lineNumber()).arg(key));
        seen.insert(key);
        // An element holding elements is refused, since e.text() would otherwise join the text of
        // all its descendants.
        if (!e.firstChildElement().isNull())
            return fail(error, QStringLiteral("line %1: element \"%2\" holds elements").arg(e.lineNumber()).arg(key));
        // The setter writes into s or d; a rejected value stops the parse here with the raw text
        // quoted.
        if (!field->set(e.text(), s, d))
            return fail(error, QStringLiteral("line %1: element \"%2\": \"%3\" is not a valid value")
                                   .arg(e.lineNumber())
                                   .arg(key, e.text()));
    }
    // Every table tag must have been seen, e.g. a file lacking comment is refused even if all else
    // is valid; the reason carries no line, as there is no element to point at.
    for (const Field &f : fields())
        if (!seen.contains(QLatin1String(f.key)))
            return fail(error, QStringLiteral("element \"%1\" is missing").arg(QLatin1String(f.key)));
    settings = s;
    definition = d;
    return true;
}

// Copies only rows marked Copied, through their per-field copier; fields restored BySession or
// MadeAgain keep their current values in settings.
void copyRestored(const TargetSettings &saved, TargetSettings &settings)
{
    for (const Field &f : fields())
        if (f.restore == Restore::Copied)
            f.copy(saved, settings);
}

// Follows the table's order, which is the order the writer uses.
QStringList fieldsRestored(Restore how)
{
    QStringList keys;
    for (const Field &f : fields())
        if (f.restore == how)
            keys.append(QLatin1String(f.key));
    return keys;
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
