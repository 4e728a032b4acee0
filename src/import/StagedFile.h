#pragma once

#include "core/MemTable.h"
#include "core/Totalizers.h"
#include "import/GrossSalesRuns.h"
#include "import/ReductionIndex.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// A staged reduction's identity: the serial number as the file writes it, and the
// CRZ in its six zero-filled digits (a CRZ the file pads with blanks, "   123", is
// the same reduction as "000123").
struct ReductionId
{
    QString serial;
    QString crz;

    bool operator==(const ReductionId &) const = default;
};

// The fields of cds_import_E12, one row per staged reduction, in table order. After
// the fields a grid shows come those that only a choice reads: the COO of the Z
// reduction itself (E12), whether its discounts apply to ISSQN items ("S" or "N"),
// the letter of the additional fiscal memory, and what the file says of the
// reduction, one sentence a line.
enum class ReductionField {
    marca,
    modelo,
    coduser,
    cro,
    crz,
    gt_final,
    coo_inicial,
    coo_final,
    vendabruta,
    nfabricacao,
    numero_ecf,
    dataemissao,
    datahora,
    hora,
    coo_reducao,
    desconto_iss,
    mf_adicional,
    avisos,
    linha,
};
inline constexpr std::array<FieldDeclaration, 19> ReductionFields{{
    {u"marca", FieldKind::AnsiText, 25}, {u"modelo", FieldKind::WideText, 30}, {u"coduser", FieldKind::WideText, 10},
    {u"cro", FieldKind::WideText, 10}, {u"crz", FieldKind::WideText, 10}, {u"gt_final", FieldKind::WideText, 20},
    {u"coo_inicial", FieldKind::WideText, 10}, {u"coo_final", FieldKind::WideText, 10},
    {u"vendabruta", FieldKind::WideText, 20}, {u"nfabricacao", FieldKind::WideText, 70},
    {u"numero_ecf", FieldKind::WideText, 2}, {u"dataemissao", FieldKind::WideText, 20},
    {u"datahora", FieldKind::WideText, 20}, {u"hora", FieldKind::WideText, 10},
    {u"coo_reducao", FieldKind::WideText, 6}, {u"desconto_iss", FieldKind::WideText, 1},
    {u"mf_adicional", FieldKind::WideText, 1}, {u"avisos", FieldKind::WideText, 1 << 20},
    {u"linha", FieldKind::WideText, 20}, // the number of its E12 line in the file
}};

// The fields of cdsTemp, one row per staged totalizer: a row of the list that
// names its reduction and keeps its code, trimmed, since two codes can share a
// category ("F1" and "F2") and still be two totalizers. A code outside the table of
// codes has no category.
enum class TotalizerField { Totalizador, Aliquota, valor, nfabricacao, crz, codigo };
inline constexpr std::array<FieldDeclaration, 6> TotalizerFields{{
    {u"Totalizador", FieldKind::AnsiText, Totalizers::CategorySize},
    {u"Aliquota", FieldKind::AnsiText, 5},
    {u"valor", FieldKind::Money, 0},
    {u"nfabricacao", FieldKind::WideText, 70},
    {u"crz", FieldKind::WideText, 10},
    {u"codigo", FieldKind::WideText, 7},
}};

// The reductions of the fiscal memory files imported, staged for choosing one: one
// row per reduction in cds_import_E12 and one per partial totalizer in cdsTemp,
// with the index of each reduction's totalizers. Only the file reader adds and
// removes rows; everything else reads them by a reduction's identity.
class StagedFile
{
public:
    StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    MemTable cds_import_E12;
    MemTable cdsTemp;

    int reductionCount() const { return cds_import_E12.recordCount(); }
    ReductionId identity(int row) const;
    QString reductionText(int row, ReductionField field) const { return cds_import_E12.textAt(row, field); }
    // What the file says of a staged reduction, in the order it says it.
    QStringList notices(int row) const;
    // The serial number as the operator writes it, without the blanks that pad the
    // file's column.
    QString serialNumber(int row) const;

    // The row of a reduction; nothing when none is staged under that identity.
    std::optional<int> rowOf(const ReductionId &id) const;
    // The staged totalizers of a reduction, in table order.
    QList<int> totalizerRows(const ReductionId &id) const;

    // The index of the staged totalizers, which the file reader keeps up to date.
    ReductionIndex &totalizerIndex() const { return m_totalizers; }
    // The staged reductions of each printer by CRZ, with the running sums of their
    // gross sales.
    GrossSalesRuns &grossSalesRuns() const { return m_grossSales; }
    // Builds the indexes and the running sums now, so that the first choice after
    // an import does not pay for them.
    void refreshIndexes() const;

private:
    mutable ReductionIndex m_reductions;
    mutable ReductionIndex m_totalizers;
    mutable GrossSalesRuns m_grossSales;
};
