#include "core/TextForms.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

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
    // The point goes before the comma is turned; the other way round "1234,50" would lose its new
    // decimal point and become "123450". Only one point is removed, so "1.234.567,80" has to pass
    // through TiraPonto first.
    if (const auto point = result.indexOf(u'.'); point >= 0)
        result.remove(point, 1);
    if (const auto comma = result.indexOf(u','); comma >= 0)
        result[comma] = u'.';
    return result;
}

namespace {

// ASCII digits only: centsOf subtracts '0' from the code unit, which would give nonsense for the
// digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// True for an empty text as well, so callers test for emptiness where a digit is required.
bool allDigits(QStringView digits)
{
    return std::all_of(digits.begin(), digits.end(), isDigit);
}

// Fifteen digits stay far below the limit of qint64, so centsOf can multiply and add without
// overflow.
constexpr int SignificantDigits = 15;

// The integer part in the strict form: one group of digits, or a first group of one
// to three digits followed by groups of three, each after a thousands point. Its
// digits without the points; nothing for any other text.
std::optional<QString> integralDigits(QStringView integral)
{
    // The split keeps empty groups, so "1..234" fails on its middle group and ",50" on its single
    // empty one. "1500.50" fails because its first group has four digits.
    const QList<QStringView> groups = integral.split(u'.');
    QString digits;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups.at(i);
        const bool sized = groups.size() == 1 ? !group.isEmpty()
            : i == 0                          ? group.size() >= 1 && group.size() <= 3
                                              : group.size() == 3;
        if (!sized || !allDigits(group))
            return std::nullopt;
        digits += group;
    }
    return digits;
}

// Digits of an amount in cents, possibly with leading zeros, as a number; nothing
// when more than SignificantDigits of them are significant.
std::optional<qint64> centsOf(QStringView digits)
{
    // Leading zeros don't count towards the limit; the last digit is kept, so "000" becomes "0"
    // rather than an empty text.
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.sliced(1);
    if (digits.size() > SignificantDigits)
        return std::nullopt;
    qint64 cents = 0;
    for (const QChar c : digits)
        cents = cents * 10 + (c.unicode() - u'0');
    return cents;
}

} // namespace

namespace {

// What the one grammar reads of a text: an amount, no amount, or one of the amount's
// form with more digits than an amount holds.
enum class Reading { Amount, NoAmount, TooManyDigits };

Reading read(QStringView text, AmountSource source, Money &amount)
{
    const bool box = source == AmountSource::Box;
    QStringView rest = box ? text.trimmed() : text;
    bool negative = false;
    if (box && !rest.isEmpty() && (rest.front() == u'-' || rest.front() == u'+')) {
        negative = rest.front() == u'-';
        rest = rest.sliced(1);
    }
    const qsizetype comma = rest.indexOf(u',');
    const QStringView integral = comma < 0 ? rest : rest.first(comma);
    const QStringView fraction = comma < 0 ? QStringView() : rest.sliced(comma + 1);
    if ((comma >= 0 && fraction.isEmpty()) || !allDigits(fraction) || (!box && fraction.size() > 2))
        return Reading::NoAmount;
    const std::optional<QString> digits = integralDigits(integral);
    if (!digits)
        return Reading::NoAmount;

    // Cents, and whether the decimals beyond them round the last cent up: half away
    // from zero, on the digits as they were typed.
    const QString cents
        = *digits + fraction.first(std::min<qsizetype>(2, fraction.size())).toString().leftJustified(2, u'0');
    const bool roundUp = fraction.size() > 2 && fraction[2] >= u'5';
    std::optional<qint64> value = centsOf(cents);
    if (value && roundUp)
        value = centsOf(QString::number(*value + 1));
    if (!value)
        return Reading::TooManyDigits;
    amount = Money::fromCents(negative ? -*value : *value);
    return Reading::Amount;
}

} // namespace

QString conversionErrorMessage(QStringView text)
{
    Money unused;
    if (read(text, AmountSource::Box, unused) == Reading::TooManyDigits)
        return u"'%1' passa dos %2 dígitos de um valor."_s.arg(text).arg(SignificantDigits);
    QString message = u"'%1' não é um valor numérico válido."_s.arg(text);
    if (text.contains(u'.'))
        message += u" Use a vírgula antes dos centavos e o ponto só entre grupos de três dígitos, como em 1.500,50."_s;
    return message;
}

Outcome<Money> readAmount(QStringView text, AmountSource source)
{
    Money amount;
    if (read(text, source, amount) != Reading::Amount)
        return Refusal{conversionErrorMessage(text)};
    return amount;
}

Outcome<std::optional<Money>> readBoxAmount(QStringView text)
{
    // Only a truly empty text means no amount; a box holding just blanks goes on to readAmount and
    // is refused.
    if (text.isEmpty())
        return std::optional<Money>();
    const Outcome<Money> amount = readAmount(text, AmountSource::Box);
    if (!amount)
        return amount.refusal();
    return std::optional(*amount);
}

// Written from its last digit back, into a buffer of the longest text: a listing
// writes two amounts for each of thousands of reductions.
QString FormatAmount(Money amount)
{
    const qint64 cents = amount.cents();
    quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    // A sign, 18 integral digits with their 5 points, the comma and 2 decimals.
    std::array<char16_t, 27> text;
    auto at = text.end();
    const auto digit = [&magnitude] {
        const auto unit = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        return unit;
    };
    *--at = digit();
    *--at = digit();
    *--at = u',';
    for (int integral = 0; integral == 0 || magnitude > 0; ++integral) {
        if (integral > 0 && integral % 3 == 0)
            *--at = u'.';
        *--at = digit();
    }
    if (cents < 0)
        *--at = u'-';
    return QString(reinterpret_cast<const QChar *>(&*at), text.end() - at);
}

Outcome<QString> reformatAmount(const QString &text)
{
    if (text.isEmpty())
        return text;
    const Outcome<Money> amount = readAmount(text, AmountSource::Box);
    if (!amount)
        return amount.refusal();
    return FormatAmount(*amount);
}

namespace {

// The general number text with the decimal sign given, written from its last digit
// back into a buffer of the longest text: a document holds a score of amounts, and a
// run of documents thousands of them.
QString generalNumber(Money amount, char16_t decimalSign)
{
    const qint64 cents = amount.cents();
    quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    const auto digit = [](quint64 value) { return char16_t(u'0' + value % 10); };
    // A sign, 18 integral digits, the decimal sign and 2 decimals.
    std::array<char16_t, 22> text;
    auto at = text.end();
    if (const quint64 decimals = magnitude % 100; decimals != 0) {
        if (decimals % 10 != 0)
            *--at = digit(decimals);
        *--at = digit(decimals / 10);
        *--at = decimalSign;
    }
    magnitude /= 100;
    do {
        *--at = digit(magnitude);
        magnitude /= 10;
    } while (magnitude != 0);
    if (cents < 0)
        *--at = u'-';
    return QString(reinterpret_cast<const QChar *>(&*at), text.end() - at);
}

} // namespace

QString generalNumberText(Money amount)
{
    return generalNumber(amount, u',');
}

QString documentAmount(Money amount)
{
    return generalNumber(amount, u'.');
}

QString documentAmountTwoDecimals(Money amount)
{
    return TiraPontoeColocaVirgula(TiraPonto(FormatAmount(amount)));
}

QString rateText(Rate rate)
{
    // The list's rates have always held five characters; the document takes a rate
    // as the list shows it.
    constexpr qsizetype RateSize = 5;
    QString text = FormatAmount(Money::fromCents(rate.hundredths()));
    if (rate.hundredths() >= 0) {
        const qsizetype missing = rate.integralDigits() - text.indexOf(u',');
        if (missing > 0)
            text.prepend(QString(missing, u'0'));
    }
    text.truncate(RateSize);
    return text;
}

QString documentRate(Rate rate)
{
    return TiraPontoeColocaVirgula(rateText(rate));
}

void useProgramLocale()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

QString IsoDate(const QDate &date)
{
    // The years of four digits written directly, as a listing writes one for each of
    // thousands of reductions; Qt's date format for the others.
    const int year = date.year();
    if (!date.isValid() || year < 1000 || year > 9999)
        return date.toString(u"yyyy-MM-dd"_s);
    const auto digits = [](int value, char16_t *at, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            at[i] = char16_t(u'0' + value % 10);
    };
    std::array<char16_t, 10> text{};
    digits(year, &text[0], 4);
    text[4] = u'-';
    digits(date.month(), &text[5], 2);
    text[7] = u'-';
    digits(date.day(), &text[8], 2);
    return QString(reinterpret_cast<const QChar *>(text.data()), text.size());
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
            // Tested before a fifth digit is taken, which also keeps value from overflowing; the
            // real ranges are checked at the end of ValidaHora.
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
        // A failed match consumes blanks only, so another literal can be tried at the same place.
        // An empty literal must fail, or a locale without an AM text would make every time a
        // morning one.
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
    // Held by reference, so the text must outlive the scanner.
    const QString &m_text;
    qsizetype m_pos = 0;
};

QString timeSeparator(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && (format.at(i) == u'h' || format.at(i) == u'H'))
        ++i;
    // Takes the character right after the leading hour letters, ":" in "HH:mm"; a letter, quote or
    // blank there falls back to ":".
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
    // The marker may stand before or after the time, not both: a second one stays unread and fails
    // atEnd.
    if (baseHour < 0)
        baseHour = marker();
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        // On the twelve-hour clock 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
        hour = hour % 12 + baseHour;
    }
    if (!scan.atEnd())
        return false;
    return hour < 24 && minute < 60 && second < 60 && msec < 1000;
}

} // namespace TextForms
