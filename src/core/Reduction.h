#pragma once

#include "core/MemTable.h"
#include "core/TotalizerIndex.h"
#include "core/Totalizers.h"

#include <QList>
#include <QString>

#include <optional>

// What the operator types into the entry boxes of a totalizer row.
struct TotalizerEntry
{
    QString category;
    QString rate;
    QString value; // thousands points allowed
};

// What an add did.
struct AddOutcome
{
    bool added = false;
    // Why the row was refused: the status line's sentence.
    QString refusal;
    // The gross sales summed again after the row went in (a non-fiscal row does not
    // sum again), in the general number text.
    std::optional<QString> grossSales;
};

// The state of the reduction being entered, and of the fiscal memory file staged
// for choosing one: the totalizer list and its export copy, the two staging tables
// with the index of their totalizers, the last computed gross sales and the
// adjustment totals of the last export. The header values are not held here: every
// operation takes them as a ReductionHeader, read when it runs.
class Reduction
{
public:
    Reduction();
    Reduction(const Reduction &) = delete;
    Reduction &operator=(const Reduction &) = delete;

    // The fields of cds_import_E12 (one row per staged reduction) and cdsTemp (one
    // row per staged totalizer), in table order. A staged totalizer is a row of the
    // list that names its reduction and keeps its code, trimmed: two codes can share
    // a category ("F1" and "F2") and still be two totalizers.
    static QList<FieldDef> stagedReductionFields();
    static QList<FieldDef> stagedTotalizerFields();

    // The tables live as long as the reduction and are open from the start.
    MemTable Cds_Aliq;
    MemTable Cds;
    MemTable cds_import_E12;
    MemTable cdsTemp;
    TotalizerIndex stagedTotalizers{cdsTemp};

    // The gross-sales sum of the list as last computed (general number text); empty
    // until the first computation.
    const QString &TotalGeral() const { return m_totalGeral; }
    // The adjustment totals as the last export computed them.
    const AdjustmentTotals &adjustments() const { return m_adjustments; }

    // The add command. A taxed category needs a rate other than zero (refused
    // otherwise; a rate that is no number throws ConversionError); a row of any
    // other category is stored with the rate "0,00".
    AddOutcome addRow(const TotalizerEntry &entry);
    // Adds one row before the current one and sums the gross sales again unless the
    // row is a non-fiscal one. A value that does not read as a number leaves the
    // list as it was and throws.
    AddOutcome SetaValorNoCds_Aliq(const TotalizerEntry &entry);
    // The delete command: removes the current row and returns the gross sales summed
    // again. Throws TableError with NoRowToDelete on an empty list.
    QString deleteRow();
    static constexpr QStringView NoRowToDelete = u"Não há linha para excluir.";

    // The list's cells, edited in place, keep the rules of the entry boxes: the
    // category is one of the list, a rate is a number and only a taxed row has one
    // (any other row's rate is "0,00" and cannot be edited), a value is a number
    // with or without thousands points. After a change the gross sales are summed
    // again and returned. A refused text throws, leaving the row as it was.
    bool isListCellEditable(int row, int field) const;
    QString setListCell(int row, int field, const QString &text);
    // Removes a row of the list, as the grid's own deletion does, and returns the
    // gross sales summed again.
    QString deleteListRow(int row);

    // Sums the gross sales of the list into TotalGeral and returns it.
    QString TotalTot();
    // Fills the adjustment totals from the list; leaves its last row current.
    void CalculaTotais();

private:
    QString m_totalGeral;
    AdjustmentTotals m_adjustments;
};
