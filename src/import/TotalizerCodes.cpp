#include "import/TotalizerCodes.h"

#include "core/TextForms.h"

#include <algorithm>
#include <array>
#include <optional>

namespace TotalizerCodes {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A view of static text as a QString, without copying it.
QString staticText(QStringView text)
{
    return QString::fromRawData(text.data(), text.size());
}

struct NamedCode
{
    QStringView code;
    bool endsInDigit; // the code is the letters followed by one digit: "F1", "FS2"
    QStringView label;
};

constexpr std::array<NamedCode, 17> NamedCodes{{
    {u"F", true, u"Substituição ICMS"},
    {u"I", true, u"Isento ICMS"},
    {u"N", true, u"Não icidencia"},
    {u"FS", true, u"Substituição ISSQN"},
    {u"IS", true, u"Isento ISSQN"},
    {u"NS", true, u"Não Icidencia ISSQN"},
    {u"OPNF", false, u"OPNF"},
    {u"Can-T", false, u"Cancelamento ICMS"},
    {u"AT", false, u"Acrescimo ICMS"},
    {u"DT", false, u"Desconto ICMS"},
    {u"DS", false, u"Desconto ISSQN"},
    {u"Can-S", false, u"Cancelamento ISSQN"},
    {u"AS", false, u"Acrescimo ISSQN"},
    {u"Can-O", false, u"Cancelamento Não Fiscal"},
    {u"DO", false, u"Desconto Não Fiscal"},
    {u"AO", false, u"Acrescimo Não Fiscal"},
    {u"IOF", false, u"IOF"},
}};

bool matches(const NamedCode &named, QStringView v)
{
    if (!named.endsInDigit)
        return v == named.code;
    return v.size() == named.code.size() + 1 && v.startsWith(named.code) && isDigit(v.back());
}

bool allDigits(QStringView v)
{
    return std::all_of(v.begin(), v.end(), isDigit);
}

// Two digits of the totalizer's number (left out by older printers), "T" (ICMS) or
// "S" (ISSQN), four digits of the rate with two implied decimals: "01T1800",
// "T1800". The tax letter; nothing for any other code. A taxed totalizer has a
// rate: "T0000" names none of the table's totalizers (sales without tax are those
// of "I1", "N1" and the others), and is no code of it.
std::optional<QChar> taxLetter(QStringView v)
{
    const qsizetype number = v.size() - 5;
    if ((number != 0 && number != 2) || !allDigits(v.first(number)) || !allDigits(v.sliced(number + 1))
        || v.last(4) == u"0000")
        return std::nullopt;
    const QChar letter = v[number];
    return letter == u'T' || letter == u'S' ? std::optional(letter) : std::nullopt;
}

} // namespace

QStringView trimmedCode(QStringView v)
{
    while (!v.isEmpty() && v.front().unicode() <= u' ')
        v = v.sliced(1);
    while (!v.isEmpty() && v.back().unicode() <= u' ')
        v.chop(1);
    return v;
}

QString RetornaTotalizadorCorretoImportado(QStringView v)
{
    v = trimmedCode(v);
    if (const std::optional<QChar> letter = taxLetter(v))
        return staticText(*letter == u'T' ? u"Tributado ICMS" : u"Tributado ISSQN");
    for (const NamedCode &named : NamedCodes) {
        if (matches(named, v))
            return staticText(named.label);
    }
    return {};
}

Rate rateOf(QStringView v)
{
    v = trimmedCode(v);
    if (!taxLetter(v))
        return Rate();
    return Rate::fromHundredths(v.last(4).toInt(), 2);
}

QString RetornaAliquota(QStringView v)
{
    return TextForms::rateText(rateOf(v));
}

} // namespace TotalizerCodes
