#pragma once

#include "core/Money.h"
#include "core/ReductionHeader.h"
#include "core/Totalizers.h"

#include <QList>
#include <QStringList>

#include <array>
#include <optional>

class MemTable;
class StagedFile;
struct ReductionId;

// Taking one of the staged reductions: its header values and its totalizers, as a
// value that the window shows and the command line exports. Nothing here moves a
// table's cursor; a reduction is asked for by its identity.
namespace ReductionChoice {

// Empties a table and leaves it open.
void ClientDataSet(MemTable &table);

// A staged reduction as taken.
struct TakenReduction
{
    // A fresh header with the values the file gives (TakenFields); the grand total
    // and the ECF number are not in the file. The gross sales are the sum of the
    // totalizers, as an add sums them. A staged date that is no date is left
    // invalid, so that it sets nothing.
    ReductionHeader header;
    // The totalizers, in the order of their lines in the file.
    QList<TotalizerRow> rows;
    // The gross sales the printer recorded on the E12 line; nothing where its
    // digits are not an amount.
    std::optional<Money> recordedGrossSales;
    // What the operator should know about the reduction before exporting it.
    QStringList warnings;
};

// The header values that taking a reduction sets, in the order it sets them.
inline constexpr std::array<HeaderField, 13> TakenFields{
    HeaderField::Marca,
    HeaderField::Modelo,
    HeaderField::CodUser,
    HeaderField::Cro,
    HeaderField::Crz,
    HeaderField::NFabricacao,
    HeaderField::CooInicial,
    HeaderField::CooFinal,
    HeaderField::NEcf,
    HeaderField::HoraEmissao,
    HeaderField::VendaBruta,
    HeaderField::DataHora,
    HeaderField::DataEmissao,
};

// A taken reduction's header values (TakenFields) put into a header; a date that is
// no date leaves that date as it was.
void applyTo(const TakenReduction &taken, ReductionHeader &header);

// The staged reduction of that identity taken. An identity that no staged
// reduction has (an empty grid) gives empty texts, no totalizers and zero gross
// sales. The time is "hh:mm:ss" from the six staged digits.
TakenReduction take(const StagedFile &staged, const ReductionId &id);

// A staged reduction without taking it: how many totalizers it has and their gross
// sales, summed as the list would sum them once it is taken.
struct StagedTotals
{
    qsizetype totalizers = 0;
    Money grossSales;
};
StagedTotals stagedTotals(const StagedFile &staged, const ReductionId &id);

} // namespace ReductionChoice
