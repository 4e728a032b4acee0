/*
 * Table signals only set a flag, so a burst of edits costs one rebuild, made by the next look-up.
 * The row numbers handed out are positions that hold only until the table's rows change again.
 */
#include "core/TotalizerIndex.h"

#include "core/MemTable.h"

TotalizerIndex::TotalizerIndex(MemTable &table)
    : m_table(table)
{
    const auto stale = [this] { m_stale = true; };
    connect(&table, &MemTable::reset, this, stale);
    connect(&table, &MemTable::rowsInserted, this, stale);
    connect(&table, &MemTable::rowsRemoved, this, stale);
    connect(&table, &MemTable::rowChanged, this, stale);
}

QList<int> TotalizerIndex::rows(const QString &serial, const QString &crz)
{
    refresh();
    // An unknown pair gives an empty list and adds no entry to the map.
    return m_rows.value({serial, crz});
}

void TotalizerIndex::refresh()
{
    if (!m_stale)
        return;
    m_rows.clear();
    if (m_table.recordCount() > 0) {
        const int serial = m_table.field(u"nfabricacao");
        const int crz = m_table.field(u"crz");
        for (int row = 0; row < m_table.recordCount(); ++row)
            m_rows[{m_table.textAt(row, serial), m_table.textAt(row, crz)}].append(row);
    }
    m_stale = false;
}
