#pragma once

#include "core/ReductionHeader.h"

#include <QString>

#include <optional>

class MemTable;
class Reduction;

// Copies the reduction that the operator picks among the staged ones into the
// reduction being entered: its totalizers into the list, its header values into
// the header.
namespace ReductionChoice {

// Empties a table and leaves it open.
void ClientDataSet(MemTable &table);

// The staged reduction at the current row of cds_import_E12 taken into a header:
// the cdsTemp rows of the same serial number and CRZ replace the list, in the order
// of their lines in the file (cdsTemp holds them reversed; each copy goes before
// the current row), and the returned header is the given one with the reduction's
// values set. A staged date and date of issue that read as "yyyy-MM-dd" set the
// two dates; any other text leaves its date as it was. The time is "hh:mm:ss" from
// the six staged digits. The gross sales and TotalGeral are summed from the list as
// an add sums them, without the non-fiscal rows. cdsTemp is left at its first row.
ReductionHeader ObtemTotalizadores(Reduction &reduction, ReductionHeader header);

// The staged reduction at a row of cds_import_E12 without taking it: how many
// totalizers it has and their gross sales, summed as the list would sum them once
// it is chosen.
struct StagedTotals
{
    qsizetype totalizers = 0;
    double grossSales = 0;
};
StagedTotals stagedTotals(Reduction &reduction, int row);

// The printer writes the gross sales of the day beside a reduction's totalizers; a
// file cut short between them loses totalizers without a word. The sentence that
// tells the operator, with both amounts, when the staged reduction at a row has
// other gross sales than its totalizers add up to without the non-fiscal ones;
// nothing when they agree or when the staged gross sales are not the file's digits.
std::optional<QString> grossSalesMismatch(Reduction &reduction, int row);

} // namespace ReductionChoice
