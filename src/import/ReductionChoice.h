#pragma once

class FieldAccess;
class MemTable;
struct ReductionTotals;

// Copies the reduction that the operator picks among the staged ones into the
// window: its header values into the header controls, its totalizers into the list.
namespace ReductionChoice {

// Empties a table and leaves it open.
void ClientDataSet(MemTable &table);

// Copies the current row of cds_import_E12 into the header controls and the cdsTemp
// rows of the same serial number and CRZ, found through the table's
// TotalizerIndex, into Cds_Aliq, in the order of their lines in the file (cdsTemp
// holds them reversed; each copy goes before the current row). A staged date and
// date of issue that read as "yyyy-MM-dd" set DateTimePicker1 and DateTimePicker2;
// any other text leaves its picker as it was.
// The gross-sales box gets the sum of all copied rows; TotalGeral is computed from
// the list as the add and delete commands compute it, so the export's sum check
// sees the non-fiscal rows that the box counts. The time box gets "hh:mm:ss" from
// the six staged digits. cdsTemp is left at its first row.
void ObtemTotalizadores(
    FieldAccess &fields, MemTable &cds_import_E12, MemTable &cdsTemp, MemTable &Cds_Aliq, ReductionTotals &totals);

} // namespace ReductionChoice
