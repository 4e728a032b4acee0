#pragma once

#include "core/Reduction.h"

#include <QAbstractTableModel>

// The reduction's list of totalizers as the grid shows it: the category, the rate
// ("18,00") and the amount in the locale's currency form, in the list's order. The
// list changes only through this model, which tells the views what changed; its
// cells are edited in place by the rules of the entry boxes, and a refused value is
// told with the sentence that says why. The list's current row, where the next row
// goes, is told whenever it moves, and after every change of the rows.
//
// A row whose category cell is changed to a taxed category it has no rate for
// waits for its rate: its cells show the new category and an empty rate, whose cell
// the model asks to be opened (rateAsked), and the list keeps the row as it was
// until a rate the rule takes is given with it. Dropping the change (the rate's
// editor closed without a value, or any change of the rows) shows the row as it is.
class TotalizerListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Totalizador, Aliquota, Valor, ColumnCount };

    explicit TotalizerListModel(Reduction &reduction, QObject *parent = nullptr);

    int currentRow() const { return m_reduction.totalizers().current(); }

    // The list's commands (Reduction's), told to the views: the add command by the
    // rate rule, a row added as given, a row removed.
    Outcome<Added> addRow(const TotalizerEntry &entry);
    Added insertGiven(const TotalizerRow &row);
    Outcome<Money> deleteRow(int row);
    Outcome<Money> deleteCurrentRow() { return deleteRow(currentRow()); }
    void replaceRows(const QList<TotalizerRow> &rows);
    // The category of a row waiting for its rate is not taken.
    void dropWaitingCategory();
    bool hasWaitingCategory() const { return m_waiting.has_value(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

public Q_SLOTS:
    // The row the operator picked; a row the list does not have changes nothing.
    void setCurrentRow(int row);

Q_SIGNALS:
    void currentRowChanged(int row);
    // A change of the rows summed the gross sales again.
    void grossSalesSummed(Money sum);
    // An edit in place or a removal was refused, with the sentence that says why.
    void editRefused(const QString &message);
    // A row waits for its rate, to be typed into this cell.
    void rateAsked(const QModelIndex &rateCell);

private:
    // A category given to a row that needs a rate with it.
    struct WaitingCategory
    {
        int row;
        QString category;
    };

    Outcome<Money> editCell(int row, Column column, const QString &text);
    bool isWaiting(int row) const { return m_waiting && m_waiting->row == row; }

    Reduction &m_reduction;
    std::optional<WaitingCategory> m_waiting;
};
