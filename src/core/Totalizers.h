#pragma once

#include "core/MemTable.h"
#include "core/Money.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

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

// One partial totalizer of the list: its category, its rate as the list shows it
// ("18,00"), and its amount, empty when none was given.
struct TotalizerRow
{
    QString category;
    QString rate;
    std::optional<Money> value;

    bool operator==(const TotalizerRow &) const = default;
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

// The rate of a row whose category has none.
inline constexpr QStringView NoRate = u"0,00";

inline constexpr QStringView RateRequiredMessage
    = u"O Campo Alíquota é de preenchimento obrigatório para esse totalizador";

// A taxed category: its rows need a rate other than zero, and only for it the rate
// box is enabled.
bool isTaxed(QStringView category);
// One of the categories of the list.
bool isCategory(QStringView label);
// Whether a row of the category counts in the gross sales: every row but those of
// OutsideGrossSales.
bool countsInGrossSales(QStringView category);

// The longest category, "Cancelamento Não Fiscal", fits the category field.
inline constexpr int CategorySize = 25;

// The fields of the list (Cds_Aliq); its copy taken at each export (Cds) starts
// with the first three.
enum class ListField { Totalizador, Aliquota, valor, nfabricacao, crz };
inline constexpr std::array<FieldDeclaration, 5> ListFields{{
    {u"Totalizador", FieldKind::AnsiText, CategorySize},
    {u"Aliquota", FieldKind::AnsiText, 5},
    {u"valor", FieldKind::Money, 0},
    {u"nfabricacao", FieldKind::WideText, 70},
    {u"crz", FieldKind::WideText, 10},
}};
inline constexpr std::array<FieldDeclaration, 3> CopyFields{{ListFields[0], ListFields[1], ListFields[2]}};

// The gross sales of the rows: the sum of every row that counts in them.
Money grossSales(const MemTable &rows);
Money grossSales(const QList<TotalizerRow> &rows);

// The adjustment totals of the rows; leaves the last row current.
AdjustmentTotals CalculaTotais(MemTable &rows);

} // namespace Totalizers
