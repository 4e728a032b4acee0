#pragma once

#include "import/FiscalMemoryReader.h"
#include "import/ReductionChoice.h"
#include "import/StagedFile.h"
#include "support/ReductionFixture.h"
#include "support/StagedRows.h"
#include "support/TestData.h"

#include <QStringList>

// The reduction being entered beside a staged import.
struct ImportFixture : ReductionFixture
{
    // The import of a file of tests/data/fiscal-memory.
    FiscalMemoryReader::ImportSummary import(
        const QString &name, qsizetype blockSize = FiscalMemoryReader::DefaultBlockSize)
    {
        return FiscalMemoryReader::importFile(fiscalMemoryFile(name), staged, {.blockSize = blockSize});
    }

    // The reduction of a row of the grid taken into the list and the header; a row
    // that the grid does not have takes a reduction that none has.
    ReductionChoice::TakenReduction choose(qsizetype row)
    {
        const ReductionId id = row < staged.reductionCount() ? staged.reduction(row).id : ReductionId();
        const ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, id);
        reduction.replaceRows(taken.rows);
        ReductionChoice::applyTo(taken, header);
        return taken;
    }

    // The brand of the last E01 line the imports read, as the window keeps it.
    QString brand() const { return staged.brand().value_or(QString()); }

    StagedFile staged;
};
