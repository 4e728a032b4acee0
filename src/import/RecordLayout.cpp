#include "import/RecordLayout.h"

#include <QDate>

namespace RecordLayout {

std::optional<Money> impliedCents(QStringView digits, Column column)
{
    static_assert(E12::GrossSales.length <= 18, "the cents fit in 64 bits");
    if (digits.size() != column.length)
        return std::nullopt;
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

std::optional<qint64> number(QStringView field, Column column)
{
    if (field.size() != column.length || column.length > 18)
        return std::nullopt;
    const QStringView digits = field.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QDate date(QStringView yyyymmdd)
{
    if (yyyymmdd.size() != 8)
        return {};
    for (const QChar c : yyyymmdd) {
        if (c < u'0' || c > u'9')
            return {};
    }
    const auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (const QChar c : yyyymmdd.sliced(from, count))
            value = value * 10 + (c.unicode() - u'0');
        return value;
    };
    return QDate(digits(0, 4), digits(4, 2), digits(6, 2));
}

QString FormataData(QStringView v)
{
    QString date;
    date.reserve(10);
    date.append(v.mid(0, 4)).append(u'-').append(v.mid(4, 2)).append(u'-').append(v.mid(6, 2));
    return date;
}

} // namespace RecordLayout
