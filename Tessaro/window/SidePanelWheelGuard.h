// Keeps the mouse wheel for scrolling the side panel: a combo box or spin box under the
// pointer takes the wheel only while it has the keyboard focus (the user clicked it);
// otherwise the wheel scrolls the panel and the value stays as it was.
#pragma once

#include <QObject>

class QScrollArea;

class SidePanelWheelGuard : public QObject
{
    Q_OBJECT
public:
    // Guards every combo box and spin box inside `panel` now; the guard is a child of it.
    static SidePanelWheelGuard *install(QScrollArea *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SidePanelWheelGuard(QScrollArea *panel);

    QScrollArea *m_panel;
};
