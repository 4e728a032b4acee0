#include "import/ReductionChoice.h"

#include "core/TextForms.h"
#include "import/ConsecutiveReductions.h"
#include "import/StagedFile.h"
#include "import/TotalizerCodes.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace ReductionChoice {

namespace {

// Six characters hhmmss give "hh:mm:ss"; shorter text gives shorter pieces.
QString timeText(QStringView hhmmss)
{
    QString time;
    time.reserve(8);
    time.append(hhmmss.mid(0, 2)).append(u':').append(hhmmss.mid(2, 2)).append(u':').append(hhmmss.mid(4, 2));
    return time;
}

// The printer writes the gross sales of the day beside a reduction's totalizers; a
// file cut short between them loses totalizers without a word.
QString grossSalesMismatch(Money recorded, Money sum)
{
    return u"A Venda Bruta que o ECF registrou na redução (%1) não bate com a soma dos seus totalizadores que entram "
           u"na venda bruta (%2)."_s.arg(TextForms::FormatAmount(recorded), TextForms::FormatAmount(sum));
}

} // namespace

void applyTo(const TakenReduction &taken, ReductionHeader &header)
{
    for (const HeaderField field : TakenFields) {
        if (HeaderFields::kindOf(field) != HeaderFields::Kind::Date
            || HeaderFields::date(taken.header, field).isValid())
            HeaderFields::copy(taken.header, header, field);
    }
    header.fileFacts = taken.header.fileFacts;
}

QString divergenceSentence(Money recorded, Money totalizersSum)
{
    return u"A venda bruta registrada pelo ECF (%1) não bate com a soma dos totalizadores (%2)."_s.arg(
        TextForms::FormatAmount(recorded), TextForms::FormatAmount(totalizersSum));
}

namespace {

// The first COO of a reduction's detail tape, where the tape began on the
// reduction's day as far as the staged file tells. An earlier day of the printer
// whose own COO the tape printed too shows that it began on that day or before it,
// and so before this one's first document.
Coo tapeStart(const StagedFile &staged, const StagedReduction &reduction)
{
    if (!reduction.tapeFirstCoo || !reduction.coo)
        return std::nullopt;
    const int first = *reduction.tapeFirstCoo;
    const int own = *reduction.coo;
    const StagedReduction *earlier = ConsecutiveReductions::earlierReduction(staged, reduction);
    if (earlier && earlier->coo) {
        const int coo = *earlier->coo;
        // From the tape's first COO up to the reduction's own, across 999999.
        const bool onTape = first <= own ? coo >= first && coo < own : coo >= first || coo < own;
        if (onTape)
            return std::nullopt;
    }
    return first;
}

} // namespace

CooRange cooRange(const StagedFile &staged, const StagedReduction &reduction)
{
    const StagedReduction *previous = ConsecutiveReductions::previousReduction(staged, reduction);
    if (previous && previous->coo)
        return {ConsecutiveReductions::nextCoo(*previous->coo), reduction.coo};
    return {tapeStart(staged, reduction), reduction.coo};
}

TakenReduction take(const StagedFile &staged, const ReductionId &id)
{
    TakenReduction taken;
    ReductionHeader &header = taken.header;
    const StagedReduction *reduction = staged.find(id);
    if (!reduction) {
        // Every value of a reduction that is not staged is empty.
        for (const HeaderField field : TakenFields)
            HeaderFields::setText(header, field, QString());
        header.horaEmissao = timeText({});
        header.dataHora = header.dataEmissao = QDate();
        header.vendaBruta = Money();
        return taken;
    }

    const std::span<const StagedTotalizer> totalizers = staged.totalizersOf(*reduction);
    taken.rows.reserve(qsizetype(totalizers.size()));
    for (const StagedTotalizer &totalizer : totalizers) {
        const TotalizerCode &code = staged.code(totalizer);
        taken.rows.append({code.category, code.rate, totalizer.value});
    }

    header.marca = reduction->brand;
    header.modelo = reduction->model;
    header.codUser = reduction->user;
    header.cro = reduction->cro;
    header.crz = ConsecutiveReductions::crzText(id.crz);
    header.nFabricacao = id.serial;
    header.nEcf = QString();
    header.dataHora = reduction->date;
    header.dataEmissao = reduction->issueDate;
    header.horaEmissao = timeText(reduction->issueTime);
    const CooRange coos = cooRange(staged, *reduction);
    header.cooInicial = ConsecutiveReductions::cooText(coos.first);
    header.cooFinal = ConsecutiveReductions::cooText(coos.last);
    header.fileFacts = reduction->facts;

    // The gross sales of the totalizers, as an add sums them.
    const Money sum = reduction->totalizersGrossSales;
    header.vendaBruta = sum;

    taken.warnings = reduction->notices;
    taken.recordedGrossSales = reduction->grossSales;
    if (reduction->grossSales != sum)
        taken.warnings << grossSalesMismatch(reduction->grossSales, sum);
    // The grand total and the ECF number are never in the file.
    for (const HeaderField field : HeaderFields::ValidaCampos(header)) {
        if (field != HeaderField::GtFinal && field != HeaderField::NEcf)
            taken.missing << field;
    }
    return taken;
}

} // namespace ReductionChoice
