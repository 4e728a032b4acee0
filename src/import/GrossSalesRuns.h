#pragma once

#include "core/MemTable.h"

#include <QObject>
#include <QString>

#include <unordered_map>
#include <vector>

// The staged reductions of each printer in the order of their CRZs, with the running
// sums of the gross sales their E12 lines record, so that the grand total of one
// reduction follows from another's at the cost of a few look-ups however many days
// lie between them. Built from the table of staged reductions (cds_import_E12) in
// one pass; any change to its rows makes it stale, and the next look-up builds it
// again.
class GrossSalesRuns : public QObject
{
    Q_OBJECT

public:
    // The staged reductions of one serial number whose CRZ is written as a run's
    // reductions are named (six digits, zero-filled), each CRZ once (its first row),
    // in the order of their CRZs.
    struct Printer
    {
        std::vector<qint64> crzs;
        std::vector<int> rows;
        // sums[k]: the gross sales of the first k, modulo 2^64 (exact for the
        // difference of two of them while it stays below 2^63); a reduction whose
        // gross sales are no amount counts as none, and is in unread.
        std::vector<quint64> sums;
        std::vector<qsizetype> unread;
        // The places whose user number is not the one of the place before.
        std::vector<qsizetype> userChanges;
    };

    explicit GrossSalesRuns(const MemTable &reductions);

    // The reductions of a serial number as staged; nothing when none is.
    const Printer *printer(const QString &serial);
    // Builds them now if the table changed since they were last built.
    void refresh();

private:
    const MemTable &m_table;
    std::unordered_map<qint64, Printer> m_printers; // by the stored serial number
    bool m_stale = true;
};
