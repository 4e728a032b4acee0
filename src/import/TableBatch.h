#pragma once

#include "core/MemTable.h"

// The changes made while it lives reach an attached grid as one reset, also when
// one of them fails.
class TableBatch
{
public:
    explicit TableBatch(MemTable &table)
        : m_table(table)
    {
        m_table.beginBatch();
    }
    ~TableBatch() { m_table.endBatch(); }
    TableBatch(const TableBatch &) = delete;
    TableBatch &operator=(const TableBatch &) = delete;

private:
    MemTable &m_table;
};
