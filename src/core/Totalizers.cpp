#include "core/Totalizers.h"

#include "core/FieldAccess.h"
#include "core/TextConventions.h"

using namespace Qt::StringLiterals;

namespace Totalizers {

namespace {

struct Adjustment
{
    QStringView label;
    double ReductionTotals::*total;
};

constexpr std::array<Adjustment, 6> Adjustments{{
    {u"Cancelamento ICMS", &ReductionTotals::CancelamentoICMS},
    {u"Desconto ICMS", &ReductionTotals::DescontoIcms},
    {u"Acrescimo ICMS", &ReductionTotals::AcrescimoIcms},
    {u"Cancelamento ISSQN", &ReductionTotals::CancelamentoIss},
    {u"Desconto ISSQN", &ReductionTotals::DescontoIss},
    {u"Acrescimo ISSQN", &ReductionTotals::AcrescimoIss},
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

void addCommand(FieldAccess &fields, MemTable &rows, ReductionTotals &totals)
{
    const double rate = TextForms::TextToFloat(fields.fieldText(u"ed_aliq"));
    if (rate == 0 && isTaxed(fields.fieldText(u"Cb_TotParcial"))) {
        fields.setFieldText(u"Label21", RateRequiredMessage.toString());
        return;
    }
    SetaValorNoCds_Aliq(fields, rows, totals);
}

void SetaValorNoCds_Aliq(FieldAccess &fields, MemTable &rows, ReductionTotals &totals)
{
    const QString category = fields.fieldText(u"Cb_TotParcial");
    const QString v = TextForms::TiraPonto(fields.fieldText(u"ed_valor"));

    rows.insert();
    try {
        rows.setText(u"Totalizador", category);
        rows.setText(u"Aliquota", fields.fieldText(u"ed_aliq"));
        rows.setText(u"valor", v);
    } catch (...) {
        // A refused value must not leave a half-made row behind for the next add.
        rows.cancel();
        throw;
    }
    rows.post();

    fields.setFieldFocus(u"Cb_TotParcial");
    fields.setFieldText(u"ed_aliq", u"0,00"_s);
    fields.setFieldText(u"ed_valor", u"0,00"_s);
    if (category != Opnf)
        TotalTot(fields, rows, totals);
    fields.setFieldText(u"Label21", QString());
}

void deleteCommand(FieldAccess &fields, MemTable &rows, ReductionTotals &totals)
{
    rows.deleteCurrent();
    TotalTot(fields, rows, totals);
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

QString TotalTot(FieldAccess &fields, const MemTable &rows, ReductionTotals &totals)
{
    const QString text = TextForms::FloatToText(grossSales(rows));
    totals.TotalGeral = text;
    fields.setFieldText(u"ed_VendaBruta", text);
    return text;
}

void CalculaTotais(MemTable &rows, ReductionTotals &totals)
{
    for (const Adjustment &adjustment : Adjustments)
        totals.*adjustment.total = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString label = rows.text(u"Totalizador");
        for (const Adjustment &adjustment : Adjustments) {
            if (label == adjustment.label)
                totals.*adjustment.total += rows.number(u"valor");
        }
    }
}

} // namespace Totalizers
