#pragma once

#include "core/Money.h"
#include "core/Refusal.h"
#include "import/StagedFile.h"

#include <QList>
#include <QStringView>

#include <optional>

// A run of consecutive Z reductions of one fiscal memory, each with its grand total.
// By the fiscal rules the grand total of a taxpayer on one fiscal memory only grows,
// and each day by that day's gross sales: a reduction's grand total is the next
// one's less the next one's gross sales, as its E12 line records them. So the grand
// totals of a whole run follow from the last one's, as long as no reduction of the
// run is missing and the user number stays the same (a new taxpayer's grand total
// starts again).
namespace ConsecutiveReductions {

// A CRZ as a number: "000102" and "102" are the same reduction. Nothing for a text
// that is no number.
std::optional<qint64> crzNumber(QStringView text);
// A CRZ as a run names its reductions: six digits, zero-filled.
QString crzText(qint64 crz);

struct Member
{
    ReductionId id;
    qint64 crz;
    Money grandTotal;
};

// The staged reductions of the run (all of one serial number) that make the run of
// CRZs from first to last, oldest first, each with its grand total; the last one's
// is lastGrandTotal. Reductions of other CRZs are passed over. Refuses naming the
// first CRZ of the run that is missing, a CRZ found twice, the reduction where the
// user number changes, a reduction whose gross sales are not the E12 line's digits,
// or the reduction whose grand total would fall below zero.
Outcome<QList<Member>> withGrandTotals(
    const StagedFile &staged, const QList<ReductionId> &run, qint64 first, qint64 last, Money lastGrandTotal);

// The COO counter counts every document the printer issues, the Z reduction (the
// day's last) included, so each day's first document follows the day before's Z
// reduction.

// The COO after another on the six-digit counter, which starts again after 999999:
// "004521" gives "004522", "999999" gives "000001". Nothing for a text that is no
// COO.
std::optional<QString> nextCoo(QStringView coo);

// The staged reduction before one: the previous CRZ of the same printer and the
// same user number. Nothing when it is not staged.
std::optional<int> previousReduction(const StagedFile &staged, const ReductionId &id);

// The first COO of a reduction as the reduction before leaves it: the COO after
// that reduction's own (its E12 line's). Nothing when that reduction is not staged
// or its COO is no number.
std::optional<QString> firstCooAfterPrevious(const StagedFile &staged, const ReductionId &id);

// The grand total of a staged reduction, derived by the same rule from the grand total
// known for another reduction of the same printer: back to an older one, or on to a
// newer one (each day's grand total is the day before's plus that day's gross
// sales). Refuses where the rule does not reach: two printers, a CRZ missing between
// the two reductions, a change of user number, a grand total below zero. It costs
// a few look-ups in the staged file's running sums, not a walk over the days
// between the two.
Outcome<Money> grandTotalFrom(
    const StagedFile &staged, const ReductionId &known, Money knownGrandTotal, const ReductionId &wanted);

} // namespace ConsecutiveReductions
