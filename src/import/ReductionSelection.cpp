/*
 * Picks rows of the staged file by CRZ and optional serial number, and returns their identities or
 * a sentence saying why it cannot. select() sends a single CRZ to selectOne() and a range or all
 * to selectRun(). Both filter first, then refuse an empty result, then one that spans several
 * printers, so a refusal names the first condition that failed. Nothing staged is changed.
 */
#include "import/ReductionSelection.h"

#include "import/ConsecutiveReductions.h"
#include "import/RecordLayout.h"

#include <QDir>

#include <algorithm>
#include <limits>
#include <set>

using namespace Qt::StringLiterals;
using ConsecutiveReductions::crzNumber;

namespace ReductionSelection {

namespace {

QString shownFile(const Criteria &criteria)
{
    return QDir::toNativeSeparators(criteria.fileName);
}

std::optional<qint64> crzOf(const StagedFile &staged, int row)
{
    return crzNumber(staged.reductionText(row, ReductionField::crz));
}

Outcome<QList<ReductionId>> selectOne(const StagedFile &staged, const Criteria &criteria)
{
    QList<int> rows;
    for (int row = 0; row < staged.reductionCount(); ++row) {
        // A CRZ that is not a number gives an empty optional, which equals no number, so its row
        // is passed over.
        if (crzOf(staged, row) == criteria.firstCrz)
            rows << row;
    }
    if (rows.isEmpty())
        return Refusal{
            // One arg() call with all the values fills the places in a single pass, so a "%2"
            // inside a file name stays as it is.
            u"O arquivo \"%1\" não tem redução com o CRZ %2."_s.arg(shownFile(criteria), criteria.crzAsGiven)};
    if (criteria.serial) {
        // The staged side is compared without its trailing blanks, so the given serial must lose
        // its own too.
        const QString serial = RecordLayout::unpadded(*criteria.serial);
        rows.removeIf([&](int row) { return staged.serialNumber(row) != serial; });
        if (rows.isEmpty()) {
            return Refusal{u"O arquivo \"%1\" não tem redução com o CRZ %2 e o nº de fabricação %3."_s.arg(
                shownFile(criteria), criteria.crzAsGiven, *criteria.serial)};
        }
    }
    if (rows.size() > 1) {
        QStringList serials;
        for (const int row : std::as_const(rows))
            serials << staged.serialNumber(row);
        return Refusal{u"O CRZ %1 está em reduções de mais de um ECF (%2); escolha uma com --serie."_s.arg(
            criteria.crzAsGiven, serials.join(u", "_s))};
    }
    return QList<ReductionId>{staged.identity(rows.constFirst())};
}

Outcome<QList<ReductionId>> selectRun(const StagedFile &staged, const Criteria &criteria)
{
    const bool all = criteria.kind == Criteria::Kind::All;
    QList<std::pair<qint64, int>> run; // CRZ, row
    for (int row = 0; row < staged.reductionCount(); ++row) {
        // Comes before the CRZ is looked at, so an unreadable CRZ of another printer does not
        // refuse the run.
        if (criteria.serial && staged.serialNumber(row) != RecordLayout::unpadded(*criteria.serial))
            continue;
        const std::optional<qint64> crz = crzOf(staged, row);
        if (all && !crz) {
            // A reduction without a CRZ has no place in the run.
            return Refusal{u"O CRZ \"%1\" de uma redução do ECF %2 não é um número."_s.arg(
                staged.reductionText(row, ReductionField::crz), staged.serialNumber(row))};
        }
        // A range skips a CRZ that is not a number, where all refuses it above. Both bounds belong
        // to the range: 5 to 7 takes 5, 6 and 7. Past this line crz holds a value.
        if (!all && (!crz || *crz < criteria.firstCrz || *crz > criteria.lastCrz))
            continue;
        run.append({*crz, row});
    }
    if (run.isEmpty()) {
        const QString serial = criteria.serial ? u" e o nº de fabricação %1"_s.arg(*criteria.serial) : QString();
        if (all)
            return Refusal{u"O arquivo \"%1\" não tem redução%2."_s.arg(shownFile(criteria), serial)};
        return Refusal{u"O arquivo \"%1\" não tem redução com CRZ de %2 a %3%4."_s.arg(
            shownFile(criteria), QString::number(criteria.firstCrz), QString::number(criteria.lastCrz), serial)};
    }
    // The set drops repeats, so its size is the number of printers, and it gives the serials
    // sorted for the sentence.
    std::set<QString> serials;
    for (const auto &[crz, row] : std::as_const(run))
        serials.insert(staged.serialNumber(row));
    if (serials.size() > 1) {
        return Refusal{u"O arquivo tem reduções de mais de um ECF (%1); escolha um com --serie."_s.arg(
            QStringList(serials.begin(), serials.end()).join(u", "_s))};
    }
    // Puts the lowest CRZ first, whatever the order of the rows; equal CRZs keep table order. CRZs
    // 3, 1, 3 in rows 0, 1, 2 give rows 1, 0, 2.
    std::stable_sort(run.begin(), run.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<ReductionId> ids;
    for (const auto &[crz, row] : std::as_const(run))
        ids << staged.identity(row);
    return ids;
}

} // namespace

Outcome<QList<ReductionId>> select(const StagedFile &staged, const Criteria &criteria)
{
    return criteria.kind == Criteria::Kind::One ? selectOne(staged, criteria) : selectRun(staged, criteria);
}

} // namespace ReductionSelection
