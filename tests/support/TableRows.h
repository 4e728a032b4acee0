#pragma once

#include "core/MemTable.h"

#include <QStringList>

// Every row of a table, the texts of the fields (all when none are named) joined by
// "|", in table order.
inline QStringList tableRows(const MemTable &table, const QList<int> &fields = {})
{
    QList<int> shown = fields;
    if (shown.isEmpty()) {
        for (int field = 0; field < table.fieldCount(); ++field)
            shown << field;
    }
    QStringList rows;
    for (int row = 0; row < table.recordCount(); ++row) {
        QStringList texts;
        for (const int field : std::as_const(shown))
            texts << table.textAt(row, field);
        rows << texts.join(u'|');
    }
    return rows;
}

template <TableField... F> QList<int> fieldsOf(F... fields)
{
    return {int(fields)...};
}
