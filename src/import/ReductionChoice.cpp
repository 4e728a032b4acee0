#include "import/ReductionChoice.h"

#include "core/MemTable.h"
#include "core/TextForms.h"
#include "import/ConsecutiveReductions.h"
#include "import/RecordLayout.h"
#include "import/StagedFile.h"
#include "import/TotalizerCodes.h"

#include <QDate>

#include <utility>

using namespace Qt::StringLiterals;

namespace ReductionChoice {

namespace {

// Staged field and the header value it sets, as it stands. The COOs are the
// range cooRange gives.
constexpr std::array<std::pair<ReductionField, HeaderField>, 7> HeaderCopy{{
    {ReductionField::marca, HeaderField::Marca},
    {ReductionField::modelo, HeaderField::Modelo},
    {ReductionField::coduser, HeaderField::CodUser},
    {ReductionField::cro, HeaderField::Cro},
    {ReductionField::crz, HeaderField::Crz},
    {ReductionField::nfabricacao, HeaderField::NFabricacao},
    {ReductionField::numero_ecf, HeaderField::NEcf},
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

// The printer writes the gross sales of the day beside a reduction's totalizers; a
// file cut short between them loses totalizers without a word.
QString grossSalesMismatch(Money recorded, Money sum)
{
    return u"A Venda Bruta que o ECF registrou na redução (%1) não bate com a soma dos seus totalizadores que entram "
           u"na venda bruta (%2)."_s.arg(TextForms::FormatAmount(recorded), TextForms::FormatAmount(sum));
}

// A staged totalizer that the list takes: one of a code of the table.
bool isTaken(const MemTable &cdsTemp, int row)
{
    return !cdsTemp.textAt(row, TotalizerField::Totalizador).isEmpty();
}

} // namespace

void ClientDataSet(MemTable &table)
{
    table.open();
    table.emptyTable();
    table.close();
    table.open();
}

void applyTo(const TakenReduction &taken, ReductionHeader &header)
{
    for (const HeaderField field : TakenFields) {
        if (HeaderFields::kindOf(field) != HeaderFields::Kind::Date
            || HeaderFields::date(taken.header, field).isValid())
            HeaderFields::copy(taken.header, header, field);
    }
    header.fileFacts = taken.header.fileFacts;
}

CooRange cooRange(const StagedFile &staged, const ReductionId &id)
{
    const std::optional<int> row = staged.rowOf(id);
    if (!row)
        return {};
    const auto text = [&](ReductionField field) { return staged.reductionText(*row, field); };
    CooRange range{text(ReductionField::coo_inicial), text(ReductionField::coo_final)};
    if (range.last.isEmpty())
        range.last = text(ReductionField::coo_reducao);
    if (range.first.isEmpty())
        range.first = ConsecutiveReductions::firstCooAfterPrevious(staged, id).value_or(QString());
    return range;
}

TakenReduction take(const StagedFile &staged, const ReductionId &id)
{
    const MemTable &cdsTemp = staged.cdsTemp;
    const QList<int> totalizers = staged.totalizerRows(id);
    TakenReduction taken;
    // cdsTemp holds a file's totalizers in the reverse order of their lines.
    taken.rows.reserve(totalizers.size());
    for (auto row = totalizers.crbegin(); row != totalizers.crend(); ++row) {
        if (isTaken(cdsTemp, *row)) {
            taken.rows.append({cdsTemp.textAt(*row, TotalizerField::Totalizador),
                TotalizerCodes::rateOf(cdsTemp.textAt(*row, TotalizerField::codigo)),
                cdsTemp.moneyAt(*row, TotalizerField::valor)});
        }
    }

    // Every field of a reduction that is not staged reads as the empty text.
    const std::optional<int> row = staged.rowOf(id);
    const auto stagedText = [&](ReductionField field) { return row ? staged.reductionText(*row, field) : QString(); };
    ReductionHeader &header = taken.header;
    for (const auto &[field, value] : HeaderCopy)
        HeaderFields::setText(header, value, stagedText(field));
    header.dataHora = stagedDate(stagedText(ReductionField::datahora));
    header.dataEmissao = stagedDate(stagedText(ReductionField::dataemissao));
    header.horaEmissao = timeText(stagedText(ReductionField::hora));
    const CooRange coos = cooRange(staged, id);
    header.cooInicial = coos.first;
    header.cooFinal = coos.last;
    header.fileFacts.permiteDescontoIss = stagedText(ReductionField::desconto_iss) != u"N";
    header.fileFacts.mfAdicional = stagedText(ReductionField::mf_adicional).trimmed();

    // The gross sales of the totalizers, as an add sums them.
    const Money sum = Totalizers::grossSales(taken.rows);
    header.vendaBruta = sum;

    if (row)
        taken.warnings = staged.notices(*row);
    taken.recordedGrossSales
        = RecordLayout::impliedCents(stagedText(ReductionField::vendabruta), RecordLayout::E12::GrossSales);
    if (taken.recordedGrossSales && *taken.recordedGrossSales != sum)
        taken.warnings << grossSalesMismatch(*taken.recordedGrossSales, sum);
    return taken;
}

StagedTotals stagedTotals(const StagedFile &staged, const ReductionId &id)
{
    const MemTable &cdsTemp = staged.cdsTemp;
    StagedTotals totals;
    for (const int row : staged.totalizerRows(id)) {
        if (!isTaken(cdsTemp, row))
            continue;
        ++totals.totalizers;
        if (Totalizers::countsInGrossSales(cdsTemp.textAt(row, TotalizerField::Totalizador)))
            totals.grossSales += cdsTemp.moneyAt(row, TotalizerField::valor).value_or(Money());
    }
    return totals;
}

} // namespace ReductionChoice
