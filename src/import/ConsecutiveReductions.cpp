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
        if (found == byCrz.cend()) {
            return Refusal{u"O arquivo não tem a redução de CRZ %1 do ECF %2: o Gt Final de cada redução vem "
                           u"da seguinte, e por isso as reduções precisam ser seguidas."_s.arg(crz)
                               .arg(serial)};
        }
        if (before >= 0) {
            const QString userBefore = staged.reductionText(before, ReductionField::coduser);
            const QString user = staged.reductionText(*found, ReductionField::coduser);
            if (user != userBefore) {
                return Refusal{
                    u"O nº do usuário muda de %1 para %2 na redução de CRZ %3: o grande total de outro usuário "
                    u"começa de novo; exporte as reduções de cada usuário separadamente."_s.arg(
                        userBefore, user, QString::number(crz))};
            }
        }
        members.append({staged.identity(*found), crz, Money()});
        before = *found;
    }

    // From the last reduction back: each one's grand total less its gross sales is
    // the grand total of the one before.
    Money grandTotal = lastGrandTotal;
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        Member &member = members[i];
        if (grandTotal.isNegative()) {
            return Refusal{u"O Gt Final informado é menor que a venda bruta das reduções seguintes: o da "
                           u"redução de CRZ %1 ficaria em %2."_s.arg(member.crz)
                               .arg(TextForms::FormatAmount(grandTotal))};
        }
        member.grandTotal = grandTotal;
        if (i == 0)
            break;
        const QString digits = staged.reductionText(byCrz.value(member.crz), ReductionField::vendabruta);
        const std::optional<Money> grossSales = RecordLayout::impliedCents(digits, RecordLayout::E12::GrossSales);
        if (!grossSales) {
            return Refusal{u"A redução de CRZ %1 não traz na linha E12 a venda bruta do dia (\"%2\"), de que "
                           u"se tira o Gt Final da redução anterior."_s.arg(member.crz)
                               .arg(digits)};
        }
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
    const ReductionId before{id.serial, QString::number(*crz - 1).rightJustified(RecordLayout::E12::Crz.length, u'0')};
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
    // The reductions from the one to the other, by the CRZs as the file writes them;
    // one that is not staged is the CRZ missing.
    QList<ReductionId> run;
    run.reserve(last - first + 1);
    for (qint64 crz = first; crz <= last; ++crz)
        run.append({known.serial, QString::number(crz).rightJustified(RecordLayout::E12::Crz.length, u'0')});

    if (*to <= *from) {
        const Outcome<QList<Member>> back = withGrandTotals(staged, run, first, last, knownGrandTotal);
        if (!back)
            return back.refusal();
        return back->constFirst().grandTotal;
    }
    // On to a newer reduction: taken back from the highest grand total there is, the
    // known reduction's falls short of it by the gross sales of the days after it,
    // and those days add as much to the grand total known.
    constexpr Money highest = Money::fromCents(std::numeric_limits<qint64>::max());
    const Outcome<QList<Member>> back = withGrandTotals(staged, run, first, last, highest);
    if (!back)
        return back.refusal();
    return knownGrandTotal + (highest - back->constFirst().grandTotal);
}

} // namespace ConsecutiveReductions
