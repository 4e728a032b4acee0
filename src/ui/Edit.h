#pragma once

#include <QLineEdit>

class QFocusEvent;

// An edit box that tells when the operator leaves it for another control of the
// window. Moving to another window, or opening a pop-up, is not leaving. A text too
// long for the box shows whole as its tooltip.
class TEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // The rule for every box of the window: a focus loss that moves the focus to
    // another control of the same window.
    static bool leftForAnotherControl(const QFocusEvent &event, const QWidget &box);

Q_SIGNALS:
    // The focus left for another control.
    void exited();

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
