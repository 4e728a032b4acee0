#pragma once

#include "core/MemTable.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

class FieldAccess;

// What the totalizer list computes for the export besides its rows.
struct ReductionTotals
{
    // The gross-sales sum of the rows as last computed (general number text);
    // empty until the first computation.
    QString TotalGeral;

    // The adjustment totals of the document.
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

inline constexpr QStringView RateRequiredMessage
    = u"O Campo Alíquota é de preenchimento obrigatório para esse totalizador";

// A taxed category: its rows need a rate other than zero, and only for it the rate
// box is enabled.
bool isTaxed(QStringView category);

// The fields of the list (Cds_Aliq) and of its copy taken at each export (Cds).
QList<FieldDef> listFields();
QList<FieldDef> copyFields();

// The add command: reads the rate box, refuses a zero rate for a taxed category
// with a message in the status line, else adds the row.
void addCommand(FieldAccess &fields, MemTable &rows, ReductionTotals &totals);

// Adds one row, before the current one, from the three entry controls, and sums the
// gross sales again unless the row is a non-fiscal one. A value that does not read
// as a number leaves the list as it was and throws.
void SetaValorNoCds_Aliq(FieldAccess &fields, MemTable &rows, ReductionTotals &totals);

// The delete command: removes the current row and sums the gross sales again.
void deleteCommand(FieldAccess &fields, MemTable &rows, ReductionTotals &totals);

// The sum of every row but the non-fiscal ones, each addition rounded to a double.
double grossSales(const MemTable &rows);

// Writes the gross-sales sum into TotalGeral and into the gross-sales box; returns it.
QString TotalTot(FieldAccess &fields, const MemTable &rows, ReductionTotals &totals);

// Fills the six adjustment totals from the rows; leaves the last row current.
void CalculaTotais(MemTable &rows, ReductionTotals &totals);

} // namespace Totalizers
