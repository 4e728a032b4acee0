#pragma once

#include "core/MemTable.h"
#include "core/Money.h"
#include "core/Refusal.h"
#include "core/Totalizers.h"

#include <QList>
#include <QString>

#include <optional>

// What the operator gives for a totalizer row: its category, its rate (which only a
// taxed category takes) and its amount, empty when none was given.
struct TotalizerEntry
{
    QString category;
    Money rate;
    std::optional<Money> value;

    // The entry boxes' texts as the window reads them: the rate only for a taxed
    // category (the disabled box of any other is not read), the value empty when its
    // box is. A text that is no amount is refused with the conversion sentence.
    static Outcome<TotalizerEntry> fromBoxes(const QString &category, const QString &rate, const QString &value);
};

// What an add did: the gross sales summed again, or nothing where the row does not
// count in them and the sum is left as it stands.
struct Added
{
    std::optional<Money> grossSales;
};

// The reduction being entered: its totalizer list, the copy of it taken at each
// export, and its sums, computed when asked. The header values are not held here:
// the operations that need them take them as a ReductionHeader.
class Reduction
{
public:
    Reduction();
    Reduction(const Reduction &) = delete;
    Reduction &operator=(const Reduction &) = delete;

    // The list, and the copy of it that the export takes. They live as long as the
    // reduction and are open from the start.
    MemTable Cds_Aliq;
    MemTable Cds;

    // The gross sales of the list, summed now: every row that counts in them.
    Money grossSales() const;
    // The same as the general number text ("1234,5").
    QString TotalGeral() const;
    // The adjustment totals as the last export computed them.
    const AdjustmentTotals &adjustments() const { return m_adjustments; }

    // The add command: a row before the current one. A taxed category needs a rate
    // other than zero; a row of any other category is stored with the rate "0,00".
    Outcome<Added> addRow(const TotalizerEntry &entry);
    // Adds the row as given, before the current one.
    Added SetaValorNoCds_Aliq(const TotalizerRow &row);
    // The delete command: removes the current row; the gross sales summed again.
    Outcome<Money> deleteRow();
    static constexpr QStringView NoRowToDelete = u"Não há linha para excluir.";

    // The list's cells, edited in place, keep the rules of the entry boxes: the
    // category is one of the list, and only a taxed row has a rate, other than zero
    // (any other row's rate is "0,00" and cannot be edited). After a change the
    // gross sales are summed again and returned.
    bool isListCellEditable(int row, Totalizers::ListField field) const;
    Outcome<Money> setRowCategory(int row, const QString &category);
    Outcome<Money> setRowRate(int row, Money rate);
    Outcome<Money> setRowValue(int row, std::optional<Money> value);
    // Removes a row of the list, as the grid's own deletion does.
    Outcome<Money> deleteListRow(int row);

    // Replaces the list by these rows, in this order; the first is current.
    void replaceRows(const QList<TotalizerRow> &rows);
    QList<TotalizerRow> rows() const;

    // Fills the adjustment totals from the list; leaves its last row current.
    const AdjustmentTotals &CalculaTotais();

private:
    Outcome<Money> changed(int row, Totalizers::ListField field) const;
    void insertRow(const TotalizerRow &row);

    AdjustmentTotals m_adjustments;
};
