#pragma once

#include <QTableView>

#include <functional>

class MemTableModel;

// A grid over an in-memory table: the table's current row is the grid's current
// row both ways, the row indicator marks it, cells are edited in place, and
// Ctrl+Delete deletes the current row once the operator confirms. The arrow keys
// move between its cells; Tab and Shift+Tab (also with Ctrl, and from an open cell
// editor) move on to the window's next or previous control, so the keyboard is
// never held inside the grid. A cell too narrow for its text shows the whole text
// as its tooltip. A read-only grid shows its table and lets the current row be
// moved, and nothing more: no cell opens, no row is deleted, and typing does not
// look for a row.
class TDBGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr QStringView DeleteQuestion = u"Excluir a linha?";

    explicit TDBGrid(QWidget *parent = nullptr);

    // Shows the model's table; widths are per column, 0 for the default width.
    void setDataSource(MemTableModel *model, const QList<int> &widths);
    // A column whose cells are edited by choosing one of these texts from a list.
    void setColumnChoices(int column, const QStringList &choices);
    MemTableModel *dataSource() const { return m_model; }
    void setReadOnly(bool readOnly);

    // Asks the operator before a row is deleted; a message box unless replaced.
    void setConfirmation(std::function<bool(const QString &question)> confirm) { m_confirm = std::move(confirm); }

    // Stores the value of an open cell editor and closes it. False when the table
    // refused the value: its error has been reported, and the editor stays open with
    // the typed text and the focus.
    bool commitEdit();
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // The row the row indicator marks: the table's current row.
    int markedRow() const;

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class RowIndicator;

    int defaultWidth(int column) const;
    void followTable(int row);
    void currentCellChanged(const QModelIndex &current);

    MemTableModel *m_model = nullptr;
    std::function<bool(const QString &)> m_confirm;
    bool m_readOnly = false;
    // A commit in progress: the error box of a refused value takes the focus from
    // the editor, which must neither commit again nor close.
    bool m_committing = false;
    bool m_refused = false;
    RowIndicator *m_rowIndicator = nullptr;
};
