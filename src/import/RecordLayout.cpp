/*
 * Turns the fixed-width text of a record's columns into amounts, numbers, dates and trimmed text.
 * The numeric readers share one strict digit parser and check the field's width before using it,
 * so a field cut short gives nothing rather than a smaller number.
 */
#include "import/RecordLayout.h"

#include <QDate>

namespace RecordLayout {

namespace {

// The number that digits write; nothing for a text with anything else.
std::optional<qint64> digitsValue(QStringView digits)
{
    qint64 value = 0;
    for (const QChar c : digits) {
        // A character below '0' wraps to a huge unsigned value, so the one test against 9 refuses
        // both sides.
        const unsigned digit = unsigned(c.unicode()) - u'0';
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::optional<Money> impliedCents(QStringView digits, Column column)
{
    static_assert(E12::GrossSales.length <= 18, "the cents fit in 64 bits");
    if (digits.size() != column.length)
        return std::nullopt;
    const std::optional<qint64> cents = digitsValue(digits);
    return cents ? std::optional(Money::fromCents(*cents)) : std::nullopt;
}

QStringView unpadded(QStringView text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

QString unpadded(QString text)
{
    // The view picks the other overload; passing the QString itself would recurse without end.
    text.truncate(unpadded(QStringView(text)).size());
    return text;
}

std::optional<qint64> number(QStringView field, Column column)
{
    if (field.size() != column.length || column.length > 18)
        return std::nullopt;
    if (const std::optional<qint64> value = digitsValue(field))
        return value;
    const QStringView digits = field.trimmed();
    // An all-blank field must stop here, since digitsValue gives 0 for empty text.
    return digits.isEmpty() ? std::nullopt : digitsValue(digits);
}

QDate date(QStringView yyyymmdd)
{
    if (yyyymmdd.size() != 8)
        return {};
    const std::optional<qint64> digits = digitsValue(yyyymmdd);
    if (!digits)
        return {};
    // 20180726 splits into 2018, 7 and 26; QDate itself makes a day such as 20180230 invalid.
    return QDate(int(*digits / 10000), int(*digits / 100 % 100), int(*digits % 100));
}

QString FormataData(QStringView v)
{
    QString date;
    date.reserve(10);
    date.append(v.mid(0, 4)).append(u'-').append(v.mid(4, 2)).append(u'-').append(v.mid(6, 2));
    return date;
}

} // namespace RecordLayout
