#include "import/ReductionIndex.h"

#include "core/MemTable.h"

ReductionIndex::ReductionIndex(const MemTable &table, int serialField, int crzField)
    : m_table(table)
    , m_serialField(serialField)
    , m_crzField(crzField)
{
    const auto stale = [this] { m_stale = true; };
    connect(&table, &MemTable::reset, this, stale);
    connect(&table, &MemTable::rowsInserted, this, stale);
    connect(&table, &MemTable::rowsRemoved, this, stale);
    connect(&table, &MemTable::rowChanged, this, stale);
}

QList<int> ReductionIndex::rows(const QString &serial, const QString &crz)
{
    refresh();
    const auto found = m_rows.find({serial, crz});
    return found != m_rows.end() ? found->second : QList<int>();
}

void ReductionIndex::refresh()
{
    if (!m_stale)
        return;
    m_rows.clear();
    m_stale = true; // until it is whole
    for (int row = 0; row < m_table.recordCount(); ++row)
        m_rows[{m_table.textAt(row, m_serialField), m_table.textAt(row, m_crzField)}].append(row);
    m_stale = false;
}
