// XML target definition of a saved target.
//
// Formats: int = decimal integer; g6 = shortest of fixed and exponent notation
// with 6 significant digits; f6 = fixed with 6 decimals; bool = "0" / "1".
#include "TargetDefinitionWriter.h"

#include "OutputFile.h"

#include "TargetSettings.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Holds one document whose root element "settings" is made in the constructor. Each call appends
// one child under the root, so the order of the calls is the order of the children in the output.
class Builder
{
public:
    Builder()
    {
        m_root = m_doc.createElement(QStringLiteral("settings"));
        m_doc.appendChild(m_root);
    }

    // Appends a new element on every call and never checks for a duplicate key, so writing the
    // same key twice gives two children. The key is read as Latin-1.
    void text(const char *key, const QString &value)
    {
        QDomElement element = m_doc.createElement(QString::fromLatin1(key));
        element.appendChild(m_doc.createTextNode(value));
        m_root.appendChild(element);
    }
    void integer(const char *key, int value) { text(key, QString::number(value)); }
    // Shortest form with six significant digits: 210000 gives "210000", while 1234567 gives
    // "1.23457e+06".
    void g6(const char *key, double value) { text(key, QString::number(value, 'g', 6)); }
    // Always six decimals, whatever the size: 4350 gives "4350.000000".
    void f6(const char *key, double value) { text(key, QString::number(value, 'f', 6)); }
    void boolean(const char *key, bool value)
    {
        text(key, value ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // QDomDocument copies are shallow and share the same node tree, so returning by value does not
    // duplicate the elements.
    QDomDocument document() const { return m_doc; }

private:
    QDomDocument m_doc;
    QDomElement m_root;
};

} // namespace

namespace TargetDefinitionWriter {

// The child order here is the file's layout and is fixed. The patch count comes from the caller,
// not from `s`. Sizes use g6 and margins and patch sizes use f6, so changing a helper changes the
// text that gets written.
QDomDocument build(const TargetSettings &s, int numberOfPatches)
{
    Builder b;
    b.integer("patchesX", s.patchesX);
    b.integer("patchesY", s.patchesY);
    b.integer("desiredPatchesX", s.desiredPatchesX);
    b.integer("desiredPatchesY", s.desiredPatchesY);
    b.integer("numberOfPatches", numberOfPatches);
    b.g6("targetSize.x", s.targetSize.width());
    b.g6("targetSize.y", s.targetSize.height());
    b.g6("pageSize.x", s.pageSize.width());
    b.g6("pageSize.y", s.pageSize.height());
    b.boolean("autopositioning", s.autopositioning);
    b.boolean("deviceVestra", s.deviceVestra);
    b.boolean("deviceVestrazq", s.deviceVestrazq);
    b.boolean("devicePendra", s.devicePendra);
    b.boolean("deviceDesk", s.deviceDesk);
    b.boolean("devicePrinton", s.devicePrinton);
    b.boolean("useRGB", s.useRGB);
    b.boolean("useCMYK", s.useCMYK);
    b.boolean("useNColor", s.useNColor);
    b.boolean("aperture2mm", s.aperture2mm);
    b.boolean("aperture6mm", s.aperture6mm);
    b.boolean("aperture8mm", s.aperture8mm);
    b.f6("scaleFactor", s.scaleFactor);
    b.integer("numberOfPages", s.numberOfPages);
    b.f6("patchMarginX", s.patchMarginX);
    b.f6("patchMarginY", s.patchMarginY);
    b.f6("patchSizeX", s.patchSizeX);
    b.f6("patchSizeY", s.patchSizeY);
    b.f6("minPatchSizeX", s.minPatchSizeX);
    b.f6("minPatchSizeY", s.minPatchSizeY);
    b.text("printerMedia", s.printerMedia);
    b.text("targetVersion", s.targetVersion);
    b.boolean("manualPosVestra", s.manualPosVestra);
    b.boolean("manualPosPendra", s.manualPosPendra);
    b.boolean("startingLinesTintoraDesk", s.startingLinesTintoraDesk);
    b.boolean("blackWhiteSeparators", s.blackWhiteSeparators);
    b.boolean("autopositioningBorders", s.autopositioningBorders);
    b.boolean("showLeftHeader", s.showLeftHeader);
    b.boolean("showReferenceArea", s.showReferenceArea);
    b.boolean("showRightHeader", s.showRightHeader);
    b.boolean("invertHorizontal", s.invertHorizontal);
    b.boolean("invertVertical", s.invertVertical);
    b.f6("borderLeft", s.borderLeft);
    b.f6("borderRight", s.borderRight);
    b.f6("borderTop", s.borderTop);
    b.f6("borderBottom", s.borderBottom);
    b.boolean("rowByRow", s.rowByRow);
    b.boolean("fillPage", s.fillPage);
    // Paths relative to the module folder, so a moved data folder keeps working.
    b.text("referenceFile", QStringLiteral("References/") + s.referenceFileName);
    // Only the file name of the preview path is kept, while the reference name is used as it is:
    // "/a/b/P.png" becomes "Previews/P.png".
    b.text("previewFile", QStringLiteral("Previews/") + QFileInfo(s.previewFile).fileName());
    b.boolean("advancedMode", s.advancedMode);
    b.boolean("useReferenceID", s.useReferenceID);
    b.boolean("useReferenceName", s.useReferenceName);
    b.boolean("random", s.random);
    b.boolean("verificationPatches", s.verificationPatches);
    b.text("comment", s.comment);
    return b.document();
}

QByteArray toXml(const TargetSettings &settings, int numberOfPatches)
{
    // Indents one space per level and encodes as UTF-8. It produces no XML declaration because
    // build never adds one.
    return build(settings, numberOfPatches).toString(1).toUtf8();
}

bool write(const TargetSettings &settings, const QString &path, int numberOfPatches, QString *reason)
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so until then an
    // existing file stays as it was.
    QSaveFile file(path);
    // Every failure before the commit goes through here, so the reason is set and the temporary
    // file is discarded.
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        file.cancelWriting();
        return false;
    };
    // Unbuffered: a failed write fails the commit instead of being lost in a buffer flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return fail(file.errorString());
    // The same bytes as toXml. In Text mode Qt writes the local line ends, so on Windows each "\n"
    // reaches the file as "\r\n".
    const QByteArray text = build(settings, numberOfPatches).toString(1).toUtf8();
    if (!WriteAllBytes(file, text.constData(), text.size()))
        return fail(file.errorString());
    // Commit is the step that replaces `path`. When it fails, false is returned with the file's
    // error string as the reason.
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace TargetDefinitionWriter
