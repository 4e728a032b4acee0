/*
 * Holds rows and a current index that insert and remove reset together, so it stays in range.
 */
#include "core/TotalizerList.h"

#include <algorithm>
#include <utility>

TotalizerList::TotalizerList(QList<TotalizerRow> rows)
    : m_rows(std::move(rows))
{ }

void TotalizerList::setCurrent(int row)
{
    if (contains(row))
        m_current = row;
}

int TotalizerList::insert(TotalizerRow row)
{
    const int at = insertionRow();
    m_rows.insert(at, std::move(row));
    m_current = at;
    return at;
}

void TotalizerList::remove(int row)
{
    Q_ASSERT(contains(row));
    m_rows.removeAt(row);
    // Removing row 2 of three gives 1; the max keeps clamp's bounds in order when the list
    // empties.
    m_current = std::clamp(row, 0, std::max(0, size() - 1));
}

void TotalizerList::replace(int row, TotalizerRow value)
{
    Q_ASSERT(contains(row));
    m_rows[row] = std::move(value);
}
