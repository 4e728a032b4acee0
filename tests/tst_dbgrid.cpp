// The grid over any table model: its current row, the row indicator, the removal
// of a row by Ctrl+Delete, a refused value, the columns' widths, the titles' height.
#include "ui/DBGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Three rows of two columns; a cell refuses the text "x", as a model with rules of
// its own refuses a value, and says so.
class RefusingModel : public QStandardItemModel
{
    Q_OBJECT

public:
    RefusingModel()
        : QStandardItemModel(3, 2)
    {
        setHorizontalHeaderLabels({u"Totalizador"_s, u"Valor"_s});
        for (int row = 0; row < rowCount(); ++row)
            setItem(row, 0, new QStandardItem(QString::number(row)));
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (value.toString() == u"x") {
            Q_EMIT refused();
            return false;
        }
        return QStandardItemModel::setData(index, value, role);
    }

Q_SIGNALS:
    void refused();
};

} // namespace

class TestDBGrid : public QObject
{
    Q_OBJECT

private:
    TDBGrid *grid = nullptr;
    RefusingModel *model = nullptr;

    QString rowText(int row) const { return model->index(row, 0).data().toString(); }

private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(u"Fusion"_s); }

    void init()
    {
        grid = new TDBGrid;
        model = new RefusingModel;
        model->setParent(grid);
        grid->setDataSource(model, {0, 90});
        connect(model, &RefusingModel::refused, grid, &TDBGrid::commitRefused);
        grid->resize(300, 200);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid));
    }

    void cleanup()
    {
        delete grid;
        grid = nullptr;
    }

    // A click, a key and setCurrentRow move the current row and are told once each;
    // a move within the row is no change of row.
    void currentRowIsTheViewsAndIsTold()
    {
        QSignalSpy told(grid, &TDBGrid::currentRowChanged);
        grid->setCurrentRow(1);
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(grid->markedRow(), 1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(0, 0)).center());
        QCOMPARE(grid->markedRow(), 0);
        QCOMPARE(told.size(), 3);
        QCOMPARE(told.at(0).at(0).toInt(), 1);
        QCOMPARE(told.at(1).at(0).toInt(), 2);
        QCOMPARE(told.at(2).at(0).toInt(), 0);
        grid->setCurrentRow(0);
        grid->setCurrentRow(7); // no such row: none is current
        QCOMPARE(grid->currentRow(), -1);
        QCOMPARE(grid->markedRow(), -1);
    }

    // Rows the model adds or removes around the current row move it without a word:
    // the model's owner says where the current row goes. The mark goes with it.
    void modelsChangesMoveTheMarkSilently()
    {
        grid->setCurrentRow(1);
        QSignalSpy told(grid, &TDBGrid::currentRowChanged);
        model->insertRow(0, new QStandardItem(u"new"_s));
        QCOMPARE(grid->currentRow(), 2);
        QCOMPARE(grid->markedRow(), 2);
        model->removeRow(2); // the current row itself: Qt makes the one above current
        QCOMPARE(grid->markedRow(), grid->currentRow());
        model->clear();
        QCOMPARE(grid->markedRow(), -1);
        QCOMPARE(told.size(), 0);
    }

    void ctrlDeleteAsksThenRemovesTheCurrentRow_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("confirmed") << true << false << QStringList{u"0"_s, u"2"_s};
        QTest::newRow("declined") << false << false << QStringList{u"0"_s, u"1"_s, u"2"_s};
        QTest::newRow("read-only grid") << true << true << QStringList{u"0"_s, u"1"_s, u"2"_s};
    }
    void ctrlDeleteAsksThenRemovesTheCurrentRow()
    {
        QFETCH(bool, answer);
        QFETCH(bool, readOnly);
        QFETCH(QStringList, left);
        grid->setReadOnly(readOnly);
        QStringList asked;
        grid->setConfirmation([&](const QString &question) {
            asked << question;
            return answer;
        });
        grid->setCurrentRow(1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(asked, readOnly ? QStringList{} : QStringList{TDBGrid::DeleteQuestion.toString()});
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << rowText(row);
        QCOMPARE(rows, left);
    }

    // A value the model refuses stays in its open editor, to be corrected; one it
    // takes closes the editor.
    void refusedValueKeepsTheEditorOpen()
    {
        const QModelIndex cell = model->index(0, 1);
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
        QVERIFY(editor);
        editor->setText(u"x"_s);
        QVERIFY(!grid->commitEdit());
        QVERIFY(grid->isEditing());
        QCOMPARE(editor->text(), u"x"_s);
        editor->setText(u"7"_s);
        QVERIFY(grid->commitEdit());
        QVERIFY(!grid->isEditing());
        QCOMPARE(cell.data().toString(), u"7"_s);
    }

    // The titles are as high as Qt measures them, after the rows were replaced as
    // before, and again after a change of their font or of a title.
    void titleHeightIsMeasuredAgainOnlyForAChange()
    {
        const auto measured = [&] {
            QHeaderView plain(Qt::Horizontal);
            plain.setFont(grid->horizontalHeader()->font());
            plain.setModel(model);
            return plain.sizeHint().height();
        };
        const int first = grid->horizontalHeader()->sizeHint().height();
        QCOMPARE(first, measured());
        model->setRowCount(0);
        model->setRowCount(5);
        QCOMPARE(grid->horizontalHeader()->sizeHint().height(), first);

        QFont large = grid->font();
        large.setPixelSize(3 * QFontInfo(large).pixelSize());
        grid->setFont(large);
        QVERIFY(grid->horizontalHeader()->sizeHint().height() > first);
        QCOMPARE(grid->horizontalHeader()->sizeHint().height(), measured());

        const int oneLine = measured();
        model->setHorizontalHeaderItem(1, new QStandardItem(u"Valor\ndo dia"_s));
        QVERIFY(measured() > oneLine);
        QCOMPARE(grid->horizontalHeader()->sizeHint().height(), measured());
    }

    // A column without a width of its own is as wide as its title; a width given
    // narrower than the title gives way to it.
    void columnWidths()
    {
        const int title = grid->horizontalHeader()->sectionSizeHint(0);
        QCOMPARE(grid->columnWidth(0), title);
        QCOMPARE(grid->columnWidth(1), std::max(90, grid->horizontalHeader()->sectionSizeHint(1)));
        TDBGrid narrow;
        narrow.setDataSource(model, {1, 1});
        QCOMPARE(narrow.columnWidth(0), title);
    }
};

QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
