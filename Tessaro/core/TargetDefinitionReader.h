// Reads the XML target definition that TargetDefinitionWriter writes beside a saved target,
// so the target can be made again. Strict: the root must be "settings" and hold every
// element the writer writes, each once, with values in the writer's formats; anything
// else refuses the whole file with the element and line that is wrong.
#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace TargetDefinitionReader
