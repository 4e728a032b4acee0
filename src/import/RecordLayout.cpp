#include "import/RecordLayout.h"

namespace FiscalMemoryReader {

std::optional<double> totalizerValue(QStringView digits)
{
    if (digits.size() != E13::Value.length)
        return std::nullopt;
    qint64 cents = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        cents = cents * 10 + (c.unicode() - u'0');
    }
    return double(cents) / 100;
}

QString FormataData(QStringView v)
{
    QString date;
    date.reserve(10);
    date.append(v.mid(0, 4)).append(u'-').append(v.mid(4, 2)).append(u'-').append(v.mid(6, 2));
    return date;
}

} // namespace FiscalMemoryReader
