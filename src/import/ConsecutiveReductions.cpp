#include "import/ConsecutiveReductions.h"

#include "core/TextForms.h"
#include "import/RecordLayout.h"

#include <QMap>

#include <algorithm>
#include <limits>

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

namespace {

// The refusals of a run, which a derivation of one grand total gives alike.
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

Refusal unreadGrossSales(qint64 crz, const QString &digits)
{
    return Refusal{u"A redução de CRZ %1 não traz na linha E12 a venda bruta do dia (\"%2\"), de que "
                   u"se tira o Gt Final da redução anterior."_s.arg(crz)
                       .arg(digits)};
}

} // namespace

Outcome<QList<Member>> withGrandTotals(
    const StagedFile &staged, const QList<ReductionId> &run, qint64 first, qint64 last, Money lastGrandTotal)
{
    const QString serial = run.isEmpty() ? QString() : RecordLayout::unpadded(run.constFirst().serial);

    QMap<qint64, int> byCrz;
    for (const ReductionId &id : run) {
        const std::optional<int> row = staged.rowOf(id);
        const std::optional<qint64> crz = row ? crzNumber(id.crz) : std::nullopt;
        if (!crz || *crz < first || *crz > last)
            continue;
        if (byCrz.contains(*crz))
            return Refusal{u"O arquivo tem duas reduções de CRZ %1 do ECF %2."_s.arg(*crz).arg(serial)};
        byCrz.insert(*crz, *row);
    }

    QList<Member> members;
    int before = -1;
    for (qint64 crz = first; crz <= last; ++crz) {
        const auto found = byCrz.constFind(crz);
        if (found == byCrz.cend())
            return missingReduction(crz, serial);
        if (before >= 0) {
            const QString userBefore = staged.reductionText(before, ReductionField::coduser);
            const QString user = staged.reductionText(*found, ReductionField::coduser);
            if (user != userBefore)
                return userChange(userBefore, user, crz);
        }
        members.append({staged.identity(*found), crz, Money()});
        before = *found;
    }

    // From the last reduction back: each one's grand total less its gross sales is
    // the grand total of the one before.
    Money grandTotal = lastGrandTotal;
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        Member &member = members[i];
        if (grandTotal.isNegative())
            return belowZero(member.crz, grandTotal);
        member.grandTotal = grandTotal;
        if (i == 0)
            break;
        const QString digits = staged.reductionText(byCrz.value(member.crz), ReductionField::vendabruta);
        const std::optional<Money> grossSales = RecordLayout::impliedCents(digits, RecordLayout::E12::GrossSales);
        if (!grossSales)
            return unreadGrossSales(member.crz, digits);
        grandTotal -= *grossSales;
    }
    return members;
}

std::optional<QString> nextCoo(QStringView coo)
{
    constexpr qsizetype Width = RecordLayout::E12::Coo.length;
    if (coo.size() != Width || !std::all_of(coo.begin(), coo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const int number = coo.toInt();
    return QString::number(number >= 999999 ? 1 : number + 1).rightJustified(Width, u'0');
}

std::optional<int> previousReduction(const StagedFile &staged, const ReductionId &id)
{
    const std::optional<int> row = staged.rowOf(id);
    const std::optional<qint64> crz = crzNumber(id.crz);
    if (!row || !crz || *crz < 1)
        return std::nullopt;
    const ReductionId before{id.serial, crzText(*crz - 1)};
    const std::optional<int> previous = staged.rowOf(before);
    if (!previous
        || staged.reductionText(*previous, ReductionField::coduser)
            != staged.reductionText(*row, ReductionField::coduser))
        return std::nullopt;
    return previous;
}

std::optional<QString> firstCooAfterPrevious(const StagedFile &staged, const ReductionId &id)
{
    const std::optional<int> previous = previousReduction(staged, id);
    return previous ? nextCoo(staged.reductionText(*previous, ReductionField::coo_reducao)) : std::nullopt;
}

namespace {

// Running sums are exact over this many reductions, whose gross sales have at most
// fourteen digits each; a longer span is walked.
constexpr qint64 LongestSummedSpan = 90'000;

// The grand total of the first reduction of the run of CRZs from first to last of
// one printer, the last one's being lastGrandTotal, as withGrandTotals derives it
// and with its refusals, found in the printer's running sums: the first problem
// going up the CRZs (a missing reduction, a change of user), then the first going
// down (a grand total below zero, gross sales that are no amount).
Outcome<Money> firstGrandTotal(const StagedFile &staged, const GrossSalesRuns::Printer *printer,
    const QString &serial, qint64 first, qint64 last, Money lastGrandTotal)
{
    const QString unpadded = RecordLayout::unpadded(serial);
    if (!printer)
        return missingReduction(first, unpadded);
    const auto &crzs = printer->crzs;
    const qsizetype count = qsizetype(crzs.size());
    const qsizetype p = std::lower_bound(crzs.begin(), crzs.end(), first) - crzs.begin();
    const qint64 length = last - first + 1;
    // The CRZs there from first on without a gap: place p + k holds first + k for
    // every k below present, and for none from there on.
    const auto holds = [&](qint64 k) { return p + k < count && crzs[std::size_t(p + k)] == first + k; };
    qint64 low = 0;
    qint64 high = length;
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        if (holds(middle))
            low = middle + 1;
        else
            high = middle;
    }
    const qint64 present = low;
    const auto change = std::lower_bound(printer->userChanges.begin(), printer->userChanges.end(), p + 1);
    if (change != printer->userChanges.end() && *change < p + present) {
        const auto user = [&](qsizetype place) {
            return staged.reductionText(printer->rows[std::size_t(place)], ReductionField::coduser);
        };
        return userChange(user(*change - 1), user(*change), crzs[std::size_t(*change)]);
    }
    if (present < length)
        return missingReduction(first + present, unpadded);

    // Down from the last: the grand total of place i is the last one's less the
    // gross sales of the places after it, down to the nearest one whose gross sales
    // are no amount.
    const qsizetype lastPlace = p + qsizetype(length) - 1;
    const auto unread = std::upper_bound(printer->unread.begin(), printer->unread.end(), lastPlace);
    const qsizetype unreadPlace
        = unread != printer->unread.begin() && *std::prev(unread) > p ? *std::prev(unread) : qsizetype(-1);
    const auto after = [&](qsizetype place) {
        return Money::fromCents(
            qint64(printer->sums[std::size_t(lastPlace + 1)] - printer->sums[std::size_t(place + 1)]));
    };
    const auto grandTotal = [&](qsizetype place) { return lastGrandTotal - after(place); };
    // The highest place at or above the unread one whose grand total is below zero.
    qsizetype lowest = std::max(p, unreadPlace);
    if (grandTotal(lowest).isNegative()) {
        qsizetype below = lowest; // below zero
        qsizetype above = lastPlace + 1; // at or above zero from here on
        while (above - below > 1) {
            const qsizetype middle = below + (above - below) / 2;
            if (grandTotal(middle).isNegative())
                below = middle;
            else
                above = middle;
        }
        return belowZero(crzs[std::size_t(below)], grandTotal(below));
    }
    if (unreadPlace >= 0) {
        return unreadGrossSales(crzs[std::size_t(unreadPlace)],
            staged.reductionText(printer->rows[std::size_t(unreadPlace)], ReductionField::vendabruta));
    }
    return grandTotal(p);
}

} // namespace

Outcome<Money> grandTotalFrom(
    const StagedFile &staged, const ReductionId &known, Money knownGrandTotal, const ReductionId &wanted)
{
    const std::optional<qint64> from = crzNumber(known.crz);
    const std::optional<qint64> to = crzNumber(wanted.crz);
    if (known.serial != wanted.serial || !from || !to)
        return Refusal{u"O grande total de um ECF não vem do de outro."_s};
    const qint64 first = std::min(*from, *to);
    const qint64 last = std::max(*from, *to);
    if (last - first >= staged.reductionCount())
        return Refusal{u"O arquivo não tem todas as reduções do CRZ %1 ao %2."_s.arg(first).arg(last)};

    // Back to an older reduction, its grand total is the first of the run ending in
    // the known one's. On to a newer reduction: taken back from the highest grand
    // total there is, the known reduction's falls short of it by the gross sales of
    // the days after it, and those days add as much to the grand total known.
    constexpr Money highest = Money::fromCents(std::numeric_limits<qint64>::max());
    const Money lastGrandTotal = *to <= *from ? knownGrandTotal : highest;
    std::optional<Outcome<Money>> firstOfRun;
    if (last - first < LongestSummedSpan) {
        firstOfRun = firstGrandTotal(
            staged, staged.grossSalesRuns().printer(known.serial), known.serial, first, last, lastGrandTotal);
    } else {
        // The reductions from the one to the other, by the CRZs as the file writes
        // them; one that is not staged is the CRZ missing.
        QList<ReductionId> run;
        run.reserve(last - first + 1);
        for (qint64 crz = first; crz <= last; ++crz)
            run.append({known.serial, crzText(crz)});
        const Outcome<QList<Member>> back = withGrandTotals(staged, run, first, last, lastGrandTotal);
        if (!back)
            return back.refusal();
        firstOfRun = back->constFirst().grandTotal;
    }
    if (!*firstOfRun)
        return firstOfRun->refusal();
    return *to <= *from ? **firstOfRun : knownGrandTotal + (highest - **firstOfRun);
}

} // namespace ConsecutiveReductions
