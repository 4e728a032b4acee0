#pragma once

#include "core/Totalizers.h"

#include <QList>

// The partial totalizers of a reduction in the order the document repeats, with the
// current row that decides where the next one goes: a new row goes before the
// current one and becomes current, so rows added one after the other stand newest
// first. A row the operator picks becomes current; after a row is removed, the row
// that followed it is current (the new last one when the last was removed).
class TotalizerList
{
public:
    TotalizerList() = default;
    // The rows in this order; the first is current.
    explicit TotalizerList(QList<TotalizerRow> rows);

    const QList<TotalizerRow> &rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const TotalizerRow &at(int row) const { return m_rows.at(row); }
    bool contains(int row) const { return row >= 0 && row < size(); }

    // -1 while the list is empty.
    int current() const { return isEmpty() ? -1 : m_current; }
    // A row the list does not have leaves the current row as it is.
    void setCurrent(int row);
    // Where insert puts a row: at the current row's place.
    int insertionRow() const { return isEmpty() ? 0 : m_current; }

    // Puts the row before the current one and makes it current; returns its place.
    int insert(TotalizerRow row);
    // Removes a row the list has; the row that followed it becomes current.
    void remove(int row);
    void replace(int row, TotalizerRow value);

    bool operator==(const TotalizerList &) const = default;

private:
    QList<TotalizerRow> m_rows;
    int m_current = 0;
};
