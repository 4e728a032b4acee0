/*
 * Converts amounts, dates and times between values and the texts the program shows or reads. The
 * functions on doubles and ValidaHora follow the default QLocale, so useProgramLocale has to run
 * before them if they are to use Brazilian forms. brazilianAmountCents and centsText write that
 * notation out themselves, work on whole cents and depend on no locale. Reading comes in two
 * strengths: TryTextToFloat returns empty for a bad text, while TextToFloat, and
 * ReformatAmountText through it, throw.
 */
#include "core/TextConventions.h"

#include "core/Errors.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

namespace TextForms {

QString TiraPonto(const QString &v)
{
    QString result = v;
    return result.remove(u'.');
}

// The point goes before the comma is turned into one; in the other order "12,5" would become
// "12.5" and then "125". "1.234,56" gives "1234.56".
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
    // Also catches negative zero, which compares equal to zero and would otherwise be written with
    // a sign.
    if (v == 0)
        return u"0"_s;

    // Round to 15 significant digits: d.dddddddddddddde±x
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 14);
    Q_ASSERT(ec == std::errc());
    const QByteArray text(buffer, end - buffer);

    // Splits the text into sign, bare digits and exponent. 1234.5 arrives as 1.23450000000000e+03
    // and becomes the digits 12345, once the trailing zeros are cut, with exponent 3.
    const bool negative = text.startsWith('-');
    const qsizetype ePos = text.indexOf('e');
    QByteArray digits = text.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.remove(1, 1); // the point after the first digit
    const int exponent = std::atoi(text.constData() + ePos + 1);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    const QString decimal = QLocale().decimalPoint();
    QString result = negative ? u"-"_s : QString();
    // Within this range the number is written out plainly; outside it the exponent form is used,
    // so 1e15 gives "1E15".
    if (exponent >= -4 && exponent < 15) {
        QByteArray integral;
        QByteArray fraction;
        if (exponent >= 0) {
            integral = digits.left(exponent + 1);
            // Restores the zeros cut from whole numbers: 1200 has the digits 12 and exponent 3, so
            // two zeros are added to reach four places.
            integral.append(QByteArray(std::max<qsizetype>(0, exponent + 1 - digits.size()), '0'));
            fraction = digits.mid(exponent + 1);
        } else {
            integral = "0";
            // Zeros between the decimal sign and the first digit: 0.05 has exponent -2, so one
            // zero goes before the 5.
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
    if (!std::isfinite(v))
        return FloatToText(v);

    // The shortest decimal that reads back as v is the number as it was typed or
    // summed ("2,675" is held as 2.67499999…, whose shortest form is 2.675), and
    // money is rounded on that decimal: half away from zero, to the cent.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    Q_ASSERT(ec == std::errc());
    const std::string_view text(buffer, end - buffer);
    const bool negative = text.front() == '-';
    const std::size_t ePos = text.find('e');
    std::string digits(text.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0)));
    // The shortest form of a one-digit number, such as 5e+00, has no point to remove.
    if (digits.size() > 1)
        digits.erase(1, 1); // the point after the first digit
    int exponent = 0;
    const char *exponentText = text.data() + ePos + 1;
    // from_chars takes a minus sign but not a plus, so the plus is stepped over.
    std::from_chars(exponentText + (*exponentText == '+' ? 1 : 0), text.data() + text.size(), exponent);

    // Cents: the digits up to the second decimal place, then the next digit rounds.
    const int integerDigits = exponent + 1; // may be zero or negative
    // How many leading digits survive rounding to the cent. For 2.675 the digits are 2675 and the
    // exponent is 0, so three are kept, 267; the next digit is 5, which makes it 268 and the text
    // "2,68".
    const int kept = integerDigits + 2;
    // At least one digit, zero when the value lies below a cent.
    std::string cents(std::size_t(std::max(kept, 1)), '0');
    if (kept > 0)
        std::copy_n(digits.begin(), std::min<std::size_t>(kept, digits.size()), cents.begin());
    // With kept at zero the first digit itself decides: 0.005 becomes one cent. Below zero the
    // value is under a tenth of a cent and cannot round up.
    const bool roundUp = kept >= 0 && std::size_t(kept) < digits.size() && digits[kept] >= '5';
    if (roundUp) {
        int i = int(cents.size()) - 1;
        // Carries through the nines. 9.995 keeps 999, which turns to 000, and the 1 put in front
        // gives 1000, that is "10,00".
        while (i >= 0 && cents[i] == '9')
            cents[i--] = '0';
        if (i >= 0)
            ++cents[i];
        else
            cents.insert(cents.begin(), '1');
    }
    // Pads to three digits, so that one is left for the integer part: 5 cents become 005.
    cents.insert(0, std::max<int>(0, 3 - int(cents.size())), '0');

    const QLocale locale;
    const std::string_view integral(cents.data(), cents.size() - 2);
    // When the integer part is all zeros the search returns npos, and the minimum then picks its
    // last digit, so one zero stays.
    const std::size_t firstDigit = std::min(integral.find_first_not_of('0'), integral.size() - 1);
    const std::string_view significant = integral.substr(firstDigit);
    QString result;
    for (std::size_t i = 0; i < significant.size(); ++i) {
        // A separator goes wherever the digits still to come are a multiple of three: in 1234567,
        // before the 2 and before the 5.
        if (i > 0 && (significant.size() - i) % 3 == 0)
            result += locale.groupSeparator();
        result += QLatin1Char(significant[i]);
    }
    result += locale.decimalPoint() + QLatin1StringView(cents.data() + cents.size() - 2, 2);
    // A value that rounds to zero is written as zero, without a sign.
    const bool zero = cents.find_first_not_of('0') == std::string::npos;
    return negative && !zero ? locale.negativeSign() + result : result;
}

QString ReformatAmountText(const QString &text)
{
    // An empty box stays empty instead of failing the conversion. For other texts the points go
    // first, as TextToFloat rejects group separators.
    if (text.isEmpty())
        return text;
    return FormatAmount(TextToFloat(TiraPonto(text)));
}

// Reads strictly: a sign, a blank or any other stray character gives an empty result. No double is
// involved, so the cents are exact.
std::optional<qint64> brazilianAmountCents(QStringView text)
{
    const qsizetype comma = text.indexOf(u',');
    const QStringView integral = comma < 0 ? text : text.first(comma);
    const QStringView fraction = comma < 0 ? QStringView() : text.sliced(comma + 1);
    const auto allDigits = [](QStringView digits) {
        return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // A comma needs one or two digits after it and something before it, so "1," and ",50" are
    // refused. A second comma falls into the fraction and fails the digit test.
    if (integral.isEmpty() || (comma >= 0 && (fraction.isEmpty() || fraction.size() > 2)) || !allDigits(fraction))
        return std::nullopt;
    // Thousands points: a first group of one to three digits, then groups of three.
    QString digits;
    const QList<QStringView> groups = integral.split(u'.');
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups.at(i);
        // Without points the integer part may have any length; with them the grouping must be
        // right. "1234567" and "1.234" pass, "1234.567" and "1.23" do not.
        const bool sized = groups.size() == 1 ? !group.isEmpty()
            : i == 0                          ? group.size() >= 1 && group.size() <= 3
                                              : group.size() == 3;
        if (!sized || !allDigits(group))
            return std::nullopt;
        digits += group;
    }
    // Brings the fraction to two places, so the joined digits are cents: "1.234,5" gives 1234 and
    // 50, or 123450. Without a comma two zeros are added.
    digits += fraction.toString().leftJustified(2, u'0');
    qsizetype firstSignificant = 0;
    while (firstSignificant < digits.size() && digits.at(firstSignificant) == u'0')
        ++firstSignificant;
    // Counted without leading zeros. Fifteen digits, cents included, fit well within qint64, so
    // the loop below cannot overflow.
    if (digits.size() - firstSignificant > 15)
        return std::nullopt;
    qint64 cents = 0;
    for (const QChar c : QStringView(digits).sliced(firstSignificant))
        cents = cents * 10 + (c.unicode() - u'0');
    return cents;
}

QString centsText(qint64 cents)
{
    const bool negative = cents < 0;
    // Unsigned, so that the smallest cents still has a magnitude.
    const quint64 magnitude = negative ? 0 - quint64(cents) : quint64(cents);
    const QString integral = QString::number(magnitude / 100);
    QString result = negative ? u"-"_s : QString();
    for (qsizetype i = 0; i < integral.size(); ++i) {
        if (i > 0 && (integral.size() - i) % 3 == 0)
            result += u'.';
        result += integral.at(i);
    }
    // The remainder is padded to two digits: 5 cents give "0,05", and -123456 gives "-1.234,56".
    return result + u',' + QString::number(magnitude % 100).rightJustified(2, u'0');
}

void useProgramLocale()
{
    // Affects QLocale objects built by default afterwards; those already built keep their locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

std::optional<double> TryTextToFloat(const QString &text)
{
    QLocale locale;
    // With this option a "1.234" is refused under the Brazilian locale instead of being quietly
    // read as 1234.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString conversionErrorMessage(const QString &text)
{
    return u"'%1' não é um valor numérico válido."_s.arg(text);
}

double TextToFloat(const QString &text)
{
    if (const auto value = TryTextToFloat(text))
        return *value;
    throw ConversionError(conversionErrorMessage(text));
}

QString IsoDate(const QDate &date)
{
    // An invalid date gives an empty string.
    return date.toString(u"yyyy-MM-dd"_s);
}

QString ShortDateDigits(const QDate &date)
{
    // Drops slashes alone, so the result is pure digits only where the locale's short form uses
    // them: 26/07/2018 gives 26072018.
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
        // isDigit also accepts the digits of other scripts, for which the subtraction below would
        // give nonsense; the second test limits it to ASCII.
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
        // A mismatch consumes nothing but blanks, so the caller can try another literal at the
        // same place. An empty one is refused because it would match everywhere.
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
    // Held by reference: the text must outlive the scanner.
    const QString &m_text;
    qsizetype m_pos = 0;
};

QString timeSeparator(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && (format.at(i) == u'h' || format.at(i) == u'H'))
        ++i;
    // Takes the character after the leading hour letters, the colon in "HH:mm". A letter, quote or
    // blank there is no plain separator, so the colon is used instead.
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

    // The marker may stand before or after the time; the end is tried only if none was found here.
    int baseHour = marker();
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!scan.number(hour))
        return false;
    // Minutes and seconds are optional, so "8" and "8:30" pass, but a separator must be followed
    // by a number. The blank mask "  :  :  " already fails at the hour.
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
        // With a marker the hour runs from 1 to 12. The remainder turns 12 into 0 before the base
        // is added: 12 AM is 0, 12 PM is 12 and 3 PM is 15.
        if (hour == 0 || hour > 12)
            return false;
        hour = hour % 12 + baseHour;
    }
    // Anything left over, such as a second marker, makes the time invalid.
    if (!scan.atEnd())
        return false;
    return hour < 24 && minute < 60 && second < 60 && msec < 1000;
}

} // namespace TextForms
