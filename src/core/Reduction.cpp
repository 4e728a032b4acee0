#include "core/Reduction.h"

#include "core/TextForms.h"

using namespace Qt::StringLiterals;
using Totalizers::Cell;

Money Reduction::grossSales() const
{
    return Totalizers::grossSales(rows());
}

QString Reduction::TotalGeral() const
{
    return TextForms::generalNumberText(grossSales());
}

AdjustmentTotals Reduction::CalculaTotais() const
{
    return Totalizers::CalculaTotais(rows());
}

Outcome<Added> Reduction::addRow(const TotalizerEntry &entry)
{
    const Outcome<TotalizerRow> row = Totalizers::rowOf(entry);
    if (!row)
        return row.refusal();
    return SetaValorNoCds_Aliq(*row);
}

Added Reduction::SetaValorNoCds_Aliq(const TotalizerRow &row)
{
    m_totalizers.insert(row);
    if (!Totalizers::countsInGrossSales(row.category))
        return {};
    return {grossSales()};
}

Outcome<Money> Reduction::deleteRow()
{
    return deleteListRow(m_totalizers.current());
}

Outcome<Money> Reduction::deleteListRow(int row)
{
    if (!m_totalizers.contains(row))
        return Refusal{NoRowToDelete.toString()};
    m_totalizers.remove(row);
    return grossSales();
}

bool Reduction::isCellEditable(int row, Cell cell) const
{
    return m_totalizers.contains(row) && Totalizers::isEditable(m_totalizers.at(row), cell);
}

// A cell of a row changed by its rule, which takes the row and gives it changed.
template <typename Change> Outcome<Money> Reduction::changeRow(int row, Change &&change)
{
    if (!m_totalizers.contains(row))
        return Refusal{Totalizers::FixedCellMessage.toString()};
    const Outcome<TotalizerRow> changed = change(m_totalizers.at(row));
    if (!changed)
        return changed.refusal();
    m_totalizers.replace(row, *changed);
    return grossSales();
}

Outcome<Money> Reduction::setRowCategory(int row, const QString &category, std::optional<Rate> rate)
{
    return changeRow(row, [&](const TotalizerRow &was) { return Totalizers::withCategory(was, category, rate); });
}

Outcome<Money> Reduction::setRowRate(int row, Rate rate)
{
    return changeRow(row, [&](const TotalizerRow &was) { return Totalizers::withRate(was, rate); });
}

Outcome<Money> Reduction::setRowValue(int row, std::optional<Money> value)
{
    return changeRow(
        row, [&](const TotalizerRow &was) { return Outcome<TotalizerRow>(Totalizers::withValue(was, value)); });
}

void Reduction::replaceRows(const QList<TotalizerRow> &rows)
{
    m_totalizers = TotalizerList(rows);
}
