#pragma once

#include <QList>
#include <QStringView>

#include <optional>

class MemTable;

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

struct Member
{
    int row; // of cds_import_E12
    qint64 crz;
    qint64 grandTotal; // in cents
};

// The staged reductions among rows of cds_import_E12 (all of one serial number)
// that make the run of CRZs from first to last, oldest first, each with its grand
// total; the last one's is lastGrandTotal. Rows of other CRZs are passed over.
// Throws ReducaoError naming the first CRZ of the run that the rows lack, a CRZ
// found twice, the reduction where the user number changes, a reduction whose gross
// sales are not the E12 line's digits, or the reduction whose grand total would fall
// below zero.
QList<Member> withGrandTotals(
    const MemTable &e12, const QList<int> &rows, qint64 first, qint64 last, qint64 lastGrandTotal);

} // namespace ConsecutiveReductions
