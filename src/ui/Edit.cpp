/*
 * Keeps a rule on an edit box's text at two levels. A validator makes Qt's line edit drop a change
 * whose whole result breaks the rule, while the event handlers judge the incoming piece first, so
 * that a refusal can be heard or told. Both levels use the rule given to setInputRule; without one
 * the handlers pass their events on to QLineEdit.
 */
#include "ui/Edit.h"

#include "ui/CutText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace {

// The box's rule as Qt's line edit asks it, for every change however it came.
class RuleValidator : public QValidator
{
public:
    RuleValidator(TEdit::InputRule rule, QObject *parent)
        : QValidator(parent)
        , m_rule(std::move(rule))
    { }

    // Invalid makes the line edit undo the change, and there is no Intermediate answer. A rule
    // must therefore accept the half-typed texts on the way to a full one, and the empty text if
    // the box may be cleared.
    State validate(QString &input, int &) const override { return m_rule(input) ? Invalid : Acceptable; }

private:
    TEdit::InputRule m_rule;
};

} // namespace

bool TEdit::leftForAnotherControl(const QFocusEvent &event, const QWidget &box)
{
    // A box hidden with the focus in it loses the focus too; the visibility test keeps that from
    // counting as leaving.
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason && box.isVisible();
}

bool TEdit::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QLineEdit::event(event);
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents
        = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    // Qt keeps two more pixels clear on each side of the text.
    CutText::answer(static_cast<QHelpEvent *>(event), displayText(), contents.width() - 4, this);
    return true;
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (leftForAnotherControl(*event, *this))
        Q_EMIT exited();
}

void TEdit::setInputRule(InputRule rule)
{
    m_rule = std::move(rule);
    // The argument was moved from above, so the validator copies m_rule. An empty rule sets no
    // validator, which lifts the restriction.
    setValidator(m_rule ? new RuleValidator(m_rule, this) : nullptr);
}

// Judges the given piece alone, not the text it would make; paste() and the drop still meet the
// validator.
bool TEdit::takes(const QString &given)
{
    if (!m_rule)
        return true;
    const std::optional<QString> refused = m_rule(given);
    if (refused) {
        QApplication::beep();
        Q_EMIT inputRefused(*refused);
    }
    return !refused;
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_rule && event->matches(QKeySequence::Paste) && !isReadOnly()) {
        event->accept();
        if (takes(QGuiApplication::clipboard()->text()))
            paste();
        return;
    }
    const QString typed = event->text();
    // Backspace and shortcuts such as Ctrl+C are no characters here and go on to the line edit.
    const bool character = !typed.isEmpty() && typed.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (m_rule && character && m_rule(typed)) {
        event->accept();
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The middle button pastes the selection of the X11 desktops.
void TEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // takes() comes last because it beeps and emits: it must run only when a paste would really
    // follow.
    if (m_rule && event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()
        && !takes(clipboard->text(QClipboard::Selection))) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The caller owns this menu and popup() returns at once, so the menu deletes itself on
    // closing.
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction *pasteAction = m_rule ? menu->findChild<QAction *>(QStringLiteral("edit-paste")) : nullptr) {
        // Qt's own slot would paste without asking the rule, and a second time beside the new one.
        disconnect(pasteAction, &QAction::triggered, nullptr, nullptr);
        connect(pasteAction, &QAction::triggered, this, [this] {
            if (takes(QGuiApplication::clipboard()->text()))
                paste();
        });
    }
    menu->popup(event->globalPos());
}

void TEdit::dropEvent(QDropEvent *event)
{
    if (m_rule && event->mimeData()->hasText() && !takes(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}
