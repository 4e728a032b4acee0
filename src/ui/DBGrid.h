#pragma once

#include <QTableView>

#include <functional>

// A grid over a table model: its current row is the view's current row, which the
// row indicator marks and the grid reports when the operator (or setCurrentRow)
// moves it; cells are edited in place, and Ctrl+Delete removes the current row
// once the operator confirms. The arrow keys move between its cells; Tab and
// Shift+Tab (also with Ctrl, and from an open cell editor) move on to the window's
// next or previous control, so the keyboard is never held inside the grid. A cell
// too narrow for its text shows the whole text as its tooltip. A read-only grid
// shows its model and lets the current row be moved, and nothing more: no cell
// opens, no row is removed, and typing does not look for a row.
class TDBGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr QStringView DeleteQuestion = u"Excluir a linha?";

    explicit TDBGrid(QWidget *parent = nullptr);

    // Shows the model; widths are per column, 0 for the width of the column's title
    // (the model's size hint for it, where it gives one). A column is never narrower
    // than its title.
    void setDataSource(QAbstractItemModel *model, const QList<int> &widths);
    QAbstractItemModel *dataSource() const { return model(); }
    // Sets the columns' widths as setDataSource does.
    void setColumnWidths(const QList<int> &widths);
    // The width of a column that holds this many digits, or this text.
    int digitsWide(int digits) const;
    int textWide(const QString &text) const;
    // A column whose cells are edited by choosing one of these texts from a list.
    void setColumnChoices(int column, const QStringList &choices);
    void setReadOnly(bool readOnly);

    // Asks the operator before a row is removed; a message box unless replaced.
    void setConfirmation(std::function<bool(const QString &question)> confirm) { m_confirm = std::move(confirm); }

    // The view's current row, which the row indicator marks; -1 for none.
    int currentRow() const { return currentIndex().row(); }
    int markedRow() const;

    // Stores the value of an open cell editor and closes it. False when the model
    // refused the value: its error has been reported, and the editor stays open with
    // the typed text and the focus.
    bool commitEdit();
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

public Q_SLOTS:
    // Makes the row current, keeping the current column; a row the model does not
    // have leaves no row current.
    void setCurrentRow(int row);
    // The model refused the value being stored from a cell editor: the editor stays
    // open. The grid's owner connects the model's signal of a refusal to it.
    void commitRefused();
    // Makes the cell current and opens its editor; asked while another editor is
    // storing its value, once that one has closed.
    void editCell(const QModelIndex &cell);

Q_SIGNALS:
    // The current row moved to another row: by the operator, or by setCurrentRow. A
    // row that moves because the model added or removed rows around it is not told:
    // the model's owner knows where the current row goes then.
    void currentRowChanged(int row);
    // A cell editor was closed without storing its value (Escape).
    void editAbandoned(const QModelIndex &cell);

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class RowIndicator;
    class TitleRow;

    void currentCellChanged(const QModelIndex &current, const QModelIndex &previous);
    void followModel();

    std::function<bool(const QString &)> m_confirm;
    bool m_readOnly = false;
    // The model is adding, removing or rearranging rows: the current row that Qt
    // moves meanwhile is not the operator's choice.
    bool m_modelChanging = false;
    // A commit in progress: the error box of a refused value takes the focus from
    // the editor, which must neither commit again nor close.
    bool m_committing = false;
    bool m_refused = false;
    // The cell to open once the editor being closed has gone.
    QPersistentModelIndex m_editNext;
    RowIndicator *m_rowIndicator = nullptr;
};
