#include "import/ReductionChoice.h"

#include "core/MemTable.h"
#include "core/Reduction.h"
#include "core/TextConventions.h"
#include "core/Totalizers.h"
#include "import/RecordLayout.h"

#include <QDate>

#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace ReductionChoice {

namespace {

// Staged field and the header value it sets, in the order they are set.
constexpr std::array<std::pair<QStringView, HeaderField>, 9> HeaderCopy{{
    {u"marca", HeaderField::Marca},
    {u"modelo", HeaderField::Modelo},
    {u"coduser", HeaderField::CodUser},
    {u"cro", HeaderField::Cro},
    {u"crz", HeaderField::Crz},
    {u"nfabricacao", HeaderField::NFabricacao},
    {u"coo_inicial", HeaderField::CooInicial},
    {u"coo_final", HeaderField::CooFinal},
    {u"numero_ecf", HeaderField::NEcf},
}};

// Staged date field and the date it sets.
constexpr std::array<std::pair<QStringView, HeaderField>, 2> DateCopy{{
    {u"datahora", HeaderField::DataHora},
    {u"dataemissao", HeaderField::DataEmissao},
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

// The staged totalizers of a reduction, in table order.
QList<int> totalizerRows(Reduction &reduction, int row)
{
    // Every field of an empty table reads as the empty text, which no staged
    // totalizer carries.
    const MemTable &e12 = reduction.cds_import_E12;
    const bool staged = row >= 0 && row < e12.recordCount();
    const QString serial = staged ? e12.textAt(row, e12.field(u"nfabricacao")) : QString();
    const QString crz = staged ? e12.textAt(row, e12.field(u"crz")) : QString();
    return reduction.stagedTotalizers.rows(serial, crz);
}

} // namespace

void ClientDataSet(MemTable &table)
{
    table.open();
    table.emptyTable();
    table.close();
    table.open();
}

ReductionHeader ObtemTotalizadores(Reduction &reduction, ReductionHeader header)
{
    MemTable &e12 = reduction.cds_import_E12;
    MemTable &cdsTemp = reduction.cdsTemp;
    MemTable &list = reduction.Cds_Aliq;
    const QList<int> staged = totalizerRows(reduction, e12.currentRow());
    const int tempLabel = cdsTemp.field(u"Totalizador");
    const int tempRate = cdsTemp.field(u"Aliquota");
    const int tempValue = cdsTemp.field(u"valor");

    {
        const TableBatch batch(list);
        ClientDataSet(list);
        for (const int row : staged) {
            const QVariant value = cdsTemp.valueAt(row, tempValue);
            list.insert();
            list.setValue(u"Totalizador", cdsTemp.valueAt(row, tempLabel));
            list.setValue(u"Aliquota", cdsTemp.valueAt(row, tempRate));
            list.setValue(u"valor", value);
            list.post();
        }
    }
    cdsTemp.first();

    for (const auto &[field, value] : HeaderCopy)
        HeaderFields::setText(header, value, e12.text(field));
    for (const auto &[field, value] : DateCopy) {
        const QDate date = stagedDate(e12.text(field));
        if (date.isValid())
            HeaderFields::setDate(header, value, date);
    }
    header.horaEmissao = timeText(e12.text(u"hora"));
    // The gross sales of the list, as an add leaves them: the sum without the
    // non-fiscal rows, in the box and in TotalGeral alike.
    header.vendaBruta = reduction.TotalTot();
    return header;
}

StagedTotals stagedTotals(Reduction &reduction, int row)
{
    const QList<int> rows = totalizerRows(reduction, row);
    const MemTable &cdsTemp = reduction.cdsTemp;
    const int label = cdsTemp.field(u"Totalizador");
    const int value = cdsTemp.field(u"valor");
    // In the order the list holds them once chosen: the reverse of cdsTemp's.
    double sum = 0;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (cdsTemp.textAt(*it, label) != Totalizers::Opnf)
            sum += cdsTemp.valueAt(*it, value).toDouble();
    }
    return {rows.size(), sum};
}

std::optional<QString> grossSalesMismatch(Reduction &reduction, int row)
{
    const MemTable &e12 = reduction.cds_import_E12;
    if (row < 0 || row >= e12.recordCount())
        return std::nullopt;
    const auto recorded = FiscalMemoryReader::impliedCents(
        e12.textAt(row, e12.field(u"vendabruta")), FiscalMemoryReader::E12::GrossSales);
    if (!recorded)
        return std::nullopt;
    const double sum = stagedTotals(reduction, row).grossSales;
    if (qint64(std::llround(sum * 100)) == *recorded)
        return std::nullopt;
    return u"A Venda Bruta que o ECF registrou na redução (%1) não bate com a soma dos seus totalizadores sem OPNF (%2)."_s
        .arg(TextForms::FormatAmount(double(*recorded) / 100), TextForms::FormatAmount(sum));
}

} // namespace ReductionChoice
