/*
 * Turns what an operator enters into totalizer rows, changes existing rows and sums them. Box
 * texts go through fromBoxes, which only reads them; rowOf then applies the rate rule, so an entry
 * can still hold a rate that no row may have. The changes take a row by value and hand back a new
 * one or a refusal, leaving the caller's row untouched. Categories are matched by exact text, and
 * refusedRate is the one range test that adding and changing share.
 */
#include "core/Totalizers.h"

#include "core/TextForms.h"

#include <algorithm>

using namespace Qt::StringLiterals;

Outcome<TotalizerEntry> TotalizerEntry::fromBoxes(const QString &category, const QString &rate, const QString &value)
{
    TotalizerEntry entry{category, Rate(), std::nullopt};
    // An untaxed category keeps the zero rate, so unreadable text left in its rate box cannot
    // refuse the entry.
    if (Totalizers::isTaxed(category)) {
        const Outcome<Rate> read = Totalizers::readRate(rate);
        if (!read)
            return read.refusal();
        entry.rate = *read;
    }
    const Outcome<std::optional<Money>> amount = TextForms::readBoxAmount(value);
    if (!amount)
        return amount.refusal();
    entry.value = *amount;
    return entry;
}

namespace Totalizers {

namespace {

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

bool countsInGrossSales(QStringView category)
{
    // The test is by exclusion: a text that is no category at all also counts.
    return std::find(OutsideGrossSales.begin(), OutsideGrossSales.end(), category) == OutsideGrossSales.end();
}

Outcome<Rate> readRate(QStringView text)
{
    // Trimming turns blanks alone into an empty text, read as zero. Hundredths of a percent pass
    // through as cents: "18,00" gives 1800 for both.
    const Outcome<std::optional<Money>> read = TextForms::readBoxAmount(text.trimmed());
    if (!read)
        return read.refusal();
    return Rate::fromHundredths(read->value_or(Money()).cents());
}

std::optional<Refusal> refusedRate(Rate rate)
{
    // Zero also lies below SmallestRate, so it is tested first to get the message that a rate is
    // required.
    if (rate.isZero())
        return Refusal{RateRequiredMessage.toString()};
    if (rate.hundredths() < SmallestRate.hundredths() || rate.hundredths() > LargestRate.hundredths()) {
        return Refusal{u"O campo Alíquota aceita de %1 a %2; \"%3\" não foi aceito."_s.arg(
            TextForms::FormatAmount(Money::fromCents(SmallestRate.hundredths())),
            TextForms::FormatAmount(Money::fromCents(LargestRate.hundredths())),
            TextForms::FormatAmount(Money::fromCents(rate.hundredths())))};
    }
    return std::nullopt;
}

Outcome<TotalizerRow> rowOf(const TotalizerEntry &entry)
{
    if (!isTaxed(entry.category))
        return TotalizerRow{entry.category, Rate(), entry.value};
    if (std::optional<Refusal> refused = refusedRate(entry.rate))
        return *std::move(refused);
    return TotalizerRow{entry.category, entry.rate, entry.value};
}

bool isEditable(const TotalizerRow &row, Cell cell)
{
    return cell != Cell::Rate || isTaxed(row.category);
}

bool needsRate(const TotalizerRow &row, QStringView category)
{
    // A row at 18,00 going from Tributado ICMS to Tributado ISSQN needs none; one from Isento ICMS
    // does, whatever rate it holds.
    return isTaxed(category) && (!isTaxed(row.category) || refusedRate(row.rate));
}

Outcome<TotalizerRow> withCategory(TotalizerRow row, const QString &category, std::optional<Rate> rate)
{
    if (!isCategory(category))
        return Refusal{u"\"%1\" não é um totalizador da lista."_s.arg(category)};
    if (!isTaxed(category)) {
        row.category = category;
        row.rate = Rate();
        return row;
    }
    // A rate given for a row that already has an acceptable one is ignored. Where one is needed
    // but absent, zero stands in and refusedRate refuses it as missing.
    const Rate taken = needsRate(row, category) ? rate.value_or(Rate()) : row.rate;
    if (std::optional<Refusal> refused = refusedRate(taken))
        return *std::move(refused);
    row.category = category;
    row.rate = taken;
    return row;
}

Outcome<TotalizerRow> withRate(TotalizerRow row, Rate rate)
{
    if (!isEditable(row, Cell::Rate))
        return Refusal{FixedCellMessage.toString()};
    if (std::optional<Refusal> refused = refusedRate(rate))
        return *std::move(refused);
    row.rate = rate;
    return row;
}

TotalizerRow withValue(TotalizerRow row, std::optional<Money> value)
{
    row.value = value;
    return row;
}

Money grossSales(const QList<TotalizerRow> &rows)
{
    return grossSales(rows, &TotalizerRow::category, &TotalizerRow::value);
}

AdjustmentTotals CalculaTotais(const QList<TotalizerRow> &rows)
{
    AdjustmentTotals totals;
    for (const TotalizerRow &row : rows) {
        for (const Adjustment &adjustment : Adjustments) {
            // Labels are distinct, so a row adds to at most one total; a row that matches none,
            // such as OPNF, is passed over.
            if (row.category == adjustment.label)
                totals.*adjustment.total += amountOf(row.value);
        }
    }
    return totals;
}

} // namespace Totalizers
