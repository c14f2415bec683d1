// Preview bitmap of a saved target.
#include "PreviewBitmap.h"

#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QTransform>
#include <QWidget>

QImage previewThumbnail(QWidget &page)
{
    const QSize size = page.size();
    if (size.isEmpty())
        return QImage();
    QPixmap pixmap(size);
    page.render(&pixmap, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Counter-clockwise on screen: the page's top edge goes to the left.
    const QPixmap turned = pixmap.transformed(QTransform().rotate(-90), Qt::FastTransformation);
    return turned.scaled(150, 150, Qt::KeepAspectRatio, Qt::FastTransformation).toImage();
}

bool savePreviewBitmap(QWidget &page, const QString &path, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QImage thumbnail = previewThumbnail(page);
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
