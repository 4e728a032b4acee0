#pragma once

#include "core/Reduction.h"
#include "core/ReductionHeader.h"

#include <QByteArray>
#include <QString>

// A fiscal memory file staged as the window's import stages it, where a reduction
// is chosen as a click in the window's grid of reductions chooses it. Throws
// ReducaoError, as the import does, when the file cannot be read or holds a bad
// line, or holds no reduction.
class StagedFile
{
public:
    // nativePath, when not empty, is the name as the system's bytes, which opens the
    // file; path names it in messages.
    explicit StagedFile(const QString &path, const QByteArray &nativePath = {});

    Reduction &reduction() { return m_reduction; }
    int reductionCount() const { return m_reduction.cds_import_E12.recordCount(); }
    QString reductionText(int row, QStringView field) const;
    // The serial number as the operator writes it, without the blanks that pad the
    // file's column.
    QString serialNumber(int row) const;

    // Takes a staged reduction into the list and into a header as a fresh window
    // shows it.
    ReductionHeader choose(int row);

private:
    Reduction m_reduction;
};
