#pragma once
// A message box as the command line prints it: "title: text" on one line, and the printing
// of such lines.

#include <QFile>
#include <QIODevice>
#include <QString>

inline QString MessageLine(const QString &title, const QString &text)
{
    return title + QStringLiteral(": ") + text.trimmed();
}

// Writes `text` and a line end to `device` (nothing when null); a file is flushed at once,
// so the lines of standard output and standard error keep their order.
inline void PrintLine(QIODevice *device, const QString &text)
{
    if (!device)
        return;
    device->write(text.toUtf8());
    device->write("\n");
    if (auto *file = qobject_cast<QFile *>(device))
        file->flush();
}
