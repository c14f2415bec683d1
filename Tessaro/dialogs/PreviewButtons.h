#pragma once
// The button row of the patch dialogs: Preview (writes the values and refreshes the page),
// OK (the default button) and Cancel, with the object names the tests find them by.

class QBoxLayout;
class QPushButton;
class QWidget;

struct PreviewButtons
{
    QPushButton *preview = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;

    // Makes the three buttons as children of `dialog`; OK and Cancel at most `maxWidth` px wide.
    static PreviewButtons make(QWidget *dialog, int maxWidth);
    // Appends Preview, OK and Cancel, in that order, to `row`.
    void addTo(QBoxLayout *row) const;
};
