/*
 * Adds two behaviours to Qt's line edit. A tooltip request is answered from the displayed text and
 * the width free for it, unless a tooltip has been set; a focus loss that counts as leaving emits
 * exited().
 */
#include "ui/Edit.h"

#include "ui/CutText.h"

#include <QFocusEvent>
#include <QStyle>
#include <QStyleOptionFrame>

bool TEdit::leftForAnotherControl(const QFocusEvent &event, const QWidget &box)
{
    // Hiding a focused box also makes Qt move the focus on; the visibility test keeps that from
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
    // The base class finishes its own focus handling before receivers of exited() run.
    QLineEdit::focusOutEvent(event);
    if (leftForAnotherControl(*event, *this))
        Q_EMIT exited();
}
