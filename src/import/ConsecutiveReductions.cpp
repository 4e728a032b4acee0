#include "import/ConsecutiveReductions.h"

#include "core/TextForms.h"
#include "import/RecordLayout.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ConsecutiveReductions {

std::optional<qint64> crzNumber(QStringView text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    return ok && number >= 0 ? std::optional(number) : std::nullopt;
}

QString crzText(qint64 crz)
{
    return QString::number(crz).rightJustified(RecordLayout::E12::Crz.length, u'0');
}

QString cooText(Coo coo)
{
    return coo ? QString::number(*coo).rightJustified(RecordLayout::E12::Coo.length, u'0') : QString();
}

namespace {

Refusal otherPrinter()
{
    return Refusal{u"O grande total de um ECF não vem do de outro."_s};
}

Refusal missingReduction(qint64 crz, const QString &serial)
{
    return Refusal{u"O arquivo não tem a redução de CRZ %1 do ECF %2: o Gt Final de cada redução vem "
                   u"da seguinte, e por isso as reduções precisam ser seguidas."_s.arg(crz)
                       .arg(serial)};
}

Refusal userChange(const QString &userBefore, const QString &user, qint64 crz)
{
    return Refusal{u"O nº do usuário muda de %1 para %2 na redução de CRZ %3: o grande total de outro usuário "
                   u"começa de novo; exporte as reduções de cada usuário separadamente."_s.arg(
                       userBefore, user, QString::number(crz))};
}

Refusal belowZero(qint64 crz, Money grandTotal)
{
    return Refusal{u"O Gt Final informado é menor que a venda bruta das reduções seguintes: o da "
                   u"redução de CRZ %1 ficaria em %2."_s.arg(crz)
                       .arg(TextForms::FormatAmount(grandTotal))};
}

Refusal pastLargest(qint64 crz, Money grandTotal)
{
    return Refusal{u"O Gt Final da redução de CRZ %1 ficaria em %2, mais que os 15 dígitos de um valor."_s.arg(crz).arg(
        TextForms::FormatAmount(grandTotal))};
}

} // namespace

GrandTotals::GrandTotals(const StagedFile::Printer &printer, qsizetype firstPlace, qint64 first, qint64 last,
    qint64 knownCrz, Money knownGrandTotal)
    : m_printer(&printer)
    , m_firstPlace(firstPlace)
    , m_first(first)
    , m_last(last)
    , m_knownPlace(firstPlace + qsizetype(knownCrz - first))
    , m_known(knownGrandTotal)
{ }

// The grand total of a place is the known one's plus the gross sales of the places
// after the known one up to it, or less those after it up to the known one.
WideCents GrandTotals::at(qsizetype place) const
{
    const std::vector<WideCents> &before = m_printer->grossSalesBefore;
    return m_known + before[std::size_t(place + 1)] - before[std::size_t(m_knownPlace + 1)];
}

Money GrandTotals::of(qint64 crz) const
{
    Q_ASSERT(crz >= m_first && crz <= m_last);
    return at(m_firstPlace + qsizetype(crz - m_first)).money();
}

Outcome<GrandTotals> grandTotals(
    const StagedFile &staged, const ReductionId &known, Money knownGrandTotal, const ReductionId &other)
{
    if (known.serial != other.serial)
        return otherPrinter();
    const qint64 first = std::min(known.crz, other.crz);
    const qint64 last = std::max(known.crz, other.crz);
    const QString &serial = known.serial;
    const StagedFile::Printer *printer = staged.printer(known.serial);
    if (!printer)
        return missingReduction(first, serial);

    // Going up the CRZs from first: the places there without a gap (place p + k
    // holds first + k for every k below present, and for none from there on), and
    // the first change of user among them.
    const std::vector<qint64> &crzs = printer->crzs;
    const auto count = qsizetype(crzs.size());
    const qsizetype p = std::lower_bound(crzs.begin(), crzs.end(), first) - crzs.begin();
    const qint64 length = last - first + 1;
    const auto holds = [&](qint64 k) { return p + k < count && crzs[std::size_t(p + k)] == first + k; };
    qint64 present = 0;
    for (qint64 high = length; present < high;) {
        const qint64 middle = present + (high - present) / 2;
        if (holds(middle))
            present = middle + 1;
        else
            high = middle;
    }
    const auto change = std::upper_bound(printer->userChanges.begin(), printer->userChanges.end(), p);
    if (change != printer->userChanges.end() && *change < p + present) {
        const auto user = [&](qsizetype place) { return staged.reduction(printer->rows[std::size_t(place)]).user; };
        return userChange(user(*change - 1), user(*change), crzs[std::size_t(*change)]);
    }
    if (present < length)
        return missingReduction(first + present, serial);

    // The grand totals grow with the CRZs: those below zero are the lowest places,
    // those past the largest amount the highest. Named is the first of them on the
    // way from the others.
    const GrandTotals totals(*printer, p, first, last, known.crz, knownGrandTotal);
    const qsizetype lastPlace = p + qsizetype(length) - 1;
    const WideCents zero;
    const WideCents largest(TextForms::LargestAmount);
    // The place where the grand totals, in the order of the places, stop meeting the
    // condition: the first that does not, or lastPlace + 1.
    const auto boundary = [&](auto meets) {
        qsizetype low = p;
        for (qsizetype high = lastPlace + 1; low < high;) {
            const qsizetype middle = low + (high - low) / 2;
            if (meets(totals.at(middle)))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    const qsizetype aboveZero = boundary([&](WideCents total) { return total < zero; });
    if (aboveZero > p)
        return belowZero(crzs[std::size_t(aboveZero - 1)], totals.at(aboveZero - 1).money());
    const qsizetype past = boundary([&](WideCents total) { return total <= largest; });
    if (past <= lastPlace)
        return pastLargest(crzs[std::size_t(past)], totals.at(past).money());
    return totals;
}

int nextCoo(int coo)
{
    return coo >= 999999 ? 1 : coo + 1;
}

const StagedReduction *previousReduction(const StagedFile &staged, const StagedReduction &reduction)
{
    if (reduction.id.crz < 1)
        return nullptr;
    const StagedReduction *previous = staged.find({reduction.id.serial, reduction.id.crz - 1});
    return previous && previous->user == reduction.user ? previous : nullptr;
}

const StagedReduction *earlierReduction(const StagedFile &staged, const StagedReduction &reduction)
{
    const StagedFile::Printer *printer = staged.printer(reduction.id.serial);
    if (!printer)
        return nullptr;
    const auto place = std::lower_bound(printer->crzs.begin(), printer->crzs.end(), reduction.id.crz);
    if (place == printer->crzs.begin())
        return nullptr;
    return &staged.reduction(printer->rows[std::size_t(place - printer->crzs.begin() - 1)]);
}

} // namespace ConsecutiveReductions
