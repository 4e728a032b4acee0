/*
 * Paints a frame over a control from a sibling widget, so the control must already have its
 * parent. The control's events drive place and size, the application's focus changes drive
 * visibility.
 */
#include "ui/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

TFocusRing::TFocusRing(QWidget *control)
    : QWidget(control->parentWidget())
    , m_control(control)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
    // Neither source reports the state at construction, so both are read once here.
    follow();
    focusMoved(QApplication::focusWidget());
}

void TFocusRing::follow()
{
    setGeometry(m_control->geometry());
    raise();
}

void TFocusRing::focusMoved(QWidget *now)
{
    // The focus may sit in a child, such as a grid's cell editor.
    setVisible(m_control && m_control->isVisible() && now && (now == m_control || m_control->isAncestorOf(now)));
}

bool TFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            follow();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), Width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen straddles its line: inset by 1, a width of 2 covers pixels 0 and 1 and is not
    // clipped.
    painter.drawRect(QRectF(rect()).adjusted(Width / 2.0, Width / 2.0, -Width / 2.0, -Width / 2.0));
}
