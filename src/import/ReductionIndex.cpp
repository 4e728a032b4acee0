/*
 * Finds the rows of a reduction through a hash map from its stored serial and CRZ to a chain of
 * row runs. Signals of the table only set a stale flag; each look-up goes through headOf(), which
 * rebuilds if needed before it reads the runs. The table is held by reference and must outlive the
 * index.
 */
#include "import/ReductionIndex.h"

namespace {

// The serial takes the high half and the CRZ the low one, so serial 1 with CRZ 2 and serial 2 with
// CRZ 1 stay two keys.
quint64 keyOf(MemTable::Stored serial, MemTable::Stored crz)
{
    return quint64(serial.bits()) << 32 | quint64(crz.bits());
}

} // namespace

ReductionIndex::ReductionIndex(const MemTable &table, int serialField, int crzField)
    : m_table(table)
    , m_serialField(serialField)
    , m_crzField(crzField)
{
    // Setting a flag is all a change costs, so a long import leads to one rebuild at the next
    // look-up, not one per row.
    const auto stale = [this] { m_stale = true; };
    connect(&table, &MemTable::reset, this, stale);
    connect(&table, &MemTable::rowsInserted, this, stale);
    connect(&table, &MemTable::rowsRemoved, this, stale);
    connect(&table, &MemTable::rowChanged, this, stale);
}

int ReductionIndex::headOf(const QString &serial, const QString &crz)
{
    refresh();
    const std::optional<MemTable::Stored> storedSerial = m_table.findShared(m_serialField, serial);
    const std::optional<MemTable::Stored> storedCrz = m_table.findShared(m_crzField, crz);
    if (!storedSerial || !storedCrz)
        return -1;
    const auto found = m_reductions.find(keyOf(*storedSerial, *storedCrz));
    return found != m_reductions.end() ? found->second.head : -1;
}

QList<int> ReductionIndex::rows(const QString &serial, const QString &crz)
{
    QList<int> rows;
    for (int run = headOf(serial, crz); run >= 0; run = m_runs[std::size_t(run)].next) {
        const Run &r = m_runs[std::size_t(run)];
        for (int row = r.first; row < r.first + r.count; ++row)
            rows.append(row);
    }
    return rows;
}

std::optional<int> ReductionIndex::firstRow(const QString &serial, const QString &crz)
{
    const int run = headOf(serial, crz);
    return run >= 0 ? std::optional(m_runs[std::size_t(run)].first) : std::nullopt;
}

void ReductionIndex::refresh()
{
    if (!m_stale)
        return;
    m_runs.clear();
    m_reductions.clear();
    // Two texts of a field are equal when their stored values are: each row's
    // reduction is two numbers, and a run goes on while they stay the same.
    quint64 runKey = 0;
    // Rows of reductions A, A, B, A give the runs {0, 2, next 2}, {2, 1, next -1} and {3, 1, next
    // -1}; A has head 0 and tail 2. Linking at the tail keeps a reduction's rows in table order.
    for (int row = 0; row < m_table.recordCount(); ++row) {
        const quint64 key = keyOf(m_table.storedAt(row, m_serialField), m_table.storedAt(row, m_crzField));
        // The row test is needed because runKey starts at 0, which says nothing of a first row,
        // and back() needs a run to exist.
        if (row > 0 && key == runKey) {
            ++m_runs.back().count;
            continue;
        }
        runKey = key;
        const int run = int(m_runs.size());
        m_runs.push_back({row, 1, -1});
        const auto [found, added] = m_reductions.try_emplace(key, Runs{run, run});
        if (!added) {
            m_runs[std::size_t(found->second.tail)].next = run;
            found->second.tail = run;
        }
    }
    m_stale = false;
}
