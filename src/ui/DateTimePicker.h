#pragma once

#include <QDateEdit>

#include <array>

class QWheelEvent;

// A date picker: the locale's short date (dd/MM/yyyy) with a drop-down calendar,
// holding only the dates a reduction can carry. Tab leaves it for the next control;
// the arrow keys move between day, month and year. It takes the mouse wheel only
// while it has the focus, so a wheel turned over the window never changes a date.
//
// A date is typed as it is printed: "15/12/2026", "15122026" or "15-12-26". Typing
// replaces the section the cursor is in and goes on into the next ones; a
// separator ("/", "-", "." or ",") moves to the next section and never leaves the
// box; a section that is full moves on by itself, and a separator typed right
// after that is taken as its own. A year of one or two digits is one of 20xx. A
// whole date typed from the month or the year is the whole date: where its keys
// do not fit from there, or make no date there and hold a whole one (three
// sections apart, or six digits). Keys typed since
// the cursor was last placed make one typing; when it ends (the box left, the
// cursor moved, the calendar or a step taken, the export), a typing that is no date
// the box can hold is refused with a sentence and the box returns to its date from
// before it. Escape abandons the typing; Backspace takes back its last key.
class TDateTimePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDateTimePicker(QWidget *parent = nullptr);

    // Ends the typing in progress. False when it was refused: the box holds its date
    // from before the typing, and inputRefused told why.
    bool finishTyping();

Q_SIGNALS:
    void inputRefused(const QString &message);

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;

private:
    // The keys typed since the cursor was placed, from the section it was in.
    struct Typing
    {
        bool active = false;
        QDate start;
        int section = 0;
        QString keys;
    };
    // What a typing makes of the box.
    struct Reading
    {
        std::array<QString, 3> groups; // the digits typed into day, month and year
        int cursor = 0; // the section typing goes on in
        bool overflow = false; // a key for which no section was left
    };

    static Reading read(QStringView keys, int from);
    Reading reading() const;
    void type(QChar key);
    void show(const Reading &reading);
    QDate dateOf(const Reading &reading) const;
    QString textOf(const Reading &reading) const;
    void refuse();

    Typing m_typing;
    QString m_shownText; // the text of a typing that is no date yet
    bool m_returningAfterRefusal = false;
};
