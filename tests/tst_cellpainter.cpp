#include "ui/CellPainter.h"
#include "ui/DBGrid.h"

#include <QImage>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>

using namespace Qt::StringLiterals;

// A grid's cells copied from the drawings kept of them look as Qt's delegate draws
// them, pixel for pixel, whatever changed since they were kept.
class TestCellPainter : public QObject
{
    Q_OBJECT

private:
    QStandardItemModel model{4, 3};
    QWidget window;
    TDBGrid *grid = nullptr;
    TCellPainter *painter = nullptr;
    QStyledItemDelegate *qtDelegate = nullptr;

    QImage picture()
    {
        QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        grid->render(&image);
        return image;
    }

    // The grid drawn twice through the painter (the second time copied from the
    // first's drawings), then by Qt's delegate, in the same state.
    void compareDrawings()
    {
        grid->setItemDelegate(painter);
        const QImage first = picture();
        const QImage copied = picture();
        grid->setItemDelegate(qtDelegate);
        const QImage byQt = picture();
        grid->setItemDelegate(painter);
        QCOMPARE(first, byQt);
        QCOMPARE(copied, byQt);
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            model.setItem(row, 0, new QStandardItem(u"QUILLBROOK AUTOMACAO LTDA"_s)); // cut with an ellipsis
            model.setItem(row, 1, new QStandardItem(u"%1,00"_s.arg(row * 7)));
            model.setItem(row, 2, new QStandardItem(u"R$ 1.234,5%1"_s.arg(row)));
        }
        grid = new TDBGrid(&window);
        grid->setModel(&model);
        grid->setGeometry(0, 0, 300, 140);
        painter = new TCellPainter(grid);
        qtDelegate = new QStyledItemDelegate(grid);
        window.resize(300, 140);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void cellsLookAsQtDrawsThem() { compareDrawings(); }

    void aChosenCellIsDrawnChosen()
    {
        grid->setCurrentRow(2);
        compareDrawings();
    }

    void aChangedTextIsDrawnAnew()
    {
        compareDrawings();
        model.item(1, 1)->setText(u"99,99"_s);
        model.item(2, 0)->setText(u"A"_s);
        compareDrawings();
    }

    void aDisabledGridIsDrawnGreyed()
    {
        grid->setEnabled(false);
        compareDrawings();
        grid->setEnabled(true);
    }
};

QTEST_MAIN(TestCellPainter)
#include "tst_cellpainter.moc"
