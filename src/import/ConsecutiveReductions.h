#pragma once

#include "core/Money.h"
#include "core/Refusal.h"
#include "import/StagedFile.h"

#include <QString>
#include <QStringView>

#include <optional>

// Consecutive Z reductions of one fiscal memory. By the fiscal rules the grand total
// of a taxpayer on one fiscal memory only grows, and each day by that day's gross
// sales: a reduction's grand total is the one before's plus its own gross sales, as
// its document carries them (the sum of its totalizers, which are the E12 line's in
// a whole file). So the grand total known for one reduction gives those of the
// reductions before and after it, as long as none between is missing and the user
// number stays the same (a new taxpayer's grand total starts again); and every run
// of documents holds GT(n) - GT(n-1) = VendaBruta(n).
namespace ConsecutiveReductions {

// A CRZ as a number: "000102" and "102" are the same reduction. Nothing for a text
// that is no number.
std::optional<qint64> crzNumber(QStringView text);
// A CRZ as the file writes it: six digits, zero-filled.
QString crzText(qint64 crz);
// A COO as the file writes it, six digits; empty where there is none.
QString cooText(Coo coo);

// The grand totals of the staged reductions of one printer from one CRZ to another,
// derived from the one known for a reduction among them.
class GrandTotals
{
public:
    qint64 first() const { return m_first; }
    qint64 last() const { return m_last; }
    // The grand total of the reduction of a CRZ from first to last.
    Money of(qint64 crz) const;

private:
    friend Outcome<GrandTotals> grandTotals(
        const StagedFile &staged, const ReductionId &known, Money knownGrandTotal, const ReductionId &other);
    GrandTotals(const StagedFile::Printer &printer, qsizetype firstPlace, qint64 first, qint64 last, qint64 knownCrz,
        Money knownGrandTotal);
    // The grand total at a place among the printer's reductions, from first to last.
    WideCents at(qsizetype place) const;

    const StagedFile::Printer *m_printer;
    qsizetype m_firstPlace;
    qint64 m_first;
    qint64 m_last;
    qsizetype m_knownPlace;
    WideCents m_known;
};

// The grand totals of the staged reductions from the known one to the other one, both
// included, derived from the grand total given for the known one: back to older ones
// and on to newer ones. Refuses where the rule does not reach, naming the first
// problem going up the CRZs (two printers, a CRZ missing, a change of user number)
// and then the reduction whose grand total would fall below zero or pass the 15
// digits of an amount. It costs a few look-ups in the staged file's running sums,
// not a walk over the days between the two. The totals read the staged file, which
// must outlive them.
Outcome<GrandTotals> grandTotals(
    const StagedFile &staged, const ReductionId &known, Money knownGrandTotal, const ReductionId &other);

// The COO counter counts every document the printer issues, the Z reduction (the
// day's last) included, so each day's first document follows the day before's Z
// reduction.

// The COO after another on the six-digit counter, which starts again after 999999.
int nextCoo(int coo);

// The staged reduction before one: the previous CRZ of the same printer and the
// same user number. Nothing when it is not staged.
const StagedReduction *previousReduction(const StagedFile &staged, const StagedReduction &reduction);
// The staged reduction of the same printer with the greatest CRZ below its own, of
// any user; nothing when none is staged.
const StagedReduction *earlierReduction(const StagedFile &staged, const StagedReduction &reduction);

} // namespace ConsecutiveReductions
