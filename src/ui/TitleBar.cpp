/*
 * Turns a left press into the mouseDown signal and, once startMove is called and the system
 * declines the move, drags the window by its own mouse events.
 */
#include "ui/TitleBar.h"

#include <QMouseEvent>
#include <QWindow>

void TTitleBar::startMove(const QPointF &globalPosition)
{
    if (QWindow *handle = window()->windowHandle(); handle && handle->startSystemMove())
        return;
    m_following = true;
    // Kept constant during the drag: pointer (500, 310) with the window at (400, 300) gives (100,
    // 10), so pointer (520, 330) puts it at (420, 320).
    m_offset = globalPosition.toPoint() - window()->pos();
}

void TTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT mouseDown(event);
    QFrame::mousePressEvent(event);
}

void TTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    // The button state is tested too, so a release that never reached the bar does not leave the
    // window following.
    if (m_following && (event->buttons() & Qt::LeftButton))
        window()->move(event->globalPosition().toPoint() - m_offset);
    QFrame::mouseMoveEvent(event);
}

void TTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_following = false;
    QFrame::mouseReleaseEvent(event);
}
