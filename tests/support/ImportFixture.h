#pragma once

#include "import/FiscalMemoryReader.h"
#include "import/ReductionChoice.h"
#include "import/StagedFile.h"
#include "support/ReductionFixture.h"
#include "support/TableRows.h"
#include "support/TestData.h"

#include <QStringList>

// The reduction being entered beside a staged import, and the brand an import leaves
// for the window's hidden brand box, which starts with its layout text.
struct ImportFixture : ReductionFixture
{
    // The import command with the file chosen in the dialog.
    FiscalMemoryReader::ImportSummary import(
        const QString &name, qsizetype blockSize = FiscalMemoryReader::DefaultBlockSize)
    {
        return keepBrand(FiscalMemoryReader::importCommand(
            staged, [&name] { return fiscalMemoryFile(name); }, {.blockSize = blockSize}));
    }

    FiscalMemoryReader::ImportSummary keepBrand(const FiscalMemoryReader::ImportSummary &summary)
    {
        if (summary.brand)
            brand = *summary.brand;
        return summary;
    }

    // The reduction of a row of the grid taken into the list and the header; a row
    // that the grid does not have takes a reduction that none has.
    ReductionChoice::TakenReduction choose(int row)
    {
        const ReductionId id = row < staged.reductionCount() ? staged.identity(row) : ReductionId();
        const ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, id);
        reduction.replaceRows(taken.rows);
        ReductionChoice::applyTo(taken, header);
        return taken;
    }

    QString brandBox() const { return brand; }

    StagedFile staged;
    MemTable &cds_import_E12{staged.cds_import_E12};
    MemTable &cdsTemp{staged.cdsTemp};
    QString brand = u"Edit1"_s;
};
