/*
 * Turns the fixed-width text fields of a record into amounts, numbers, dates and display texts.
 * The functions keep no state and do not call each other; the parsing ones answer text that does
 * not fit with nothing, false or the field unchanged.
 */
#include "import/RecordLayout.h"

#include <QDate>

#include <algorithm>

namespace RecordLayout {

std::optional<Money> impliedCents(QStringView digits, Column column)
{
    static_assert(E12::GrossSales.length <= 18, "the cents fit in 64 bits");
    if (digits.size() != column.length)
        return std::nullopt;
    // Builds up from the left: "00000000012345" gives 12345 cents, that is 123.45.
    qint64 cents = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        cents = cents * 10 + (c.unicode() - u'0');
    }
    return Money::fromCents(cents);
}

QString unpadded(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

QStringView zeroFilled(QStringView field, qsizetype width, QString &buffer)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (std::all_of(field.begin(), field.end(), isDigit))
        return field;
    const QStringView digits = field.trimmed();
    if (digits.isEmpty() || digits.size() > width || !std::all_of(digits.begin(), digits.end(), isDigit))
        return field;
    // For "   123" and width 6, three zeros and then "123" make "000123". The view returned points
    // into buffer, which must outlive it unchanged.
    buffer.fill(u'0', width - digits.size());
    buffer.append(digits);
    return buffer;
}

bool isCalendarDate(QStringView yyyymmdd)
{
    if (yyyymmdd.size() != 8)
        return false;
    // Checked before toInt(), which also takes signs and blanks: "+712" would pass as a year.
    for (const QChar c : yyyymmdd) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return QDate(yyyymmdd.sliced(0, 4).toInt(), yyyymmdd.sliced(4, 2).toInt(), yyyymmdd.sliced(6, 2).toInt()).isValid();
}

QString FormataData(QStringView v)
{
    QString date;
    date.reserve(10);
    date.append(v.mid(0, 4)).append(u'-').append(v.mid(4, 2)).append(u'-').append(v.mid(6, 2));
    return date;
}

} // namespace RecordLayout
