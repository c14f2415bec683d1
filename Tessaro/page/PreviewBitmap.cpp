// Preview bitmap of a saved target.
#include "PreviewBitmap.h"

#include "PagePainter.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

QImage previewThumbnail(const PagePainter &painter)
{
    const QSize size = painter.screenSize();
    if (size.isEmpty())
        return QImage();
    QImage page(size, QImage::Format_RGB32);
    {
        QPainter p(&page);
        painter.paintScreen(p, size, 1);
    }
    // Counter-clockwise on screen: the page's top edge goes to the left.
    const QImage turned = page.transformed(QTransform().rotate(-90), Qt::FastTransformation);
    return turned.scaled(150, 150, Qt::KeepAspectRatio, Qt::FastTransformation);
}

bool savePreviewBitmap(const PagePainter &painter, const QString &path, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QImage thumbnail = previewThumbnail(painter);
    if (thumbnail.isNull())
        return fail(QStringLiteral("the page gives no picture"));
    // Unbuffered: a failed write fails the commit instead of being lost in a buffer flush.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (!thumbnail.save(&file, "BMP")) {
        const QString why = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the image writer failed");
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
