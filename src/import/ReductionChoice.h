#pragma once

#include "core/ReductionHeader.h"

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
// the six staged digits. The gross sales get the sum of all copied rows; TotalGeral
// is computed from the list as the add and delete commands compute it. cdsTemp is
// left at its first row.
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

} // namespace ReductionChoice
