#pragma once

#include "core/Money.h"
#include "core/Rate.h"
#include "core/Refusal.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>
#include <ranges>

// The adjustment totals that the document carries besides its totalizers: the
// cancellations, discounts and surcharges of ICMS sales, of ISSQN services and of
// non-fiscal operations.
struct AdjustmentTotals
{
    Money CancelamentoICMS;
    Money DescontoIcms;
    Money AcrescimoIcms;
    Money CancelamentoIss;
    Money DescontoIss;
    Money AcrescimoIss;
    Money CancelamentoNf;
    Money DescontoNf;
    Money AcrescimoNf;

    bool operator==(const AdjustmentTotals &) const = default;
};

// One partial totalizer of the list: its category, its rate (zero for a category
// that has none), and its amount, empty when none was given.
struct TotalizerRow
{
    QString category;
    Rate rate;
    std::optional<Money> value;

    bool operator==(const TotalizerRow &) const = default;
};

// What the operator gives for a totalizer row: its category, its rate (which only a
// taxed category takes) and its amount, empty when none was given.
struct TotalizerEntry
{
    QString category;
    Rate rate;
    std::optional<Money> value;

    // The entry boxes' texts as the window reads them: the rate only for a taxed
    // category (the disabled box of any other is not read) and as readRate reads it,
    // the value empty when its box is. A text that is no amount is refused with the
    // conversion sentence; the rate rule is the add's (Totalizers::rowOf).
    static Outcome<TotalizerEntry> fromBoxes(const QString &category, const QString &rate, const QString &value);
};

namespace Totalizers {

// The categories of the category box, in list order: those of the printer's public
// table of totalizer codes.
inline constexpr std::array<QStringView, 19> Categories{
    u"Tributado ICMS",
    u"Substituição ICMS",
    u"Isento ICMS",
    u"Não icidencia ICMS",
    u"Cancelamento ICMS",
    u"Desconto ICMS",
    u"Acrescimo ICMS",
    u"Tributado ISSQN",
    u"Substituição ISSQN",
    u"Isento ISSQN",
    u"Não Icidencia ISSQN",
    u"Cancelamento ISSQN",
    u"Desconto ISSQN",
    u"Acrescimo ISSQN",
    u"OPNF",
    u"Cancelamento Não Fiscal",
    u"Desconto Não Fiscal",
    u"Acrescimo Não Fiscal",
    u"IOF",
};

// Non-fiscal operations: listed and exported, but outside the gross sales.
inline constexpr QStringView Opnf = u"OPNF";

// The categories the day's gross sales leave out, as the fiscal rules define them:
// the surcharges of sales, which the taxed totalizers already hold; the non-fiscal
// operations and their cancellations, discounts and surcharges; and the tax on
// financial operations. Every other row counts, cancellations and discounts of
// sales included.
inline constexpr std::array<QStringView, 7> OutsideGrossSales{
    u"Acrescimo ICMS",
    u"Acrescimo ISSQN",
    Opnf,
    u"Cancelamento Não Fiscal",
    u"Desconto Não Fiscal",
    u"Acrescimo Não Fiscal",
    u"IOF",
};

inline constexpr QStringView RateRequiredMessage
    = u"O Campo Alíquota é de preenchimento obrigatório para esse totalizador";

// The rates of a taxed row: from 0,01 % to 99,99 %, what the four digits of a
// printer's code of a taxed totalizer ("T1800") can write.
inline constexpr Rate SmallestRate = Rate::fromHundredths(1);
inline constexpr Rate LargestRate = Rate::fromHundredths(9999);

// A rate as the entry box and the list's cell give it, read as an amount box reads
// it: an empty text (or blanks alone) is no rate (zero), which the rate rule refuses where a rate is
// needed, not a text that is no number. A text that is no amount is refused with
// the conversion sentence.
Outcome<Rate> readRate(QStringView text);

// The rule of a taxed row's rate, which the entry boxes and the list's cells follow:
// one is given, "O Campo Alíquota é de preenchimento obrigatório para esse
// totalizador" where none is (zero), and it lies from SmallestRate to LargestRate.
std::optional<Refusal> refusedRate(Rate rate);

// A taxed category: its rows need a rate other than zero, and only for it the rate
// box is enabled.
bool isTaxed(QStringView category);
// One of the categories of the list.
bool isCategory(QStringView label);
// Whether a row of the category counts in the gross sales: every row but those of
// OutsideGrossSales.
bool countsInGrossSales(QStringView category);

// The longest category, "Cancelamento Não Fiscal", fits a field of this size.
inline constexpr int CategorySize = 25;

// The row an add makes of an entry: a taxed category needs a rate other than zero;
// a row of any other category has none, whatever the disabled rate box still shows.
Outcome<TotalizerRow> rowOf(const TotalizerEntry &entry);

// The cells of a row that the list lets the operator change in place, by the rules
// of the entry boxes: the category is one of the list, and only a taxed row has a
// rate, by the rate rule.
enum class Cell { Category, Rate, Value };
bool isEditable(const TotalizerRow &row, Cell cell);
// Whether a row changed to the category needs a rate given with the change: a taxed
// category, for a row without a rate the rate rule takes (one of another category).
bool needsRate(const TotalizerRow &row, QStringView category);
// A row with another category. A taxed category keeps the row's rate, or takes the
// one given with it where the row needs one (needsRate), by the rate rule; any
// other category drops the rate.
Outcome<TotalizerRow> withCategory(TotalizerRow row, const QString &category, std::optional<Rate> rate = std::nullopt);
Outcome<TotalizerRow> withRate(TotalizerRow row, Rate rate);
TotalizerRow withValue(TotalizerRow row, std::optional<Money> value);
inline constexpr QStringView FixedCellMessage = u"Esta célula da lista não pode ser alterada.";

// The amount a row counts with: an empty one counts as zero.
constexpr Money amountOf(Money value)
{
    return value;
}
constexpr Money amountOf(const std::optional<Money> &value)
{
    return value.value_or(Money());
}

// The gross sales of rows of any kind, through what each says of its category and
// of its amount: the sum of every row that counts in them. The list, the choice of
// a staged reduction and the command line all sum by it.
template <std::ranges::input_range Rows, typename CategoryOf, typename ValueOf>
Money grossSales(const Rows &rows, CategoryOf categoryOf, ValueOf valueOf)
{
    Money sum;
    for (const auto &row : rows) {
        if (countsInGrossSales(std::invoke(categoryOf, row)))
            sum += amountOf(std::invoke(valueOf, row));
    }
    return sum;
}
Money grossSales(const QList<TotalizerRow> &rows);

// The adjustment totals of the rows.
AdjustmentTotals CalculaTotais(const QList<TotalizerRow> &rows);

} // namespace Totalizers
