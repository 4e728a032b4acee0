#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// Sees every key that reaches a window, and the pop-ups it opens (lists, calendars),
// once, before the control with the focus gets it. A key arrives once at the native
// window that has the keyboard; that is where it is seen, so the later hops of the
// same key (to the control, then to its parents) are never taken for new keys.
// The key press reaches keyPressed ignored; a receiver that accepts it takes the key
// for itself, and the control never gets it.
class TKeyPreview : public QObject
{
    Q_OBJECT

public:
    explicit TKeyPreview(QWidget *window);

    // The pop-ups of a control (a list's, a calendar's): top-level widgets of their
    // own, which the control makes when it first opens one. Each is watched from the
    // moment it is made; nothing is made for it here.
    void watchPopupsOf(QWidget *control);

Q_SIGNALS:
    void keyPressed(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *topLevel);
    void watchNativeWindow(QWidget *topLevel);

    QWidget *m_window;
};
