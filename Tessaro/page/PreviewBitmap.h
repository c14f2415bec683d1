// The thumbnail of a saved target: its first page as shown on screen, turned a quarter to
// the left and fitted into 150 x 150 pixels, stored as a Windows bitmap.
#pragma once

#include <QString>

class PagePainter;
class QImage;

// The thumbnail of the first page as `painter` shows it on screen (at its screen size);
// null when the screen size has no area.
QImage previewThumbnail(const PagePainter &painter);
// Writes the thumbnail to `path` ("BMP"), replacing an existing file only when the new
// one was written completely. False when it could not be written.
// `reason`, when given, receives why the file could not be written.
bool savePreviewBitmap(const PagePainter &painter, const QString &path, QString *reason = nullptr);
