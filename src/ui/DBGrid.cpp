#include "ui/DBGrid.h"

#include "ui/CellPainter.h"
#include "ui/CutText.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include <optional>
#include <utility>

namespace {

// Edits a cell with a list of the texts it may take.
class ChoiceDelegate : public TCellPainter
{
public:
    ChoiceDelegate(QStringList choices, QObject *parent)
        : TCellPainter(parent)
        , m_choices(std::move(choices))
    { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QComboBox(parent);
        editor->addItems(m_choices);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList m_choices;
};

} // namespace

// The row titles: the row indicator on the marked row, nothing on the others. The
// mark is the grid's, not the model's: a change of the model's header data has the
// whole grid laid out again and every title measured, on every move of the row.
class TDBGrid::RowIndicator : public QHeaderView
{
public:
    explicit RowIndicator(QWidget *parent)
        : QHeaderView(Qt::Vertical, parent)
    { }

    int markedRow() const { return m_marked; }

    // Repaints the two rows whose mark changes.
    void mark(int row)
    {
        for (const int changed : {std::exchange(m_marked, row), row}) {
            if (changed >= 0 && changed < count())
                viewport()->update(0, sectionViewportPosition(changed), viewport()->width(), sectionSize(changed));
        }
    }

protected:
    // The rows keep the grid's one height and the titles their fixed width, so no
    // title is measured: Qt would measure every row's title (in a bold face of its
    // own) each time the rows change, for a size it does not use.
    QSize sectionSizeFromContents(int) const override { return {width(), defaultSectionSize()}; }

    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->text = logicalIndex == m_marked ? QStringLiteral("\u25B6") : QString();
    }

private:
    int m_marked = -1;
};

// The column titles. Their height is measured once, with the titles in a bold face,
// and kept until the titles, their number, their font or the style change (the grids
// hide no column and show no sort indicator): Qt measures them again each time the
// rows are replaced, for the same height.
class TDBGrid::TitleRow : public QHeaderView
{
public:
    explicit TitleRow(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { m_hint.reset(); });
    }

    QSize sizeHint() const override
    {
        if (!m_hint)
            m_hint = QHeaderView::sizeHint();
        return *m_hint;
    }

    void setModel(QAbstractItemModel *model) override
    {
        m_hint.reset();
        if (QAbstractItemModel *old = this->model())
            disconnect(old, &QAbstractItemModel::headerDataChanged, this, nullptr);
        QHeaderView::setModel(model);
        if (model) {
            connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { m_hint.reset(); });
        }
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_hint.reset();
        return QHeaderView::event(event);
    }

private:
    mutable std::optional<QSize> m_hint;
};

TDBGrid::TDBGrid(QWidget *parent)
    : QTableView(parent)
{
    auto *titles = new TitleRow(this);
    titles->setSectionsClickable(true);
    setHorizontalHeader(titles);
    setItemDelegate(new TCellPainter(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setReadOnly(false);
    setTabKeyNavigation(false);
    // A text too long for its cell keeps to one line, its end cut with an ellipsis
    // (a second line would not show in the row's height).
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    m_rowIndicator = new RowIndicator(this);
    m_rowIndicator->setSectionsClickable(true);
    m_rowIndicator->setHighlightSections(true);
    setVerticalHeader(m_rowIndicator);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(12);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_confirm = [this](const QString &question) {
        return QMessageBox::question(this, window()->windowTitle(), question, QMessageBox::Ok | QMessageBox::Cancel)
            == QMessageBox::Ok;
    };
}

void TDBGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly
            ? QAbstractItemView::NoEditTriggers
            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void TDBGrid::setDataSource(QAbstractItemModel *model, const QList<int> &widths)
{
    // Told before the view and its selection hear of a change, which moves the
    // current row where Qt puts it.
    const auto changing = [this] { m_modelChanging = true; };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, changing);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, changing);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, changing);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, changing);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, changing);
    setModel(model);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TDBGrid::followModel);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TDBGrid::followModel);
    connect(model, &QAbstractItemModel::rowsMoved, this, &TDBGrid::followModel);
    connect(model, &QAbstractItemModel::modelReset, this, &TDBGrid::followModel);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TDBGrid::followModel);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TDBGrid::currentCellChanged);
    setColumnWidths(widths);
    m_rowIndicator->mark(currentRow());
}

void TDBGrid::setColumnWidths(const QList<int> &widths)
{
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnWidth(column, std::max(widths.value(column), horizontalHeader()->sectionSizeHint(column)));
}

int TDBGrid::digitsWide(int digits) const
{
    return digits * fontMetrics().horizontalAdvance(u'0') + 4;
}

// The text and the margins the cells keep on either side of it.
int TDBGrid::textWide(const QString &text) const
{
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return fontMetrics().horizontalAdvance(text) + 2 * margin + 2;
}

void TDBGrid::setColumnChoices(int column, const QStringList &choices)
{
    setItemDelegateForColumn(column, new ChoiceDelegate(choices, this));
}

void TDBGrid::setCurrentRow(int row)
{
    if (!model() || row == currentRow())
        return;
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    const int column = std::max(0, currentIndex().column());
    selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::ClearAndSelect);
}

int TDBGrid::markedRow() const
{
    return m_rowIndicator->markedRow();
}

void TDBGrid::currentCellChanged(const QModelIndex &current, const QModelIndex &previous)
{
    m_rowIndicator->mark(current.row());
    if (!m_modelChanging && current.row() != previous.row())
        Q_EMIT currentRowChanged(current.row());
}

// The model's change is over: the mark goes where the current row went.
void TDBGrid::followModel()
{
    m_modelChanging = false;
    m_rowIndicator->mark(currentRow());
}

void TDBGrid::commitRefused()
{
    if (m_committing)
        m_refused = true;
}

void TDBGrid::editCell(const QModelIndex &cell)
{
    if (m_committing) {
        m_editNext = cell;
        return;
    }
    setCurrentIndex(cell);
    edit(cell);
}

bool TDBGrid::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    QAbstractItemDelegate *delegate = index.isValid() ? itemDelegateForIndex(index) : nullptr;
    if (!delegate || index.data(Qt::ToolTipRole).isValid())
        return QTableView::viewportEvent(event);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect cell = visualRect(index);
    option.rect = cell;
    // The delegate's own measure of the cell's text and margins.
    const bool cut = delegate->sizeHint(option, index).width() > cell.width();
    CutText::answer(help, cut, index.data(Qt::DisplayRole).toString(), viewport(), cell);
    return true;
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier && model() && !m_readOnly
        && state() != QAbstractItemView::EditingState) {
        const int row = currentRow();
        if (row >= 0 && m_confirm(DeleteQuestion.toString()))
            model()->removeRows(row, 1);
        return;
    }
    // Qt moves the focus on Tab without Ctrl only.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && event->modifiers().testFlag(Qt::ControlModifier)) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    QTableView::keyPressEvent(event);
}

// A letter typed into a read-only grid would move its current row to the next row
// that starts with it, which the operator did not ask for.
void TDBGrid::keyboardSearch(const QString &search)
{
    if (!m_readOnly)
        QTableView::keyboardSearch(search);
}

void TDBGrid::commitData(QWidget *editor)
{
    if (m_committing)
        return;
    m_committing = true;
    m_refused = false;
    QTableView::commitData(editor);
    m_committing = false;
}

void TDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_committing)
        return;
    if (m_refused) {
        // The value stays to be corrected, where the operator typed it.
        m_refused = false;
        editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QModelIndex cell = indexAt(editor->geometry().center());
    const QPersistentModelIndex next = std::exchange(m_editNext, {});
    if (next.isValid()) {
        // The value stored asked for another cell to be filled: its editor opens in
        // place of the next one Tab would open.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        editCell(next);
        return;
    }
    // Tab in a cell editor stores the value and leaves the grid, as Tab on the grid
    // does, instead of opening the next cell's editor.
    const bool leave = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
    if (hint == QAbstractItemDelegate::RevertModelCache)
        Q_EMIT editAbandoned(cell);
    if (leave)
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

bool TDBGrid::commitEdit()
{
    QWidget *editor = state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
    if (!editor)
        return true;
    commitData(editor);
    const bool stored = !m_refused;
    closeEditor(editor, QAbstractItemDelegate::NoHint); // keeps a refused value open
    return stored;
}
