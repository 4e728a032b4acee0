#include "ui/Edit.h"

#include <QFocusEvent>

bool TEdit::leftForAnotherControl(const QFocusEvent &event, const QWidget &box)
{
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason && box.isVisible();
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (leftForAnotherControl(*event, *this))
        Q_EMIT exited();
}
