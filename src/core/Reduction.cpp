/*
 * Keeps the totalizer list of a reduction and enforces its rules on both ways of changing it: rows
 * added from the entry boxes and cells edited in place. Checks come before writes, so a refused
 * operation leaves the list as it was. After a change the gross sales are summed anew from the
 * table instead of being adjusted, so no running sum can drift from the rows. The adjustment
 * totals differ: they are stored, and stay as last computed until CalculaTotais runs again.
 */
#include "core/Reduction.h"

#include "core/TextForms.h"

using namespace Qt::StringLiterals;
using Totalizers::ListField;

Reduction::Reduction()
    : Cds_Aliq(u"Cds_Aliq"_s, fieldDefs(Totalizers::ListFields))
    , Cds(u"Cds"_s, fieldDefs(Totalizers::CopyFields))
{
    Cds_Aliq.open();
    Cds.open();
}

Outcome<TotalizerEntry> TotalizerEntry::fromBoxes(const QString &category, const QString &rate, const QString &value)
{
    TotalizerEntry entry{category, Money(), std::nullopt};
    if (Totalizers::isTaxed(category)) {
        // The rate is read before the value, so when both texts are bad the refusal is the one for
        // the rate.
        const Outcome<Money> read = TextForms::readAmount(rate, TextForms::AmountSource::Box);
        if (!read)
            return read.refusal();
        entry.rate = *read;
    }
    const Outcome<std::optional<Money>> amount = TextForms::readBoxAmount(value);
    if (!amount)
        return amount.refusal();
    entry.value = *amount;
    return entry;
}

Money Reduction::grossSales() const
{
    return Totalizers::grossSales(Cds_Aliq);
}

QString Reduction::TotalGeral() const
{
    return TextForms::generalNumberText(grossSales());
}

Outcome<Added> Reduction::addRow(const TotalizerEntry &entry)
{
    // Only a taxed category has a rate; any other row is stored with none, whatever
    // the disabled rate box still shows.
    if (!Totalizers::isTaxed(entry.category))
        return SetaValorNoCds_Aliq({entry.category, Totalizers::NoRate.toString(), entry.value});
    if (entry.rate.isZero())
        return Refusal{Totalizers::RateRequiredMessage.toString()};
    return SetaValorNoCds_Aliq({entry.category, TextForms::FormatAmount(entry.rate), entry.value});
}

// Fills and posts one new row without checking it; the callers answer for its category and rate.
void Reduction::insertRow(const TotalizerRow &row)
{
    Cds_Aliq.insert();
    Cds_Aliq.setValue(ListField::Totalizador, row.category);
    Cds_Aliq.setValue(ListField::Aliquota, row.rate);
    Cds_Aliq.setMoney(ListField::valor, row.value);
    Cds_Aliq.post();
}

Added Reduction::SetaValorNoCds_Aliq(const TotalizerRow &row)
{
    insertRow(row);
    // An empty result tells the caller to leave the sum it shows alone, which is not the same as a
    // sum of zero.
    if (!Totalizers::countsInGrossSales(row.category))
        return {};
    return {grossSales()};
}

Outcome<Money> Reduction::deleteRow()
{
    if (Cds_Aliq.recordCount() == 0)
        return Refusal{NoRowToDelete.toString()};
    Cds_Aliq.deleteCurrent();
    return grossSales();
}

bool Reduction::isListCellEditable(int row, ListField field) const
{
    if (row < 0 || row >= Cds_Aliq.recordCount())
        return false;
    // Whether the rate can be edited depends on the category the row holds now, so a change of
    // category opens or closes its rate cell.
    switch (field) {
    case ListField::Aliquota:
        return Totalizers::isTaxed(Cds_Aliq.textAt(row, ListField::Totalizador));
    case ListField::Totalizador:
    case ListField::valor:
        return true;
    default:
        return false;
    }
}

// Changes nothing, whatever its name suggests: it tests whether the cell may be edited. The
// setters pass on its refusal and drop its sum, which is the one from before their write.
Outcome<Money> Reduction::changed(int row, ListField field) const
{
    if (!isListCellEditable(row, field))
        return Refusal{u"Esta célula da lista não pode ser alterada."_s};
    return grossSales();
}

Outcome<Money> Reduction::setRowCategory(int row, const QString &category)
{
    if (const auto refused = changed(row, ListField::Totalizador); !refused)
        return refused;
    // Tested before the first write, so an unknown category leaves both category and rate
    // untouched.
    if (!Totalizers::isCategory(category))
        return Refusal{u"\"%1\" não é um totalizador da lista."_s.arg(category)};
    Cds_Aliq.setValueAt(row, ListField::Totalizador, category);
    // A rate left over from a taxed category would break the rule that other rows carry none, so
    // it is reset together with the category.
    if (!Totalizers::isTaxed(category))
        Cds_Aliq.setValueAt(row, ListField::Aliquota, Totalizers::NoRate.toString());
    return grossSales();
}

Outcome<Money> Reduction::setRowRate(int row, Money rate)
{
    // Refused while the row is untaxed: to give such a row a rate, call setRowCategory first.
    if (const auto refused = changed(row, ListField::Aliquota); !refused)
        return refused;
    if (rate.isZero())
        return Refusal{Totalizers::RateRequiredMessage.toString()};
    Cds_Aliq.setValueAt(row, ListField::Aliquota, TextForms::FormatAmount(rate));
    return grossSales();
}

Outcome<Money> Reduction::setRowValue(int row, std::optional<Money> value)
{
    if (const auto refused = changed(row, ListField::valor); !refused)
        return refused;
    Cds_Aliq.setValueAt(row, ListField::valor, MemTable::moneyValue(value));
    return grossSales();
}

Outcome<Money> Reduction::deleteListRow(int row)
{
    if (row < 0 || row >= Cds_Aliq.recordCount())
        return Refusal{NoRowToDelete.toString()};
    // deleteRow removes the current row, so the cursor is moved to the requested one first.
    Cds_Aliq.setCurrentRow(row);
    return deleteRow();
}

void Reduction::replaceRows(const QList<TotalizerRow> &rows)
{
    // Must stay in scope until the function ends, so that the emptying and the inserts fall in one
    // batch. For rows A, B, C the loop inserts C, then B before it, then A before B, which gives
    // A, B, C.
    const TableBatch batch(Cds_Aliq);
    Cds_Aliq.emptyTable();
    // Each row goes before the current one: the last first.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        insertRow(*row);
}

QList<TotalizerRow> Reduction::rows() const
{
    QList<TotalizerRow> rows;
    rows.reserve(Cds_Aliq.recordCount());
    for (int row = 0; row < Cds_Aliq.recordCount(); ++row) {
        rows.append({Cds_Aliq.textAt(row, ListField::Totalizador), Cds_Aliq.textAt(row, ListField::Aliquota),
            Cds_Aliq.moneyAt(row, ListField::valor)});
    }
    return rows;
}

const AdjustmentTotals &Reduction::CalculaTotais()
{
    // The returned reference is to this member, so the next call overwrites what an earlier caller
    // still holds; copy it to keep it.
    m_adjustments = Totalizers::CalculaTotais(Cds_Aliq);
    return m_adjustments;
}
