#pragma once

#include <QDateEdit>
#include <QWheelEvent>

// A date picker: the locale's short date with a drop-down calendar. Tab leaves it
// for the next control; the arrow keys move between day, month and year. It takes
// the mouse wheel only while it has the focus, so a wheel turned over the window
// never changes a date.
class TDateTimePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDateTimePicker(QWidget *parent = nullptr)
        : QDateEdit(parent)
    {
        setFocusPolicy(Qt::StrongFocus); // the wheel gives no focus
    }

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
    void wheelEvent(QWheelEvent *event) override
    {
        if (hasFocus())
            QDateEdit::wheelEvent(event);
        else
            event->ignore();
    }
};
