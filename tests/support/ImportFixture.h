#pragma once

#include "import/FiscalMemoryReader.h"
#include "import/ReductionChoice.h"
#include "support/ReductionFixture.h"
#include "support/TestData.h"

#include <QStringList>

// Every row of a table, the texts of the named fields (all when none are named)
// joined by "|", in table order.
inline QStringList tableRows(const MemTable &table, const QStringList &names = {})
{
    QList<int> fields;
    for (const QString &name : names)
        fields << table.field(name);
    if (names.isEmpty()) {
        for (int field = 0; field < table.fieldCount(); ++field)
            fields << field;
    }
    QStringList rows;
    for (int row = 0; row < table.recordCount(); ++row) {
        QStringList texts;
        for (const int field : fields)
            texts << table.textAt(row, field);
        rows << texts.join(u'|');
    }
    return rows;
}

// The window with its staging tables as start-up leaves them: both open and empty,
// the hidden brand box holding its layout text.
struct ImportFixture : ReductionFixture
{
    ImportFixture()
    {
        cds_import_E12.open();
        cdsTemp.open();
        fields.texts.insert(FiscalMemoryReader::BrandBox.toString(), u"Edit1"_s);
    }

    // The import command with the file chosen in the dialog.
    FiscalMemoryReader::ImportSummary import(
        const QString &name, qsizetype blockSize = FiscalMemoryReader::DefaultBlockSize)
    {
        return FiscalMemoryReader::importCommand(
            fields, cds_import_E12, cdsTemp, [&name] { return fiscalMemoryFile(name); }, {.blockSize = blockSize});
    }

    // The operator picks a row of the grid.
    void choose(int row)
    {
        cds_import_E12.setCurrentRow(row);
        ReductionChoice::ObtemTotalizadores(fields, cds_import_E12, cdsTemp, rows, totals);
    }

    QString brandBox() const { return fields.texts.value(FiscalMemoryReader::BrandBox.toString()); }

    MemTable cds_import_E12{u"cds_import_E12"_s, FiscalMemoryReader::e12Fields()};
    MemTable cdsTemp{u"cdsTemp"_s, FiscalMemoryReader::tempFields()};
};
