// Warnings and errors dialog.
#include "WarningsDialog.h"


#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

// The widgets must exist before `fill` runs: `buildForm` creates `tableWidget`, which starts as
// null. `CustomizeWindowHint` limits the window decorations to the title and system menu hints
// listed here.
WarningsDialog::WarningsDialog(QWidget *parent, const QList<ValidationFinding> &findings)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint)
{
    buildForm();
    fill(findings);
}

QIcon WarningsDialog::iconForKind(int kind)
{
    QString artwork;
    QStyle::StandardPixmap fallback;
    // Only kinds 0 (error) and 1 (warning) get their own icon. Any other value, such as 2 or -1,
    // shows the info icon.
    switch (kind) {
    case 0:
        artwork = QStringLiteral(":/Buttons/Resources/Images/error.png");
        fallback = QStyle::SP_MessageBoxCritical;
        break;
    case 1:
        artwork = QStringLiteral(":/Buttons/Resources/Images/warning.png");
        fallback = QStyle::SP_MessageBoxWarning;
        break;
    default:
        artwork = QStringLiteral(":/Buttons/Resources/Images/info.png");
        fallback = QStyle::SP_MessageBoxInformation;
        break;
    }
    // Checks whether the image is present in the compiled resources. If not, the style's standard
    // message box icon is used.
    if (QFile::exists(artwork))
        return QIcon(artwork);
    return QApplication::style()->standardIcon(fallback);
}

void WarningsDialog::buildForm()
{
    setWindowTitle(tr("Warnings and errors"));
    resize(481, 363);

    // The table starts with no rows and two columns. `fill` adds one row per finding.
    tableWidget = new QTableWidget(0, 2, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setHorizontalHeaderLabels({tr("Title"), tr("Description")});
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->horizontalHeader()->setStretchLastSection(true);

    okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    connect(okButton, &QAbstractButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tableWidget);
    layout->addLayout(buttons);
}

void WarningsDialog::fill(const QList<ValidationFinding> &findings)
{
    int row = 0;
    for (const ValidationFinding &item : findings) {
        // `row` counts the rows inserted so far, so findings are appended in list order. An empty
        // list leaves the table empty.
        tableWidget->insertRow(row);
        auto *title = new QTableWidgetItem(iconForKind(item.kind), item.title);
        // Removing only the editable flag keeps the cell selectable but read-only.
        title->setFlags(title->flags() & ~Qt::ItemIsEditable);
        tableWidget->setItem(row, 0, title);
        auto *description = new QTableWidgetItem(item.description);
        description->setFlags(description->flags() & ~Qt::ItemIsEditable);
        tableWidget->setItem(row, 1, description);
        ++row;
    }
    // Sized after all rows exist, so the title column fits the widest title. The description
    // column stretches over the remaining width.
    tableWidget->resizeColumnToContents(0);
}
