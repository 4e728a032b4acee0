#pragma once

#include "core/MemTable.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

// The rows of each reduction in a staged table, by its serial number and CRZ, so that
// finding a reduction costs what that reduction holds rather than a walk over every
// staged row. A reduction's rows stand together after an import, so each reduction
// is held as runs of rows, a first row and a count, usually one. Any change to the
// table's rows makes it stale; the next look-up builds it again, in one pass that
// compares the stored values of two fields and reads no text.
class ReductionIndex : public QObject
{
    Q_OBJECT

public:
    // The fields of the table that hold a row's serial number and CRZ.
    ReductionIndex(const MemTable &table, int serialField, int crzField);

    // The rows of one reduction (serial number and CRZ as staged), in table order.
    QList<int> rows(const QString &serial, const QString &crz);
    // Its first row, in table order.
    std::optional<int> firstRow(const QString &serial, const QString &crz);
    // Builds the index now if the table changed since it was last built.
    void refresh();

private:
    struct Run
    {
        int first;
        int count;
        int next; // the reduction's next run, or -1
    };
    struct Runs
    {
        int head;
        int tail;
    };

    // The first run of a reduction, or -1.
    int headOf(const QString &serial, const QString &crz);

    const MemTable &m_table;
    int m_serialField;
    int m_crzField;
    std::vector<Run> m_runs;
    std::unordered_map<quint64, Runs> m_reductions; // by the stored serial and CRZ
    bool m_stale = true;
};
