#include "import/ReductionChoice.h"

#include "core/FieldAccess.h"
#include "core/MemTable.h"
#include "core/TextConventions.h"
#include "core/Totalizers.h"
#include "import/FiscalMemoryReader.h"

#include <QDate>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace ReductionChoice {

namespace {

// Staged field and the header control it fills, in the order they are set.
constexpr std::array<std::pair<QStringView, QStringView>, 9> HeaderCopy{{
    {u"marca", u"Cb_Marca"},
    {u"modelo", u"Cb_Modelo"},
    {u"coduser", u"ed_codUser"},
    {u"cro", u"ed_Cro"},
    {u"crz", u"ed_Crz"},
    {u"nfabricacao", u"ed_nFabricacao"},
    {u"coo_inicial", u"ed_cooInicial"},
    {u"coo_final", u"ed_CooFinal"},
    {u"numero_ecf", u"ed_nECF"},
}};

// Staged date field and the date picker it sets.
constexpr std::array<std::pair<QStringView, QStringView>, 2> DateCopy{{
    {u"datahora", u"DateTimePicker1"},
    {u"dataemissao", u"DateTimePicker2"},
}};

// Six digits hhmmss give "hh:mm:ss"; shorter text gives shorter pieces.
QString timeText(QStringView hhmmss)
{
    QString time;
    time.reserve(8);
    time.append(hhmmss.mid(0, 2)).append(u':').append(hhmmss.mid(2, 2)).append(u':').append(hhmmss.mid(4, 2));
    return time;
}

// Four, two and two digits, "yyyy-MM-dd", of a day that exists; an invalid date
// for any other text.
QDate stagedDate(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    for (const qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < u'0' || text[i] > u'9')
            return {};
    }
    return QDate(text.sliced(0, 4).toInt(), text.sliced(5, 2).toInt(), text.sliced(8, 2).toInt());
}

} // namespace

void ClientDataSet(MemTable &table)
{
    table.open();
    table.emptyTable();
    table.close();
    table.open();
}

void ObtemTotalizadores(
    FieldAccess &fields, MemTable &cds_import_E12, MemTable &cdsTemp, MemTable &Cds_Aliq, ReductionTotals &totals)
{
    // Every field of an empty table reads as the empty text, which no staged
    // totalizer carries.
    const QString serial = cds_import_E12.text(u"nfabricacao");
    const QString crz = cds_import_E12.text(u"crz");

    const QList<int> staged = FiscalMemoryReader::TotalizerIndex::of(cdsTemp).rows(serial, crz);
    const int tempLabel = cdsTemp.field(u"Totalizador");
    const int tempRate = cdsTemp.field(u"Aliquota");
    const int tempValue = cdsTemp.field(u"valor");

    double valor = 0;
    {
        const TableBatch batch(Cds_Aliq);
        ClientDataSet(Cds_Aliq);
        for (const int row : staged) {
            const QVariant value = cdsTemp.valueAt(row, tempValue);
            valor += value.toDouble();
            Cds_Aliq.insert();
            Cds_Aliq.setValue(u"Totalizador", cdsTemp.valueAt(row, tempLabel));
            Cds_Aliq.setValue(u"Aliquota", cdsTemp.valueAt(row, tempRate));
            Cds_Aliq.setValue(u"valor", value);
            Cds_Aliq.post();
        }
    }
    cdsTemp.first();

    const QString hora = timeText(cds_import_E12.text(u"hora"));
    for (const auto &[field, control] : HeaderCopy)
        fields.setFieldText(control, cds_import_E12.text(field));
    for (const auto &[field, picker] : DateCopy) {
        const QDate date = stagedDate(cds_import_E12.text(field));
        if (date.isValid())
            fields.setFieldDate(picker, date);
    }
    fields.setFieldText(u"medt_HoraEmissao", hora);
    fields.setFieldText(u"ed_VendaBruta", TextForms::TiraPonto(TextForms::FormatAmount(valor)));
    totals.TotalGeral = TextForms::FloatToText(Totalizers::grossSales(Cds_Aliq));
}

} // namespace ReductionChoice
