#include "core/TextConventions.h"

#include "core/Errors.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace TextForms {

QString TiraPonto(const QString &v)
{
    QString result = v;
    return result.remove(u'.');
}

QString TiraPontoeColocaVirgula(const QString &valor)
{
    QString result = valor;
    if (const auto point = result.indexOf(u'.'); point >= 0)
        result.remove(point, 1);
    if (const auto comma = result.indexOf(u','); comma >= 0)
        result[comma] = u'.';
    return result;
}

QString FloatToText(double v)
{
    if (std::isnan(v))
        return u"NAN"_s;
    if (std::isinf(v))
        return v < 0 ? u"-INF"_s : u"INF"_s;
    if (v == 0)
        return u"0"_s;

    // Round to 15 significant digits: d.dddddddddddddde±x
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 14);
    Q_ASSERT(ec == std::errc());
    const QByteArray text(buffer, end - buffer);

    const bool negative = text.startsWith('-');
    const qsizetype ePos = text.indexOf('e');
    QByteArray digits = text.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.remove(1, 1); // the point after the first digit
    const int exponent = std::atoi(text.constData() + ePos + 1);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    const QString decimal = QLocale().decimalPoint();
    QString result = negative ? u"-"_s : QString();
    if (exponent >= -4 && exponent < 15) {
        QByteArray integral;
        QByteArray fraction;
        if (exponent >= 0) {
            integral = digits.left(exponent + 1);
            integral.append(QByteArray(std::max<qsizetype>(0, exponent + 1 - digits.size()), '0'));
            fraction = digits.mid(exponent + 1);
        } else {
            integral = "0";
            fraction = QByteArray(-exponent - 1, '0') + digits;
        }
        result += QLatin1StringView(integral);
        if (!fraction.isEmpty())
            result += decimal + QLatin1StringView(fraction);
    } else {
        result += QLatin1Char(digits.at(0));
        if (digits.size() > 1)
            result += decimal + QLatin1StringView(digits.mid(1));
        result += u'E' + QString::number(exponent);
    }
    return result;
}

QString FormatAmount(double v)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QString text = locale.toString(v, 'f', 2);
    // A value that rounds to zero is written as zero, without a sign.
    if (std::abs(v) < 0.005 && text.startsWith(locale.negativeSign()))
        text.remove(0, locale.negativeSign().size());
    return text;
}

std::optional<double> TryTextToFloat(const QString &text)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString conversionErrorMessage(const QString &text)
{
    return u"'"_s + text + u"' is not a valid floating point value"_s;
}

double TextToFloat(const QString &text)
{
    if (const auto value = TryTextToFloat(text))
        return *value;
    throw ConversionError(conversionErrorMessage(text));
}

QString IsoDate(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

QString ShortDateDigits(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat).remove(u'/');
}

namespace {

// Walks a time text the way the operator may have typed it.
class TimeScanner
{
public:
    explicit TimeScanner(const QString &text)
        : m_text(text)
    { }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == u' ')
            ++m_pos;
    }

    bool number(int &value)
    {
        skipBlanks();
        const qsizetype start = m_pos;
        value = 0;
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit() && m_text.at(m_pos).unicode() < 128) {
            if (m_pos - start >= 4)
                return false; // no time field has this many digits
            value = value * 10 + (m_text.at(m_pos).unicode() - u'0');
            ++m_pos;
        }
        return m_pos > start;
    }

    bool literal(const QString &s)
    {
        skipBlanks();
        if (s.isEmpty() || !QStringView(m_text).mid(m_pos).startsWith(s, Qt::CaseInsensitive))
            return false;
        m_pos += s.size();
        return true;
    }

    bool atEnd()
    {
        skipBlanks();
        return m_pos == m_text.size();
    }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
};

QString timeSeparator(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && (format.at(i) == u'h' || format.at(i) == u'H'))
        ++i;
    if (i > 0 && i < format.size() && !format.at(i).isLetter() && format.at(i) != u'\'' && format.at(i) != u' ')
        return format.at(i);
    return u":"_s;
}

} // namespace

bool ValidaHora(const QString &v)
{
    const QLocale locale;
    const QString separator = timeSeparator(locale);
    TimeScanner scan(v);

    // -1: no marker; 0: AM; 12: PM
    auto marker = [&] { return scan.literal(locale.amText()) ? 0 : scan.literal(locale.pmText()) ? 12 : -1; };

    int baseHour = marker();
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!scan.number(hour))
        return false;
    if (scan.literal(separator)) {
        if (!scan.number(minute))
            return false;
        if (scan.literal(separator)) {
            if (!scan.number(second))
                return false;
            if (scan.literal(locale.decimalPoint()) && !scan.number(msec))
                return false;
        }
    }
    if (baseHour < 0)
        baseHour = marker();
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        hour = hour % 12 + baseHour;
    }
    if (!scan.atEnd())
        return false;
    return hour < 24 && minute < 60 && second < 60 && msec < 1000;
}

} // namespace TextForms
