#pragma once

#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

// A sequence with a movable gap: inserting or erasing next to the previous edit is
// O(1) amortised, random access stays O(1). Tables grow by repeated inserts before
// the current row, which is exactly that pattern: an item inserted where the gap
// starts goes at the gap's end, so a run of inserts at one place moves nothing.
template <typename T> class GapBuffer
{
public:
    qsizetype size() const { return qsizetype(m_items.size()) - gapLength(); }
    qsizetype capacity() const { return qsizetype(m_items.size()); }
    bool isEmpty() const { return size() == 0; }

    const T &at(qsizetype i) const { return m_items[std::size_t(physical(i))]; }
    T &operator[](qsizetype i) { return m_items[std::size_t(physical(i))]; }

    void insert(qsizetype i, T value)
    {
        Q_ASSERT(i >= 0 && i <= size());
        if (gapLength() == 0)
            grow(std::max<qsizetype>(16, 2 * qsizetype(m_items.size())));
        moveGapTo(i);
        m_items[std::size_t(--m_gapEnd)] = std::move(value);
    }

    void erase(qsizetype i)
    {
        Q_ASSERT(i >= 0 && i < size());
        moveGapTo(i);
        m_items[std::size_t(m_gapEnd++)] = T();
    }

    // Room for this many items in all, so that inserts up to it allocate nothing.
    void reserve(qsizetype capacity)
    {
        if (capacity > qsizetype(m_items.size()))
            grow(capacity);
    }

    void clear()
    {
        m_items.clear();
        m_gapStart = m_gapEnd = 0;
    }

private:
    qsizetype gapLength() const { return m_gapEnd - m_gapStart; }
    qsizetype physical(qsizetype i) const { return i < m_gapStart ? i : i + gapLength(); }

    void moveGapTo(qsizetype i)
    {
        const auto begin = m_items.begin();
        if (i < m_gapStart) {
            const qsizetype n = m_gapStart - i;
            std::move_backward(begin + i, begin + m_gapStart, begin + m_gapEnd);
            m_gapStart = i;
            m_gapEnd -= n;
        } else if (i > m_gapStart) {
            const qsizetype n = i - m_gapStart;
            std::move(begin + m_gapEnd, begin + m_gapEnd + n, begin + m_gapStart);
            m_gapStart = i;
            m_gapEnd += n;
        }
    }

    void grow(qsizetype newCapacity)
    {
        const qsizetype oldCapacity = qsizetype(m_items.size());
        const qsizetype tail = oldCapacity - m_gapEnd;
        std::vector<T> items(static_cast<std::size_t>(newCapacity));
        std::move(m_items.begin(), m_items.begin() + m_gapStart, items.begin());
        std::move(m_items.begin() + m_gapEnd, m_items.end(), items.end() - tail);
        m_items.swap(items);
        m_gapEnd = newCapacity - tail;
    }

    std::vector<T> m_items;
    qsizetype m_gapStart = 0;
    qsizetype m_gapEnd = 0;
};
