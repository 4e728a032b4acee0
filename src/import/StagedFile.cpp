/*
 * Owns the two staged tables and ties them together by serial number and CRZ. identity() reads
 * that pair from a reduction's row, and rowOf() and totalizerRows() lead from it back to rows
 * through the indexes.
 */
#include "import/StagedFile.h"

#include "import/RecordLayout.h"

using namespace Qt::StringLiterals;

// The tables are declared before the indexes, so they exist when the indexes connect to them and
// are destroyed after them.
StagedFile::StagedFile()
    : cds_import_E12(u"cds_import_E12"_s, fieldDefs(ReductionFields))
    , cdsTemp(u"cdsTemp"_s, fieldDefs(TotalizerFields))
    , m_reductions(cds_import_E12, int(ReductionField::nfabricacao), int(ReductionField::crz))
    , m_totalizers(cdsTemp, int(TotalizerField::nfabricacao), int(TotalizerField::crz))
    , m_grossSales(cds_import_E12)
{
    cds_import_E12.open();
    cdsTemp.open();
}

ReductionId StagedFile::identity(int row) const
{
    return {reductionText(row, ReductionField::nfabricacao), reductionText(row, ReductionField::crz)};
}

QStringList StagedFile::notices(int row) const
{
    return reductionText(row, ReductionField::avisos).split(u'\n', Qt::SkipEmptyParts);
}

QString StagedFile::serialNumber(int row) const
{
    return RecordLayout::unpadded(reductionText(row, ReductionField::nfabricacao));
}

std::optional<int> StagedFile::rowOf(const ReductionId &id) const
{
    return m_reductions.firstRow(id.serial, id.crz);
}

// Can be const because the indexes are mutable: they are caches derived from the tables.
void StagedFile::refreshIndexes() const
{
    m_reductions.refresh();
    m_totalizers.refresh();
    m_grossSales.refresh();
}

QList<int> StagedFile::totalizerRows(const ReductionId &id) const
{
    return m_totalizers.rows(id.serial, id.crz);
}
