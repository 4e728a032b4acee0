#pragma once

#include <QTableView>

#include <functional>

class MemTableModel;

// A grid over an in-memory table: the table's current row is the grid's current
// row both ways, the row indicator marks it, cells are edited in place, and
// Ctrl+Delete deletes the current row once the operator confirms.
class TDBGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr QStringView DeleteQuestion = u"Delete record?";

    explicit TDBGrid(QWidget *parent = nullptr);

    // Shows the model's table; widths are per column, 0 for the default width.
    void setDataSource(MemTableModel *model, const QList<int> &widths);
    MemTableModel *dataSource() const { return m_model; }

    // Asks the operator before a row is deleted; a message box unless replaced.
    void setConfirmation(std::function<bool(const QString &question)> confirm) { m_confirm = std::move(confirm); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int defaultWidth(int column) const;
    void followTable(int row);
    void currentCellChanged(const QModelIndex &current);

    MemTableModel *m_model = nullptr;
    std::function<bool(const QString &)> m_confirm;
};
