#pragma once

#include "import/Hashing.h"

#include <QList>
#include <QObject>
#include <QString>

#include <unordered_map>
#include <utility>

class MemTable;

// The rows of each reduction in a staged table, by its serial number and CRZ, so that
// finding a reduction costs what that reduction holds rather than a walk over every
// staged row. Any change to the table's rows makes it stale; the next look-up
// builds it again.
class ReductionIndex : public QObject
{
    Q_OBJECT

public:
    // The fields of the table that hold a row's serial number and CRZ.
    ReductionIndex(const MemTable &table, int serialField, int crzField);

    // The rows of one reduction (serial number and CRZ as staged), in table order.
    QList<int> rows(const QString &serial, const QString &crz);
    // Builds the index now if the table changed since it was last built.
    void refresh();

private:
    const MemTable &m_table;
    int m_serialField;
    int m_crzField;
    std::unordered_map<std::pair<QString, QString>, QList<int>, TextPairHash> m_rows;
    bool m_stale = true;
};
