/*
 * Relays a MemTable to Qt's item views: the table's own signals become the model's begin, end and
 * dataChanged calls, so a change made outside the grid shows in it as well. Cells are read from
 * the table on each request, through the column's field number, and no copy is held. Edits and
 * removals go to the edit rules where those are set and otherwise straight to the table. In both
 * cases a refusal ends in editRefused and a false return.
 */
#include "core/MemTableModel.h"

#include "core/Errors.h"
#include "core/MemTable.h"
#include "core/TextForms.h"

#include <QLocale>

MemTableModel::MemTableModel(MemTable *table, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_columns(std::move(columns))
{
    // Qt wants the begin call before the rows change and the end call after, so the table has to
    // emit its signals in pairs around the change itself.
    connect(table, &MemTable::rowsAboutToBeInserted, this,
        [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(table, &MemTable::rowsInserted, this, [this] { endInsertRows(); });
    connect(table, &MemTable::rowsAboutToBeRemoved, this,
        [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(table, &MemTable::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(table, &MemTable::aboutToReset, this, [this] { beginResetModel(); });
    connect(table, &MemTable::reset, this, [this] { endResetModel(); });
    // The whole row is announced, not one cell, since the signal carries no field number.
    connect(table, &MemTable::rowChanged, this,
        [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    // Zero under a valid parent keeps the model flat. The QPointer turns null once the table is
    // destroyed, which then also reads as no rows.
    return parent.isValid() || !m_table || !m_table->isOpen() ? 0 : m_table->recordCount();
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int MemTableModel::fieldOf(int column) const
{
    // A column whose field the table lacks gives -1, which data and setData take as a cell with
    // nothing to show or write.
    const int field = m_columns.at(column).field;
    return field >= 0 && field < m_table->fieldCount() ? field : -1;
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int field = fieldOf(index.column());
    if (field < 0)
        return {};
    const Column &column = m_columns.at(index.column());
    // Only the display role gets the currency form. A cell without an amount falls through to its
    // plain text below, and an editor starts from the text the table holds.
    if (role == Qt::DisplayRole && column.currency) {
        if (const std::optional<Money> amount = m_table->moneyAt(index.row(), field))
            return QLocale().currencySymbol() + QChar::Nbsp + TextForms::FormatAmount(*amount);
    }
    const QString text = m_table->textAt(index.row(), field);
    return role == Qt::DisplayRole && column.shown ? column.shown(text) : text;
}

bool MemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int field = fieldOf(index.column());
    if (field < 0)
        return false;
    // Holds either the rule's own sentence or the failure that guard reports. No dataChanged is
    // emitted here: it comes from the table's rowChanged.
    std::optional<QString> refusal;
    if (const auto failure = guard([&] {
            // A write rule takes the place of the direct write, so it has to store the value
            // itself.
            if (m_rules.write)
                refusal = m_rules.write(index.row(), field, value.toString());
            else
                m_table->setTextAt(index.row(), field, value.toString());
        }))
        refusal = failure;
    if (refusal)
        Q_EMIT editRefused(*refusal);
    return !refusal;
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool editable = !m_rules.editable || m_rules.editable(index.row(), fieldOf(index.column()));
    return editable ? flags | Qt::ItemIsEditable : flags;
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount())
        return m_columns.at(section).title;
    return {};
}

bool MemTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // One row per call: both the rule and deleteCurrent take a single row.
    if (parent.isValid() || count != 1 || row < 0 || row >= rowCount())
        return false;
    std::optional<QString> refusal;
    if (const auto failure = guard([&] {
            if (m_rules.remove) {
                refusal = m_rules.remove(row);
            } else {
                // deleteCurrent takes no row number, so the row must be made current first.
                m_table->setCurrentRow(row);
                m_table->deleteCurrent();
            }
        }))
        refusal = failure;
    if (refusal)
        Q_EMIT editRefused(*refusal);
    return !refusal;
}
