#include "core/HeaderRules.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace HeaderRules {

namespace {

bool isDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString shownDate(const QDate &date)
{
    return QLocale().toString(date, u"dd/MM/yyyy"_s);
}

} // namespace

bool isCounter(HeaderField field)
{
    return std::find(Counters.begin(), Counters.end(), field) != Counters.end();
}

std::optional<Refusal> refusedCounterText(HeaderField field, QStringView text)
{
    if (isDigits(text))
        return std::nullopt;
    return Refusal{u"O campo %1 aceita só dígitos (0 a 9); \"%2\" não foi aceito."_s.arg(
                       HeaderFields::caption(field), text),
        {field}};
}

std::optional<Refusal> refusedCooRange(const ReductionHeader &header)
{
    const QString &first = header.cooInicial;
    const QString &last = header.cooFinal;
    if (first.isEmpty() || last.isEmpty() || !isDigits(first) || !isDigits(last))
        return std::nullopt;
    bool firstRead = false;
    bool lastRead = false;
    const qlonglong from = first.toLongLong(&firstRead);
    const qlonglong to = last.toLongLong(&lastRead);
    // More digits than a number holds make no range to order.
    if (!firstRead || !lastRead || to >= from)
        return std::nullopt;
    if (from <= LastCoo && (LastCoo - from) + to < from - to)
        return std::nullopt;
    return Refusal{u"O Coo Final (%1) é menor que o Coo Inicial (%2)."_s.arg(last, first), {HeaderField::CooFinal}};
}

std::optional<Refusal> refusedDates(const ReductionHeader &header)
{
    for (const HeaderField field : {HeaderField::DataHora, HeaderField::DataEmissao}) {
        const QDate date = HeaderFields::date(header, field);
        if (date.isValid()
            && (date < HeaderFields::firstReductionDate() || date > HeaderFields::lastReductionDate())) {
            return Refusal{u"A %1 %2 está fora das datas que uma redução pode ter (%3 a %4)."_s.arg(
                               HeaderFields::caption(field), shownDate(date),
                               shownDate(HeaderFields::firstReductionDate()),
                               shownDate(HeaderFields::lastReductionDate())),
                {field}};
        }
    }
    return std::nullopt;
}

} // namespace HeaderRules
