#include "core/Totalizers.h"

using namespace Qt::StringLiterals;

namespace Totalizers {

namespace {

struct Adjustment
{
    QStringView label;
    double AdjustmentTotals::*total;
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

QList<FieldDef> listFields()
{
    return {
        {u"Totalizador"_s, FieldKind::AnsiText, 20},
        {u"Aliquota"_s, FieldKind::AnsiText, 5},
        {u"valor"_s, FieldKind::Double, 0},
        {u"nfabricacao"_s, FieldKind::WideText, 70},
        {u"crz"_s, FieldKind::WideText, 10},
    };
}

QList<FieldDef> copyFields()
{
    return {
        {u"Totalizador"_s, FieldKind::AnsiText, 20},
        {u"Aliquota"_s, FieldKind::AnsiText, 5},
        {u"valor"_s, FieldKind::Double, 0},
    };
}

double grossSales(const MemTable &rows)
{
    const int label = rows.field(u"Totalizador");
    const int value = rows.field(u"valor");
    double tot = 0;
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (rows.textAt(row, label) != Opnf)
            tot += rows.valueAt(row, value).toDouble();
    }
    return tot;
}

AdjustmentTotals CalculaTotais(MemTable &rows)
{
    AdjustmentTotals totals;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString label = rows.text(u"Totalizador");
        for (const Adjustment &adjustment : Adjustments) {
            if (label == adjustment.label)
                totals.*adjustment.total += rows.number(u"valor");
        }
    }
    return totals;
}

} // namespace Totalizers
