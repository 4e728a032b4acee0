#include "import/TotalizerCodes.h"

#include <array>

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

constexpr std::array<NamedCode, 13> NamedCodes{{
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
}};

bool matches(const NamedCode &named, QStringView v)
{
    if (!named.endsInDigit)
        return v == named.code;
    return v.size() == named.code.size() + 1 && v.startsWith(named.code) && isDigit(v.back());
}

// Two digits of the totalizer's number, "T" (ICMS) or "S" (ISSQN), four digits of
// the rate with two implied decimals: "01T1800".
bool isTaxedCode(QStringView v)
{
    if (v.size() != 7 || (v[2] != u'T' && v[2] != u'S'))
        return false;
    for (const qsizetype i : {0, 1, 3, 4, 5, 6}) {
        if (!isDigit(v[i]))
            return false;
    }
    return true;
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
    if (v.size() >= 3 && v[2] == u'T')
        return staticText(u"Tributado ICMS");
    if (v.size() >= 3 && v[2] == u'S')
        return staticText(u"Tributado ISSQN");
    for (const NamedCode &named : NamedCodes) {
        if (matches(named, v))
            return staticText(named.label);
    }
    return {};
}

QString RetornaAliquota(QStringView v)
{
    v = trimmedCode(v);
    if (!isTaxedCode(v))
        return staticText(u"0,00");
    QString rate;
    rate.reserve(5);
    rate.append(v.sliced(3, 2)).append(u',').append(v.sliced(5, 2));
    return rate;
}

} // namespace TotalizerCodes
