#pragma once

#include "core/MemTable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

// Shows a MemTable in a grid: the chosen fields as columns, in table order, with
// in-place editing. Rows have no titles: the grid marks the current row itself.
class MemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        int field;
        QString title;
        bool currency = false; // an amount shown in the locale's currency form
        // The form a cell shows of the field's text, where it is not the text itself;
        // editing and the table keep the text.
        QString (*shown)(const QString &text) = nullptr;
    };
    template <TableField F>
    static Column column(F field, QString title, bool currency = false, QString (*shown)(const QString &) = nullptr)
    {
        return {int(field), std::move(title), currency, shown};
    }

    // How the grid's edits reach the table, where a table has rules of its own;
    // by default a cell takes any text its field converts, and a row goes as it is.
    // A write or a removal that returns a sentence is refused with it.
    struct EditRules
    {
        std::function<bool(int row, int field)> editable;
        std::function<std::optional<QString>(int row, int field, const QString &text)> write;
        std::function<std::optional<QString>(int row)> remove;
    };

    MemTableModel(MemTable *table, QList<Column> columns, QObject *parent = nullptr);

    void setEditRules(EditRules rules) { m_rules = std::move(rules); }

    MemTable *table() const { return m_table; }
    const QList<Column> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

Q_SIGNALS:
    // An in-place edit that was refused, with the sentence that says why.
    void editRefused(const QString &message);

private:
    int fieldOf(int column) const;

    QPointer<MemTable> m_table;
    QList<Column> m_columns;
    EditRules m_rules;
};
