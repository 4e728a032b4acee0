#pragma once

#include <QLineEdit>

#include <functional>
#include <optional>

class QFocusEvent;

// An edit box that tells when the operator leaves it for another control of the
// window. Moving to another window, or opening a pop-up, is not leaving. A text too
// long for the box shows whole as its tooltip. A box may keep a rule on the
// characters given to it: one typed against it is refused with a beep, one pasted
// or dropped with the rule's sentence, and the box keeps its text.
class TEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // The sentence of a refused text, or nothing for a text the box takes.
    using InputRule = std::function<std::optional<QString>(const QString &text)>;
    void setInputRule(InputRule rule);

    // The rule for every box of the window: a focus loss that moves the focus to
    // another control of the same window.
    static bool leftForAnotherControl(const QFocusEvent &event, const QWidget &box);

Q_SIGNALS:
    // The focus left for another control.
    void exited();
    // A text pasted or dropped was refused by the box's rule.
    void inputRefused(const QString &message);

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // True when the rule takes a text given at once; else its refusal is told.
    bool takes(const QString &given);

    InputRule m_rule;
};
