// Dialog for a new named paper with its size and four borders (whole mm).
// OK adds it to the paper list of TargetSettings; input that is incomplete,
// leaves no printable area or names a paper listed already is refused with
// the reason shown in the dialog, which stays open.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TargetSettings;

class NewPaperDlg : public QDialog
{
    Q_OBJECT
public:
    // `settings` is not owned and must outlive the dialog.
    NewPaperDlg(TargetSettings *settings, QWidget *parent = nullptr);

    // Why OK was refused, empty when it was not (shown in labelProblem).
    QString problem() const;

public slots:
    void ok();

private:
    void buildForm();

    TargetSettings *settings;

    QLineEdit *lineEditPaperName = nullptr;
    QSpinBox *editPaperWidth = nullptr;
    QSpinBox *editPaperHeight = nullptr;
    QSpinBox *editPaperBorderLeft = nullptr;
    QSpinBox *editPaperBorderRight = nullptr;
    QSpinBox *editPaperBorderTop = nullptr;
    QSpinBox *editPaperBorderBottom = nullptr;
    QPushButton *pushButtonOK = nullptr;
    QPushButton *pushButtonCancel = nullptr;
    QLabel *labelProblem = nullptr;
};
