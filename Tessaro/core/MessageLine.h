#pragma once
// A message box as the command line prints it: "title: text" on one line.

#include <QString>

inline QString MessageLine(const QString &title, const QString &text)
{
    return title + QStringLiteral(": ") + text.trimmed();
}
