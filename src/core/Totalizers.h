#pragma once

#include "core/MemTable.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

// The six adjustment totals that the document carries besides its totalizers.
struct AdjustmentTotals
{
    double CancelamentoICMS = 0;
    double DescontoIcms = 0;
    double AcrescimoIcms = 0;
    double CancelamentoIss = 0;
    double DescontoIss = 0;
    double AcrescimoIss = 0;
};

namespace Totalizers {

// The categories of the category box, in list order.
inline constexpr std::array<QStringView, 15> Categories{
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
};

// Non-fiscal operations: listed and exported, but outside the gross sales.
inline constexpr QStringView Opnf = u"OPNF";

// The rate of a row whose category has none.
inline constexpr QStringView NoRate = u"0,00";

inline constexpr QStringView RateRequiredMessage
    = u"O Campo Alíquota é de preenchimento obrigatório para esse totalizador";

// A taxed category: its rows need a rate other than zero, and only for it the rate
// box is enabled.
bool isTaxed(QStringView category);

// The fields of the list (Cds_Aliq) and of its copy taken at each export (Cds).
QList<FieldDef> listFields();
QList<FieldDef> copyFields();

// The sum of every row but the non-fiscal ones, in table order, each addition
// rounded to a double.
double grossSales(const MemTable &rows);

// The six adjustment totals of the rows; leaves the last row current.
AdjustmentTotals CalculaTotais(MemTable &rows);

} // namespace Totalizers
