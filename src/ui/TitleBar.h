#pragma once

#include <QFrame>
#include <QPoint>

// The window's own title bar: pressing the left button on its surface and dragging
// moves the window. The window system moves it where it can; elsewhere the window
// follows the pointer until the button is released. Other buttons move nothing.
class TTitleBar : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    // Starts moving the window from a left-button press at a global position.
    void startMove(const QPointF &globalPosition);

Q_SIGNALS:
    // The left button went down on the bar's own surface.
    void mouseDown(QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_following = false;
    QPoint m_offset; // from the window's corner to the pointer
};
