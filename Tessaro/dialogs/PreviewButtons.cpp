/*
 * Creates the Preview, OK and Cancel buttons as children of a dialog and lays them out in that
 * order.
 */
#include "PreviewButtons.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QWidget>

PreviewButtons PreviewButtons::make(QWidget *dialog, int maxWidth)
{
    PreviewButtons b;
    b.preview = new QPushButton(QWidget::tr("Preview"), dialog);
    b.preview->setObjectName(QStringLiteral("pushButtonPreview"));
    // With auto-default off on Preview and default on for OK, Return presses OK, never Preview.
    b.preview->setAutoDefault(false);
    b.ok = new QPushButton(QWidget::tr("OK"), dialog);
    b.ok->setObjectName(QStringLiteral("pushButtonOK"));
    b.ok->setMaximumWidth(maxWidth);
    b.ok->setDefault(true);
    b.cancel = new QPushButton(QWidget::tr("Cancel"), dialog);
    b.cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    b.cancel->setMaximumWidth(maxWidth);
    return b;
}

void PreviewButtons::addTo(QBoxLayout *row) const
{
    row->addWidget(preview);
    row->addWidget(ok);
    row->addWidget(cancel);
}
