#pragma once

#include "import/ReductionChoice.h"
#include "import/Staging.h"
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

// The reduction with its staging tables, and the brand an import leaves for the
// window's hidden brand box, which starts with its layout text.
struct ImportFixture : ReductionFixture
{
    // The import command with the file chosen in the dialog.
    FiscalMemoryReader::ImportSummary import(
        const QString &name, qsizetype blockSize = FiscalMemoryReader::DefaultBlockSize)
    {
        return keepBrand(FiscalMemoryReader::importCommand(
            reduction, [&name] { return fiscalMemoryFile(name); }, {.blockSize = blockSize}));
    }

    FiscalMemoryReader::ImportSummary keepBrand(const FiscalMemoryReader::ImportSummary &summary)
    {
        if (summary.brand)
            brand = *summary.brand;
        return summary;
    }

    // The operator picks a row of the grid.
    void choose(int row)
    {
        cds_import_E12.setCurrentRow(row);
        header = ReductionChoice::ObtemTotalizadores(reduction, header);
    }

    QString brandBox() const { return brand; }

    MemTable &cds_import_E12{reduction.cds_import_E12};
    MemTable &cdsTemp{reduction.cdsTemp};
    QString brand = u"Edit1"_s;
};
