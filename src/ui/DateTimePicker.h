#pragma once

#include <QDateEdit>

// A date picker: the locale's short date with a drop-down calendar. Tab leaves it
// for the next control; the arrow keys move between day, month and year.
class TDateTimePicker : public QDateEdit
{
    Q_OBJECT

public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};
