// Reads the XML target definition that TargetDefinitionWriter writes beside a saved target,
// so the target can be made again. Strict: the root must be "settings" and hold every
// element the writer writes, each once, with values in the writer's formats; anything
// else refuses the whole file with the element and line that is wrong.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TargetSettings;

namespace TargetDefinitionReader {

// What the file holds besides the settings record.
struct Definition
{
    int numberOfPatches = 0;
    QString referenceFile; // "References/" + file name, relative to the module folder
    QString previewFile;   // "Previews/" + file name
};

// Parses `xml` into `settings` (the fields the file holds; the others are kept) and
// `definition`. On failure `settings` is unchanged and `error` says why.
bool parse(const QByteArray &xml, TargetSettings &settings, Definition &definition, QString *error);

// Reads the file at `path` as parse() does; `error` names the file.
bool read(const QString &path, TargetSettings &settings, Definition &definition, QString *error);

// How reopening a saved target takes each field of the definition.
enum class Restore {
    Copied,    // taken over as saved (copyRestored)
    BySession, // taken by the session its own way: mode, instrument, paper, borders, texts, reference
    MadeAgain, // made again by the layout from the others (sizes, page count, scale, colour space)
};

// Copies every field the definition holds that reopening takes over as saved
// (Restore::Copied) from `saved` into `settings`.
void copyRestored(const TargetSettings &saved, TargetSettings &settings);

// The element names of the fields restored `how`, in the file's order.
QStringList fieldsRestored(Restore how);

} // namespace TargetDefinitionReader
