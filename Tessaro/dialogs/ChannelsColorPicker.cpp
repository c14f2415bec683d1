// The channel colour dialog: rows of colorants, Preview and OK.
#include "ChannelsColorPicker.h"

#include "ChannelInfoStore.h"
#include "ColorPickerItem.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ChannelsColorPicker::ChannelsColorPicker(QWidget *parent, UserInteraction *interaction_)
    : QDialog(parent), interaction(interaction_)
{
    setObjectName(QStringLiteral("ChannelsColorPicker"));
    setWindowTitle(tr("Select channels colors"));
    resize(593, 579);

    auto *layout = new QVBoxLayout(this);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    colorItemsWidget = new QWidget;
    colorItemsWidget->setObjectName(QStringLiteral("colorItemsWidget"));
    itemsLayout = new QVBoxLayout(colorItemsWidget);
    itemsLayout->setContentsMargins(40, 20, 40, 20);
    scrollArea->setWidget(colorItemsWidget);
    layout->addWidget(scrollArea);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    PreviewButton = new QPushButton(tr("Preview"), this);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    PreviewButton->setMinimumSize(70, 20);
    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setMinimumSize(70, 20);
    buttons->addWidget(PreviewButton);
    buttons->addWidget(OKButton);
    layout->addLayout(buttons);

    connect(OKButton, &QAbstractButton::clicked, this, &ChannelsColorPicker::ChannelsColorsSelected);
    connect(PreviewButton, &QAbstractButton::clicked, this, &ChannelsColorPicker::PreviewSelected);
}

void ChannelsColorPicker::reset()
{
    // Rows not yet put into the layout are deleted as well, so none is left floating.
    qDeleteAll(items);
    items.clear();
    // Whatever the layout still holds once the rows are gone is taken out and deleted too, leaving
    // it empty for the next setChannels().
    while (QLayoutItem *item = itemsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void ChannelsColorPicker::setChannels(const QStringList &names, const QList<bool> &readOnlyFlags)
{
    // Rows are appended, not replaced, so callers reset() first. A name past the end of
    // readOnlyFlags gets an editable row, e.g. 3 names with flags {true} make row 0 read-only and
    // rows 1 and 2 editable.
    for (int i = 0; i < names.size(); ++i) {
        const bool readOnly = i < readOnlyFlags.size() && readOnlyFlags[i];
        // Each row is created as a child of the dialog but stays out of the scroll area until
        // prepareRows() adds it to the layout.
        auto *row = new ColorPickerItem(this, interaction);
        row->setColorName(names[i]);
        row->setNameReadOnly(readOnly);
        row->setLabReadOnly(readOnly);
        items.append(row);
    }
}

void ChannelsColorPicker::setChannelLabs(const std::vector<LabTriple> &labs)
{
    // Surplus entries on either side are ignored: 5 labs for 4 rows set rows 0-3, while 3 labs for
    // 4 rows leave row 3 at its default white.
    const int count = std::min(static_cast<int>(labs.size()), static_cast<int>(items.size()));
    for (int i = 0; i < count; ++i) {
        // An ink whose colour the reference does not give holds the unset Lab (255, 255, 255):
        // its row keeps its default instead of a clamped, made-up colour.
        if (labs[static_cast<std::size_t>(i)].L == 255.0)
            continue;
        items[i]->setLabValues(labs[static_cast<std::size_t>(i)].L, labs[static_cast<std::size_t>(i)].a,
                               labs[static_cast<std::size_t>(i)].b);
    }
}

void ChannelsColorPicker::prepareRows()
{
    for (ColorPickerItem *row : std::as_const(items)) {
        // The indexOf check keeps a second prepareRows() from adding a row twice; addWidget moves
        // the row under colorItemsWidget.
        if (itemsLayout->indexOf(row) < 0)
            itemsLayout->addWidget(row);
        // UniqueConnection keeps repeated calls from connecting a row twice, so each
        // SaveSelectedColors reaches each row once.
        connect(this, &ChannelsColorPicker::SaveSelectedColors, row, &ColorPickerItem::SaveLabValues,
                Qt::UniqueConnection);
    }
}

int ChannelsColorPicker::exec()
{
    prepareRows();
    return QDialog::exec();
}

QStringList ChannelsColorPicker::channelInfo() const
{
    QStringList entries;
    for (const ColorPickerItem *row : items) {
        // A row holds three values only after SaveSelectedColors has reached it.
        const QList<double> lab = row->getLabValues();
        if (lab.size() == 3) {
            const double values[3] = {lab[0], lab[1], lab[2]};
            entries.append(QString::fromStdString(ChannelInfoEntry(row->getColorName().toStdString(), values)));
            continue;
        }
        // A row that was never saved has no values between the name and the closing quote.
        QString entry = QStringLiteral("\"") + row->getColorName() + QStringLiteral(",Lab,");
        for (double value : lab)
            entry += QString::number(value, 'g', 6) + QLatin1Char(' ');
        entries.append(entry + QStringLiteral("\""));
    }
    return entries;
}

void ChannelsColorPicker::ChannelsColorsSelected()
{
    // Saving first makes channelInfo() reflect the current spin box values by the time
    // UpdateReferenceWithChannels is emitted; the dialog is hidden before that signal.
    emit SaveSelectedColors();
    close();
    emit UpdateReferenceWithChannels();
}

void ChannelsColorPicker::PreviewSelected()
{
    // Same save as OK, but the dialog stays open so the colours can be adjusted again after the
    // preview.
    emit SaveSelectedColors();
    emit PreviewReferenceWithChannels();
}
