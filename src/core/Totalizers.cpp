/*
 * Classifies totalizer rows by their exact category label and sums their amounts. Gross sales
 * leave out a fixed list of categories, whereas the adjustment totals pick out nine labels and add
 * each to its own member. The two sums are independent: a sales discount, for example, enters
 * both.
 */
#include "core/Totalizers.h"

#include <algorithm>

namespace Totalizers {

namespace {

// Ties a label to the member that collects it, so CalculaTotais needs no branch for each category.
struct Adjustment
{
    QStringView label;
    Money AdjustmentTotals::*total;
};

constexpr std::array<Adjustment, 9> Adjustments{{
    {u"Cancelamento ICMS", &AdjustmentTotals::CancelamentoICMS},
    {u"Desconto ICMS", &AdjustmentTotals::DescontoIcms},
    {u"Acrescimo ICMS", &AdjustmentTotals::AcrescimoIcms},
    {u"Cancelamento ISSQN", &AdjustmentTotals::CancelamentoIss},
    {u"Desconto ISSQN", &AdjustmentTotals::DescontoIss},
    {u"Acrescimo ISSQN", &AdjustmentTotals::AcrescimoIss},
    {u"Cancelamento Não Fiscal", &AdjustmentTotals::CancelamentoNf},
    {u"Desconto Não Fiscal", &AdjustmentTotals::DescontoNf},
    {u"Acrescimo Não Fiscal", &AdjustmentTotals::AcrescimoNf},
}};

// A category longer than its table field stops the build here.
static_assert(std::all_of(
    Categories.begin(), Categories.end(), [](QStringView category) { return category.size() <= CategorySize; }));

} // namespace

bool isTaxed(QStringView category)
{
    return category == u"Tributado ICMS" || category == u"Tributado ISSQN";
}

bool isCategory(QStringView label)
{
    return std::find(Categories.begin(), Categories.end(), label) != Categories.end();
}

// A label outside the known categories counts too, since only the listed ones are left out.
bool countsInGrossSales(QStringView category)
{
    return std::find(OutsideGrossSales.begin(), OutsideGrossSales.end(), category) == OutsideGrossSales.end();
}

Money grossSales(const MemTable &rows)
{
    Money tot;
    for (int row = 0; row < rows.recordCount(); ++row) {
        // Reads by row index and so leaves the current row alone, unlike CalculaTotais; a missing
        // amount adds zero.
        if (countsInGrossSales(rows.textAt(row, ListField::Totalizador)))
            tot += rows.moneyAt(row, ListField::valor).value_or(Money());
    }
    return tot;
}

Money grossSales(const QList<TotalizerRow> &rows)
{
    Money tot;
    for (const TotalizerRow &row : rows) {
        if (countsInGrossSales(row.category))
            tot += row.value.value_or(Money());
    }
    return tot;
}

AdjustmentTotals CalculaTotais(MemTable &rows)
{
    AdjustmentTotals totals;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString label = rows.text(ListField::Totalizador);
        for (const Adjustment &adjustment : Adjustments) {
            if (label == adjustment.label)
                totals.*adjustment.total += rows.money(ListField::valor);
        }
    }
    return totals;
}

} // namespace Totalizers
