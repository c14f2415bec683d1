// Wheel events of unfocused value controls go to the side panel's scroll bar.
#include "SidePanelWheelGuard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

SidePanelWheelGuard::SidePanelWheelGuard(QScrollArea *panel) : QObject(panel), m_panel(panel) {}

SidePanelWheelGuard *SidePanelWheelGuard::install(QScrollArea *panel)
{
    auto *guard = new SidePanelWheelGuard(panel);
    QList<QWidget *> controls;
    for (QComboBox *combo : panel->findChildren<QComboBox *>())
        controls.append(combo);
    for (QAbstractSpinBox *spin : panel->findChildren<QAbstractSpinBox *>())
        controls.append(spin);
    for (QWidget *control : controls) {
        // A wheel over the control no longer gives it the focus.
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(guard);
    }
    return guard;
}

bool SidePanelWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control || control->hasFocus())
        return false;
    QCoreApplication::sendEvent(m_panel->verticalScrollBar(), event);
    return true;
}
