#pragma once

#include "core/Money.h"
#include "core/Refusal.h"
#include "core/TotalizerList.h"
#include "core/Totalizers.h"

#include <QList>
#include <QString>

#include <optional>

// What an add did: the gross sales summed again, or nothing where the row does not
// count in them and the sum is left as it stands.
struct Added
{
    std::optional<Money> grossSales;
};

// The reduction being entered: its list of totalizers, the commands on it, and its
// sums, computed from the rows when asked. The header values are not held here: the
// operations that need them take them as a ReductionHeader.
class Reduction
{
public:
    const TotalizerList &totalizers() const { return m_totalizers; }
    const QList<TotalizerRow> &rows() const { return m_totalizers.rows(); }

    // The gross sales of the list, summed now: every row that counts in them.
    Money grossSales() const;
    // The same as the general number text ("1234,5").
    QString TotalGeral() const;
    // The adjustment totals of the list.
    AdjustmentTotals CalculaTotais() const;

    // The add command: a row before the current one, by the rate rule
    // (Totalizers::rowOf).
    Outcome<Added> addRow(const TotalizerEntry &entry);
    // Adds the row as given, before the current one.
    Added SetaValorNoCds_Aliq(const TotalizerRow &row);
    // The delete command: removes the current row; the gross sales summed again.
    Outcome<Money> deleteRow();
    // Removes a row of the list, as the grid's own deletion does.
    Outcome<Money> deleteListRow(int row);
    static constexpr QStringView NoRowToDelete = u"Não há linha para excluir.";
    // The row the operator picked: the next one goes before it.
    void setCurrentRow(int row) { m_totalizers.setCurrent(row); }

    // The list's cells, edited in place, keep the rules of the entry boxes
    // (Totalizers::isEditable). After a change the gross sales are summed again and
    // returned.
    bool isCellEditable(int row, Totalizers::Cell cell) const;
    // A row changed to a taxed category that needs a rate (Totalizers::needsRate)
    // takes the one given with the change.
    Outcome<Money> setRowCategory(int row, const QString &category, std::optional<Rate> rate = std::nullopt);
    Outcome<Money> setRowRate(int row, Rate rate);
    Outcome<Money> setRowValue(int row, std::optional<Money> value);

    // Replaces the list by these rows, in this order; the first is current.
    void replaceRows(const QList<TotalizerRow> &rows);

private:
    template <typename Change> Outcome<Money> changeRow(int row, Change &&change);

    TotalizerList m_totalizers;
};
