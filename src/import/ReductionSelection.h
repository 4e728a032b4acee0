#pragma once

#include "core/Refusal.h"
#include "import/StagedFile.h"

#include <QList>
#include <QString>

#include <optional>

// Choosing staged reductions by what a command asks for: the one of a CRZ, those of
// a range of CRZs, or all of them, of one printer.
namespace ReductionSelection {

struct Criteria
{
    enum class Kind { One, Range, All };
    Kind kind = Kind::One;
    qint64 firstCrz = 0; // of One and Range
    qint64 lastCrz = 0;
    QString crzAsGiven; // for the sentences
    // The printer's serial number, where the file holds reductions of several.
    std::optional<QString> serial;
    // The file's name, for the sentences.
    QString fileName;
};

// The staged reductions asked for, oldest first. The One kind gives one; a range or
// all of them, those of one printer among those CRZs (that they follow each other
// is for the run to check). A refusal says what the file lacks, or asks for --serie
// where the CRZs are of several printers.
Outcome<QList<ReductionId>> select(const StagedFile &staged, const Criteria &criteria);

} // namespace ReductionSelection
