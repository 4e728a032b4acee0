/*
 * Imports a fiscal memory file into a reduction's tables on construction, then reads its rows by
 * index or makes one current and derives a header from it.
 */
#include "cli/StagedFile.h"

#include "core/Errors.h"
#include "import/RecordLayout.h"
#include "import/ReductionChoice.h"
#include "import/Staging.h"

StagedFile::StagedFile(const QString &path, const QByteArray &nativePath)
{
    if (nativePath.isEmpty())
        FiscalMemoryReader::importFile(path, m_reduction);
    else
        FiscalMemoryReader::importFile(path, nativePath, m_reduction);
    if (reductionCount() == 0)
        throw ReducaoError(FiscalMemoryReader::NoReductionMessage.toString());
}

QString StagedFile::reductionText(int row, QStringView field) const
{
    const MemTable &table = m_reduction.cds_import_E12;
    return table.textAt(row, table.field(field));
}

QString StagedFile::serialNumber(int row) const
{
    return FiscalMemoryReader::unpadded(reductionText(row, u"nfabricacao"));
}

ReductionHeader StagedFile::choose(int row)
{
    // No row index is passed on, so the choice travels as the table's current row; an index out of
    // range leaves that unchanged.
    m_reduction.cds_import_E12.setCurrentRow(row);
    return ReductionChoice::ObtemTotalizadores(m_reduction, ReductionHeader());
}
