#include "core/Totalizers.h"

#include <algorithm>

namespace Totalizers {

namespace {

struct Adjustment
{
    QStringView label;
    Money AdjustmentTotals::*total;
};

constexpr std::array<Adjustment, 6> Adjustments{{
    {u"Cancelamento ICMS", &AdjustmentTotals::CancelamentoICMS},
    {u"Desconto ICMS", &AdjustmentTotals::DescontoIcms},
    {u"Acrescimo ICMS", &AdjustmentTotals::AcrescimoIcms},
    {u"Cancelamento ISSQN", &AdjustmentTotals::CancelamentoIss},
    {u"Desconto ISSQN", &AdjustmentTotals::DescontoIss},
    {u"Acrescimo ISSQN", &AdjustmentTotals::AcrescimoIss},
}};

} // namespace

bool isTaxed(QStringView category)
{
    return category == u"Tributado ICMS" || category == u"Tributado ISSQN";
}

bool isCategory(QStringView label)
{
    return std::find(Categories.begin(), Categories.end(), label) != Categories.end();
}

bool countsInGrossSales(QStringView category)
{
    return category != Opnf;
}

Money grossSales(const MemTable &rows)
{
    Money tot;
    for (int row = 0; row < rows.recordCount(); ++row) {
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
