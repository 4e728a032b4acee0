/*
 * Turns a command's criteria into the identities of staged reductions, or into a refusal worded
 * for the user. One of two paths is taken by kind; both collect pointers into the staged list,
 * refuse when nothing is left or the choice is ambiguous, and then copy the identities out. The
 * staged file is only read, and the result does not depend on its lifetime.
 */
#include "import/ReductionSelection.h"

#include "import/RecordLayout.h"

#include <QDir>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace ReductionSelection {

namespace {

QString shownFile(const Criteria &criteria)
{
    return QDir::toNativeSeparators(criteria.fileName);
}

const QString &serialOf(const StagedReduction &reduction)
{
    return reduction.id.serial;
}

Outcome<QList<ReductionId>> selectOne(const StagedFile &staged, const Criteria &criteria)
{
    QList<const StagedReduction *> found;
    for (const StagedReduction &reduction : staged.reductions()) {
        if (reduction.id.crz == criteria.firstCrz)
            found << &reduction;
    }
    if (found.isEmpty())
        return Refusal{
            u"O arquivo \"%1\" não tem redução com o CRZ %2."_s.arg(shownFile(criteria), criteria.crzAsGiven)};
    if (criteria.serial) {
        // Staged serials carry no padding blanks, so the one asked for loses its own before the
        // comparison; the refusal still quotes it as given.
        const QString serial = RecordLayout::unpadded(*criteria.serial);
        found.removeIf([&](const StagedReduction *reduction) { return serialOf(*reduction) != serial; });
        if (found.isEmpty()) {
            return Refusal{u"O arquivo \"%1\" não tem redução com o CRZ %2 e o nº de fabricação %3."_s.arg(
                shownFile(criteria), criteria.crzAsGiven, *criteria.serial)};
        }
    }
    // Several printers can each have the same CRZ: 123 of serials A and B leaves two entries, and
    // the refusal lists both serials.
    if (found.size() > 1) {
        QStringList serials;
        for (const StagedReduction *reduction : std::as_const(found))
            serials << serialOf(*reduction);
        return Refusal{u"O CRZ %1 está em reduções de mais de um ECF (%2); escolha uma com --serie."_s.arg(
            criteria.crzAsGiven, serials.join(u", "_s))};
    }
    return QList<ReductionId>{found.constFirst()->id};
}

Outcome<QList<ReductionId>> selectRun(const StagedFile &staged, const Criteria &criteria)
{
    const bool all = criteria.kind == Criteria::Kind::All;
    QList<const StagedReduction *> run;
    for (const StagedReduction &reduction : staged.reductions()) {
        if (criteria.serial && serialOf(reduction) != RecordLayout::unpadded(*criteria.serial))
            continue;
        // Both ends belong to the range: 10 to 12 keeps 10, 11 and 12. A first CRZ above the last
        // keeps nothing and ends in the refusal below.
        if (!all && (reduction.id.crz < criteria.firstCrz || reduction.id.crz > criteria.lastCrz))
            continue;
        run.append(&reduction);
    }
    if (run.isEmpty()) {
        const QString serial = criteria.serial ? u" e o nº de fabricação %1"_s.arg(*criteria.serial) : QString();
        if (all)
            return Refusal{u"O arquivo \"%1\" não tem redução%2."_s.arg(shownFile(criteria), serial)};
        return Refusal{u"O arquivo \"%1\" não tem redução com CRZ de %2 a %3%4."_s.arg(
            shownFile(criteria), QString::number(criteria.firstCrz), QString::number(criteria.lastCrz), serial)};
    }
    // A set holds each serial once, so many reductions of one printer pass, and the refusal names
    // the serials in sorted order.
    std::set<QString> serials;
    for (const StagedReduction *reduction : std::as_const(run))
        serials.insert(serialOf(*reduction));
    if (serials.size() > 1) {
        return Refusal{u"O arquivo tem reduções de mais de um ECF (%1); escolha um com --serie."_s.arg(
            QStringList(serials.begin(), serials.end()).join(u", "_s))};
    }
    // The staged list follows the grid, not the CRZs; this gives the oldest first that callers are
    // promised.
    std::sort(run.begin(), run.end(),
        [](const StagedReduction *a, const StagedReduction *b) { return a->id.crz < b->id.crz; });
    QList<ReductionId> ids;
    for (const StagedReduction *reduction : std::as_const(run))
        ids << reduction->id;
    return ids;
}

} // namespace

Outcome<QList<ReductionId>> select(const StagedFile &staged, const Criteria &criteria)
{
    return criteria.kind == Criteria::Kind::One ? selectOne(staged, criteria) : selectRun(staged, criteria);
}

} // namespace ReductionSelection
