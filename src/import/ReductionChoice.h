#pragma once

#include "core/Money.h"
#include "core/ReductionHeader.h"
#include "core/Totalizers.h"
#include "import/StagedFile.h"

#include <QList>
#include <QStringList>

#include <array>
#include <optional>

// Taking one of the staged reductions: its header values and its totalizers, as a
// value that the window shows and the command line exports. A reduction is asked
// for by its identity.
namespace ReductionChoice {

// A staged reduction as taken.
struct TakenReduction
{
    // A fresh header with the values the file gives (TakenFields, and the file's
    // facts that no box holds); the grand total and the ECF number are not in the
    // file. The gross sales are those of the totalizers, as an add sums them. The
    // COOs are those of cooRange. Without a reduction the dates are left invalid, so
    // that they set nothing.
    ReductionHeader header;
    // The totalizers, in the order of their lines in the file; those of a code
    // outside the table are not staged (and are told among the warnings).
    QList<TotalizerRow> rows;
    // The gross sales the printer recorded on the E12 line; nothing without a
    // reduction.
    std::optional<Money> recordedGrossSales;
    // What the operator should know about the reduction before exporting it: what
    // the file says of it, and gross sales of the totalizers that are not those
    // the printer recorded.
    QStringList warnings;
    // The values the file should give and does not (a blank brand or model, a COO
    // it cannot tell), in the order of the required-field check; the window
    // highlights them as soon as the reduction is taken.
    QList<HeaderField> missing;

    // The printer recorded other gross sales than the totalizers add up to: a day
    // that the document would not carry whole.
    bool divergent() const { return recordedGrossSales && recordedGrossSales != header.vendaBruta; }
};

// The sentence of a day whose recorded gross sales are not the sum of its
// totalizers, with both figures; the window asks with it before writing such a
// day, and a run refuses with it.
QString divergenceSentence(Money recorded, Money totalizersSum);

// The header values that taking a reduction sets, in the order it sets them.
inline constexpr std::array<HeaderField, 13> TakenFields{
    HeaderField::Marca,
    HeaderField::Modelo,
    HeaderField::CodUser,
    HeaderField::Cro,
    HeaderField::Crz,
    HeaderField::NFabricacao,
    HeaderField::CooInicial,
    HeaderField::CooFinal,
    HeaderField::NEcf,
    HeaderField::HoraEmissao,
    HeaderField::VendaBruta,
    HeaderField::DataHora,
    HeaderField::DataEmissao,
};

// A taken reduction's header values (TakenFields) and file facts put into a header;
// an invalid date (no reduction taken) leaves that date as it was.
void applyTo(const TakenReduction &taken, ReductionHeader &header);

// A staged reduction's COOs, by the counter, which counts every document the
// printer issues. The last is the reduction's own, its E12 line's: the Z reduction
// is the day's last document. The first is the one after the reduction before's
// own, where the previous CRZ of the same printer and user is staged; otherwise
// (the first reduction of a printer, or of a user, or one after a CRZ the file
// lacks) it is the first of the detail tape that printed the reduction's own COO
// (StagedReduction::tapeFirstCoo), unless an earlier staged day of the printer
// shows that the tape began before the reduction's day; and nothing else. The
// import list shows these, and a choice takes them.
struct CooRange
{
    Coo first;
    Coo last;
};
CooRange cooRange(const StagedFile &staged, const StagedReduction &reduction);

// The staged reduction of that identity taken. An identity that no staged
// reduction has (an empty grid) gives empty texts, no totalizers and zero gross
// sales, and nothing missing. The time is "hh:mm:ss" from the six staged
// characters, the counters six digits.
TakenReduction take(const StagedFile &staged, const ReductionId &id);

} // namespace ReductionChoice
