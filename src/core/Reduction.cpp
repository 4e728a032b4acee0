#include "core/Reduction.h"

#include "core/Errors.h"
#include "core/TextConventions.h"

using namespace Qt::StringLiterals;

Reduction::Reduction()
    : Cds_Aliq(u"Cds_Aliq"_s, Totalizers::listFields())
    , Cds(u"Cds"_s, Totalizers::copyFields())
    , cds_import_E12(u"cds_import_E12"_s, stagedReductionFields())
    , cdsTemp(u"cdsTemp"_s, stagedTotalizerFields())
{
    for (MemTable *table : {&Cds_Aliq, &Cds, &cds_import_E12, &cdsTemp})
        table->open();
}

QList<FieldDef> Reduction::stagedReductionFields()
{
    return {
        {u"marca"_s, FieldKind::AnsiText, 25},
        {u"modelo"_s, FieldKind::WideText, 30},
        {u"coduser"_s, FieldKind::WideText, 10},
        {u"cro"_s, FieldKind::WideText, 10},
        {u"crz"_s, FieldKind::WideText, 10},
        {u"gt_final"_s, FieldKind::WideText, 20},
        {u"coo_inicial"_s, FieldKind::WideText, 10},
        {u"coo_final"_s, FieldKind::WideText, 10},
        {u"vendabruta"_s, FieldKind::WideText, 20},
        {u"nfabricacao"_s, FieldKind::WideText, 70},
        {u"numero_ecf"_s, FieldKind::WideText, 2},
        {u"dataemissao"_s, FieldKind::WideText, 20},
        {u"datahora"_s, FieldKind::WideText, 20},
        {u"hora"_s, FieldKind::WideText, 10},
    };
}

QList<FieldDef> Reduction::stagedTotalizerFields()
{
    QList<FieldDef> fields = Totalizers::listFields();
    fields.append({u"codigo"_s, FieldKind::WideText, 7});
    return fields;
}

AddOutcome Reduction::addRow(const TotalizerEntry &entry)
{
    const double rate = TextForms::TextToFloat(entry.rate);
    if (rate == 0 && Totalizers::isTaxed(entry.category)) {
        AddOutcome refused;
        refused.refusal = Totalizers::RateRequiredMessage.toString();
        return refused;
    }
    return SetaValorNoCds_Aliq(entry);
}

AddOutcome Reduction::SetaValorNoCds_Aliq(const TotalizerEntry &entry)
{
    const QString v = TextForms::TiraPonto(entry.value);
    Cds_Aliq.insert();
    try {
        Cds_Aliq.setText(u"Totalizador", entry.category);
        Cds_Aliq.setText(u"Aliquota", entry.rate);
        Cds_Aliq.setText(u"valor", v);
    } catch (...) {
        // A refused value must not leave a half-made row behind for the next add.
        Cds_Aliq.cancel();
        throw;
    }
    Cds_Aliq.post();

    AddOutcome outcome;
    outcome.added = true;
    if (entry.category != Totalizers::Opnf)
        outcome.grossSales = TotalTot();
    return outcome;
}

QString Reduction::deleteRow()
{
    if (Cds_Aliq.recordCount() == 0)
        throw TableError(NoRowToDelete.toString());
    Cds_Aliq.deleteCurrent();
    return TotalTot();
}

QString Reduction::TotalTot()
{
    m_totalGeral = TextForms::FloatToText(Totalizers::grossSales(Cds_Aliq));
    return m_totalGeral;
}

void Reduction::CalculaTotais()
{
    m_adjustments = Totalizers::CalculaTotais(Cds_Aliq);
}
