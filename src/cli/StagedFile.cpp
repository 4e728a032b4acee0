#include "cli/StagedFile.h"

#include "import/FiscalMemoryReader.h"
#include "import/ReductionChoice.h"

StagedFile::StagedFile(const QString &path)
{
    FiscalMemoryReader::importFile(path, m_form.cds_import_E12, m_form.cdsTemp, m_form);
}

QString StagedFile::reductionText(int row, QStringView field) const
{
    const MemTable &table = m_form.cds_import_E12;
    return table.textAt(row, table.field(field));
}

QString StagedFile::unpadded(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

void StagedFile::choose(int row)
{
    m_form.cds_import_E12.setCurrentRow(row);
    ReductionChoice::ObtemTotalizadores(m_form, m_form.cds_import_E12, m_form.cdsTemp, m_form.Cds_Aliq, m_form);
}
