#include "core/Reduction.h"

#include "core/Errors.h"
#include "core/TextConventions.h"

#include <algorithm>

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
    // Only a taxed category has a rate; any other row is stored with none, whatever
    // the disabled rate box still shows.
    if (!Totalizers::isTaxed(entry.category))
        return SetaValorNoCds_Aliq({entry.category, Totalizers::NoRate.toString(), entry.value});
    if (TextForms::TextToFloat(entry.rate) == 0) {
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

bool Reduction::isListCellEditable(int row, int field) const
{
    if (row < 0 || row >= Cds_Aliq.recordCount())
        return false;
    if (field == Cds_Aliq.field(u"Aliquota"))
        return Totalizers::isTaxed(Cds_Aliq.textAt(row, Cds_Aliq.field(u"Totalizador")));
    return field == Cds_Aliq.field(u"Totalizador") || field == Cds_Aliq.field(u"valor");
}

QString Reduction::setListCell(int row, int field, const QString &text)
{
    if (!isListCellEditable(row, field))
        throw TableError(u"Esta célula da lista não pode ser alterada."_s);
    const int label = Cds_Aliq.field(u"Totalizador");
    const int rate = Cds_Aliq.field(u"Aliquota");
    if (field == label) {
        if (std::find(Totalizers::Categories.begin(), Totalizers::Categories.end(), text)
            == Totalizers::Categories.end())
            throw TableError(u"\"%1\" não é um totalizador da lista."_s.arg(text));
        Cds_Aliq.setTextAt(row, label, text);
        if (!Totalizers::isTaxed(text))
            Cds_Aliq.setTextAt(row, rate, Totalizers::NoRate.toString());
    } else if (field == rate) {
        const double value = TextForms::TextToFloat(text);
        if (value == 0)
            throw ReducaoError(Totalizers::RateRequiredMessage.toString());
        Cds_Aliq.setTextAt(row, rate, TextForms::FormatAmount(value));
    } else {
        Cds_Aliq.setTextAt(row, field, TextForms::TiraPonto(text));
    }
    return TotalTot();
}

QString Reduction::deleteListRow(int row)
{
    Cds_Aliq.setCurrentRow(row);
    return deleteRow();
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
