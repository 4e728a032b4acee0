#pragma once

#include <QPointer>
#include <QWidget>

// A ring drawn just inside a control's edge while the focus is in it, for a
// control whose own look does not show the focus: in a grid the chosen cell looks
// the same whether the keys go there or elsewhere. It lies over the control, takes
// no mouse and no focus, and follows the control's place and size.
class TFocusRing : public QWidget
{
public:
    // The ring's width, in the window's pixels.
    static constexpr int Width = 2;

    explicit TFocusRing(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void focusMoved(QWidget *now);

    QPointer<QWidget> m_control;
};
