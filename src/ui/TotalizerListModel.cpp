/*
 * Presents the reduction's totalizer list to Qt views as an editable table with a category, a rate
 * and a value per row. The rows stay in the reduction: reads fetch them from there, and changes go
 * through its operations, with the model adding the notifications views depend on. The model's own
 * state is one waiting category, a taxed category chosen for a row that still lacks its rate. It
 * is shown in place of the stored one until the rate arrives or another change drops it. Refusals
 * of cell edits travel by signal, those of added rows by return value.
 */
#include "ui/TotalizerListModel.h"

#include "core/TextForms.h"

#include <QLocale>

#include <utility>

using namespace Qt::StringLiterals;
using Totalizers::Cell;

namespace {

constexpr Cell cellOf(TotalizerListModel::Column column)
{
    switch (column) {
    case TotalizerListModel::Totalizador:
        return Cell::Category;
    case TotalizerListModel::Aliquota:
        return Cell::Rate;
    default:
        return Cell::Value;
    }
}

} // namespace

// The reduction is used in place, so it has to outlive the model.
TotalizerListModel::TotalizerListModel(Reduction &reduction, QObject *parent)
    : QAbstractTableModel(parent)
    , m_reduction(reduction)
{ }

Outcome<Added> TotalizerListModel::addRow(const TotalizerEntry &entry)
{
    // The entry becomes a row before anything is touched, so a refused entry leaves the list and a
    // waiting category as they were.
    const Outcome<TotalizerRow> row = Totalizers::rowOf(entry);
    if (!row)
        return row.refusal();
    return insertGiven(*row);
}

void TotalizerListModel::dropWaitingCategory()
{
    // The member is emptied before the signal goes out, because views answer it by calling data(),
    // which must by then give the stored category and rate again.
    if (const std::optional<WaitingCategory> waiting = std::exchange(m_waiting, std::nullopt))
        Q_EMIT dataChanged(index(waiting->row, 0), index(waiting->row, ColumnCount - 1));
}

// Every change of the rows drops a category waiting for its rate: the row it names
// may move.
Added TotalizerListModel::insertGiven(const TotalizerRow &row)
{
    dropWaitingCategory();
    // Qt wants the position before the row exists, so it is asked of the list first and must be
    // the place where the reduction then puts the row.
    const int at = m_reduction.totalizers().insertionRow();
    beginInsertRows({}, at, at);
    const Added added = m_reduction.SetaValorNoCds_Aliq(row);
    endInsertRows();
    Q_EMIT currentRowChanged(currentRow());
    if (added.grossSales)
        Q_EMIT grossSalesSummed(*added.grossSales);
    return added;
}

Outcome<Money> TotalizerListModel::deleteRow(int row)
{
    // A row the list does not have is refused by the list, and nothing changes.
    if (!m_reduction.totalizers().contains(row))
        return m_reduction.deleteListRow(row);
    // Reached only for a row the list has: once beginRemoveRows is called, views count on that row
    // going.
    dropWaitingCategory();
    beginRemoveRows({}, row, row);
    const Outcome<Money> sum = m_reduction.deleteListRow(row);
    endRemoveRows();
    Q_EMIT currentRowChanged(currentRow());
    Q_EMIT grossSalesSummed(*sum);
    return sum;
}

void TotalizerListModel::replaceRows(const QList<TotalizerRow> &rows)
{
    // No dataChanged is needed here, since the reset below makes views read every cell again.
    // Unlike adding or deleting, replacing announces no gross sales.
    m_waiting.reset();
    beginResetModel();
    m_reduction.replaceRows(rows);
    endResetModel();
    Q_EMIT currentRowChanged(currentRow());
}

void TotalizerListModel::setCurrentRow(int row)
{
    // Ignoring the row that is already current also ends the exchange when a view answers
    // currentRowChanged by setting the same row.
    if (row == currentRow() || !m_reduction.totalizers().contains(row))
        return;
    m_reduction.setCurrentRow(row);
    Q_EMIT currentRowChanged(row);
}

int TotalizerListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : m_reduction.totalizers().size();
}

int TotalizerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TotalizerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const TotalizerRow &row = m_reduction.totalizers().at(index.row());
    switch (Column(index.column())) {
    case Totalizador:
        // With row 2 waiting, its new category shows here and its rate shows blank, while the
        // reduction still holds the old category and rate.
        return isWaiting(index.row()) ? m_waiting->category : row.category;
    case Aliquota:
        return isWaiting(index.row()) ? QString() : TextForms::rateText(row.rate);
    case Valor:
        // A row without a value shows blank, not zero.
        if (!row.value)
            return QString();
        // Shown in the locale's currency form; edited in the form the boxes read.
        return role == Qt::DisplayRole ? QLocale().currencySymbol() + QChar::Nbsp + TextForms::FormatAmount(*row.value)
                                       : TextForms::generalNumberText(*row.value);
    case ColumnCount:
        break;
    }
    return {};
}

// A cell's text read as its entry box reads it, then the list's rule for the cell.
Outcome<Money> TotalizerListModel::editCell(int row, Column column, const QString &text)
{
    switch (column) {
    case Totalizador:
        return m_reduction.setRowCategory(row, text);
    case Aliquota: {
        const Outcome<Rate> rate = Totalizers::readRate(text);
        if (!rate)
            return rate.refusal();
        // Category and rate are stored in one call, so the list is not given the taxed category
        // without its rate.
        if (isWaiting(row))
            return m_reduction.setRowCategory(row, m_waiting->category, *rate);
        return m_reduction.setRowRate(row, *rate);
    }
    case Valor: {
        // Two levels: a refusal means unreadable text, while a successful read may still hold no
        // amount, which is passed on as an empty value.
        const Outcome<std::optional<Money>> value = TextForms::readBoxAmount(text);
        if (!value)
            return value.refusal();
        return m_reduction.setRowValue(row, *value);
    }
    case ColumnCount:
        break;
    }
    return Refusal{Totalizers::FixedCellMessage.toString()};
}

bool TotalizerListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    if (index.column() == Totalizador && m_reduction.totalizers().contains(index.row())) {
        // Another category for the row drops one that waited for its rate; a taxed
        // one the row has no rate for waits for its own.
        dropWaitingCategory();
        // Text that is no category does not wait; it goes on to editCell for the list to judge.
        if (Totalizers::isCategory(text) && Totalizers::needsRate(m_reduction.totalizers().at(index.row()), text)) {
            m_waiting = WaitingCategory{index.row(), text};
            Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
            // Sent after m_waiting is set, so that flags() already lets the rate cell be edited
            // when a view opens it.
            Q_EMIT rateAsked(this->index(index.row(), Aliquota));
            return true;
        }
    }
    const Outcome<Money> sum = editCell(index.row(), Column(index.column()), text);
    if (!sum) {
        // A refused rate leaves the category waiting, so the rate can be typed again.
        Q_EMIT editRefused(sum.refusal().message);
        return false;
    }
    // The rate given, the waiting category is the row's.
    if (index.column() == Aliquota && isWaiting(index.row()))
        m_waiting.reset();
    // A new category can take the rate with it.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    Q_EMIT grossSalesSummed(*sum);
    return true;
}

Qt::ItemFlags TotalizerListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The stored category may not allow a rate, so the rate cell of a waiting row is opened
    // separately.
    const bool editable = m_reduction.isCellEditable(index.row(), cellOf(Column(index.column())))
        || (index.column() == Aliquota && isWaiting(index.row()));
    return editable ? flags | Qt::ItemIsEditable : flags;
}

QVariant TotalizerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Totalizador:
        return u"Totalizador"_s;
    case Aliquota:
        return u"Aliquota"_s;
    case Valor:
        return u"Valor"_s;
    default:
        return {};
    }
}

bool TotalizerListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Rows go one at a time: a count of 2 returns false without a signal, while a row the list
    // lacks is reported through editRefused.
    if (parent.isValid() || count != 1)
        return false;
    const Outcome<Money> sum = deleteRow(row);
    if (!sum)
        Q_EMIT editRefused(sum.refusal().message);
    return sum.ok();
}
