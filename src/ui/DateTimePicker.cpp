#include "ui/DateTimePicker.h"

#include "core/ReductionHeader.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

enum Part { Day, Month, Year };
constexpr int SectionCount = 3;

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'-' || c == u'.' || c == u',';
}

// A section is full when no further digit can follow: two digits, or a first digit
// that no second one could follow (a day from 4, a month from 2); a year has four.
bool isFull(int section, QStringView digits)
{
    if (section == Year)
        return digits.size() == 4;
    const QChar highestFirst = section == Day ? u'3' : u'1';
    return digits.size() == 2 || (digits.size() == 1 && digits.front() > highestFirst);
}

QString shown(const QDate &date)
{
    return QLocale().toString(date, u"dd/MM/yyyy"_s);
}

} // namespace

TDateTimePicker::TDateTimePicker(QWidget *parent)
    : QDateEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus); // the wheel gives no focus
    setDisplayFormat(u"dd/MM/yyyy"_s);
    setDateRange(HeaderFields::firstReductionDate(), HeaderFields::lastReductionDate());
}

TDateTimePicker::Reading TDateTimePicker::read(QStringView keys, int from)
{
    Reading reading;
    int section = from;
    bool movedOn = false; // a full section moved on by itself just now
    for (const QChar key : keys) {
        if (key.isDigit()) {
            if (section >= SectionCount) {
                reading.overflow = true;
                break;
            }
            reading.groups[section] += key;
            movedOn = isFull(section, reading.groups[section]);
            if (movedOn)
                ++section;
        } else if (std::exchange(movedOn, false)) {
            // The separator the operator typed after a section that moved on by itself.
        } else if (section < Year || (section == Year && !reading.groups[Year].isEmpty())) {
            ++section;
        }
    }
    reading.cursor = std::min(section, int(Year));
    return reading;
}

// A typing from the month or the year that does not fit there, or makes no date
// there but a whole one from the day, is a whole date.
TDateTimePicker::Reading TDateTimePicker::reading() const
{
    const Reading from = read(m_typing.keys, m_typing.section);
    if (m_typing.section == Day || (!from.overflow && dateOf(from).isValid()))
        return from;
    // A whole date has its three sections apart, or six digits at least.
    const auto digits = std::count_if(m_typing.keys.begin(), m_typing.keys.end(), [](QChar c) { return c.isDigit(); });
    const bool wholeDate = digits >= 6 || m_typing.keys.size() - digits >= 2;
    const Reading whole = read(m_typing.keys, Day);
    return from.overflow || (wholeDate && dateOf(whole).isValid()) ? whole : from;
}

QDate TDateTimePicker::dateOf(const Reading &reading) const
{
    const QDate start = m_typing.start;
    const auto value = [&reading](int section, int otherwise) {
        return reading.groups[section].isEmpty() ? otherwise : reading.groups[section].toInt();
    };
    int year = value(Year, start.year());
    const qsizetype yearDigits = reading.groups[Year].size();
    if (yearDigits == 3)
        return {};
    if (yearDigits > 0 && yearDigits <= 2)
        year += 2000;
    const QDate date(year, value(Month, start.month()), value(Day, start.day()));
    return date.isValid() && date >= minimumDate() && date <= maximumDate() ? date : QDate();
}

QString TDateTimePicker::textOf(const Reading &reading) const
{
    const QStringList fromStart = shown(m_typing.start).split(u'/');
    QStringList parts;
    for (int section = 0; section < SectionCount; ++section)
        parts << (reading.groups[section].isEmpty() ? fromStart.at(section) : reading.groups[section]);
    return parts.join(u'/');
}

// A date shows as the box shows dates; a typing that is no date yet shows as typed.
// The cursor stands where the next key goes.
void TDateTimePicker::show(const Reading &reading)
{
    const QDate date = dateOf(reading);
    if (date.isValid()) {
        m_shownText.clear();
        setDate(date);
    } else {
        m_shownText = textOf(reading);
        lineEdit()->setText(m_shownText);
    }
    const QStringList parts = lineEdit()->text().split(u'/');
    int at = 0;
    for (int section = 0; section < reading.cursor && section < parts.size(); ++section)
        at += int(parts.at(section).size()) + 1;
    if (!reading.groups[reading.cursor].isEmpty() && reading.cursor < parts.size())
        at += int(parts.at(reading.cursor).size());
    lineEdit()->setCursorPosition(at);
}

void TDateTimePicker::type(QChar key)
{
    if (!m_typing.active) {
        const int at = lineEdit()->cursorPosition();
        m_typing = {true, date(), at <= 2 ? Day : at <= 5 ? Month : Year, {}};
    }
    m_typing.keys += key;
    const Reading typed = reading();
    if (typed.overflow) {
        m_typing.keys.chop(1);
        QApplication::beep();
        return;
    }
    show(typed);
}

bool TDateTimePicker::finishTyping()
{
    if (!m_typing.active)
        return true;
    if (!dateOf(reading()).isValid()) {
        refuse();
        return false;
    }
    m_typing = {};
    m_shownText.clear();
    return true;
}

void TDateTimePicker::refuse()
{
    const QString typed = textOf(reading());
    const QDate start = m_typing.start;
    m_typing = {};
    m_shownText.clear();
    setDate(start);
    // Qt keeps the old date when only the text changed: the box shows it again.
    lineEdit()->setText(shown(start));
    QApplication::beep();
    Q_EMIT inputRefused(u"\"%1\" não é uma data de %2 a %3; a data voltou a %4."_s.arg(typed,
        shown(minimumDate()), shown(maximumDate()), shown(start)));
}

QValidator::State TDateTimePicker::validate(QString &input, int &pos) const
{
    if (m_typing.active && !m_shownText.isEmpty() && input == m_shownText)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void TDateTimePicker::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && (text.front().isDigit() || isSeparator(text.front()))) {
        event->accept();
        type(text.front());
        return;
    }
    if (plain && text.size() == 1 && text.front().isPrint() && event->key() != Qt::Key_Space) {
        event->accept();
        QApplication::beep();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_typing.active) {
            event->accept();
            const QDate start = m_typing.start;
            m_typing = {};
            m_shownText.clear();
            setDate(start);
            lineEdit()->setText(shown(start));
            return;
        }
        break;
    case Qt::Key_Backspace:
        if (m_typing.active && !m_typing.keys.isEmpty()) {
            event->accept();
            m_typing.keys.chop(1);
            show(reading());
            return;
        }
        break;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        break;
    default:
        // Any other key places the cursor, steps the date or leaves: the typing ends.
        if (!finishTyping()) {
            event->accept();
            return;
        }
        break;
    }
    QDateEdit::keyPressEvent(event);
}

void TDateTimePicker::mousePressEvent(QMouseEvent *event)
{
    if (!finishTyping()) {
        event->accept();
        return;
    }
    QDateEdit::mousePressEvent(event);
}

void TDateTimePicker::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    if (finishTyping())
        QDateEdit::wheelEvent(event);
}

void TDateTimePicker::focusInEvent(QFocusEvent *event)
{
    // Coming back from another window or a pop-up goes on with the same typing.
    if (!m_returningAfterRefusal && event->reason() != Qt::ActiveWindowFocusReason
        && event->reason() != Qt::PopupFocusReason)
        m_typing = {};
    m_returningAfterRefusal = false;
    QDateEdit::focusInEvent(event);
}

void TDateTimePicker::focusOutEvent(QFocusEvent *event)
{
    const bool leaving = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (leaving && !finishTyping()) {
        // The operator corrects it where it was typed.
        m_returningAfterRefusal = true;
        QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
    QDateEdit::focusOutEvent(event);
}
