#include "import/ConsecutiveReductions.h"
#include "support/Documents.h"
#include "support/ImportFixture.h"
#include "support/Locale.h"
#include "support/StagedRows.h"
#include "support/TestData.h"
#include "support/WindowFixture.h"
#include "ui/StagedReductionsModel.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestImportWindow : public QObject, WindowFixture
{
    Q_OBJECT

private:
    QString chosen; // the file the dialog answers with; empty: cancelled
    int dialogs = 0;

    void import(const QString &name)
    {
        chosen = name.isEmpty() ? QString() : fiscalMemoryFile(name);
        form->PNGButton5Click();
    }

    QPoint cellCentre(int row, int column) const
    {
        return form->DBGrid2->visualRect(form->DBGrid2->model()->index(row, column)).center();
    }

    QString crz() const { return form->ed_Crz->text(); }

    // Clicks the staged reduction named by the end of its serial number and its CRZ.
    bool clickReduction(const QString &serialAndCrz)
    {
        const QStringList parts = serialAndCrz.split(u' ');
        for (int row = 0; row < form->cds_import_E12.reductionCount(); ++row) {
            const ReductionId id = form->cds_import_E12.reduction(row).id;
            if (id.serial.endsWith(parts.value(0)) && id.crz == parts.value(1).toLongLong()) {
                form->DBGrid2->scrollTo(form->DBGrid2->model()->index(row, 0));
                QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(row, 0));
                return crz() == ConsecutiveReductions::crzText(id.crz);
            }
        }
        return false;
    }
    QString crzOfRow(int row) const
    {
        return form->DBGrid2->model()->index(row, StagedReductionsModel::Crz).data().toString();
    }
    int stagedCount() const { return int(form->cds_import_E12.reductionCount()); }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }

    void init()
    {
        start();
        dialogs = 0;
        form->setFileChooser([this] {
            ++dialogs;
            return chosen;
        });
    }

    void cleanup() { stop(); }

    // A file named to the program is imported without the dialog, as the button
    // would import it; one that cannot be read leaves the window as it starts.
    void fileNamedToTheProgram_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("reductions");
        QTest::addColumn<int>("errorCount");
        QTest::newRow("read") << fiscalMemoryFile(u"two-reductions.txt"_s) << QSize(931, 742) << 2 << 0;
        QTest::newRow("cannot be read") << u"/nenhum/arquivo.txt"_s << QSize(931, 337) << 0 << 1;
    }
    void fileNamedToTheProgram()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(int, reductions);
        QFETCH(int, errorCount);
        form->importFile(file);
        QCOMPARE(dialogs, 0);
        QCOMPARE(errors.size(), errorCount);
        QCOMPARE(form->size(), size);
        QCOMPARE(form->GroupBox1->isVisible(), reductions > 0);
        QCOMPARE(stagedCount(), reductions);
    }

    // One local file dropped anywhere on the window, over a box too, is imported as a
    // file named to the program; text, several files or a remote address are not
    // taken, and text dropped on a box goes into the box.
    void droppedFileIsImported_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("imports");
        const QUrl file = QUrl::fromLocalFile(fiscalMemoryFile(u"two-reductions.txt"_s));
        QTest::newRow("on the window") << u"Form1"_s << QList<QUrl>{file} << QString() << true;
        QTest::newRow("on a box") << u"ed_Cro"_s << QList<QUrl>{file} << file.toLocalFile() << true;
        QTest::newRow("on the grid") << u"DBGrid1"_s << QList<QUrl>{file} << QString() << true;
        QTest::newRow("two files") << u"Form1"_s << QList<QUrl>{file, file} << QString() << false;
        QTest::newRow("a remote address")
            << u"Form1"_s << QList<QUrl>{QUrl(u"https://example.com/mf.txt"_s)} << QString() << false;
        QTest::newRow("text on a box") << u"ed_Cro"_s << QList<QUrl>{} << u"123"_s << false;
    }
    void droppedFileIsImported()
    {
        QFETCH(QString, target);
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(bool, imports);
        QWidget *on = target == u"Form1" ? static_cast<QWidget *>(form) : form->findChild<QWidget *>(target);
        if (auto *grid = qobject_cast<QAbstractScrollArea *>(on))
            on = grid->viewport();
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        const QPoint at = on == form ? QPoint(800, 280) : on->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        QCOMPARE(enter.isAccepted(), imports || on == form->ed_Cro);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &drop);
        if (imports)
            QTRY_COMPARE(stagedCount(), 2);
        else
            QTest::qWait(20);
        QCOMPARE(form->GroupBox1->isVisible(), imports);
        QCOMPARE(dialogs, 0);
        QVERIFY(errors.isEmpty());
        QCOMPARE(form->ed_Cro->text(), imports ? QString() : text);
    }

    void importShowsTheReductions()
    {
        QVERIFY(!form->PNGButton5->isVisible());
        import(u"two-reductions.txt"_s);
        QVERIFY(errors.isEmpty());
        QCOMPARE(dialogs, 1);
        QCOMPARE(form->size(), QSize(931, 742));
        QVERIFY(form->GroupBox1->isVisible());
        QVERIFY(form->DBGrid2->isVisible());
        QVERIFY(!form->PNGButton5->isVisible());
        QCOMPARE(form->Panel3->geometry(), QRect(0, 701, 931, 41));
        // The commands at the window's right edge stay in view.
        for (QWidget *button : {static_cast<QWidget *>(form->PNGButton1), static_cast<QWidget *>(form->PNGButton3),
                 static_cast<QWidget *>(form->PNGButton4)})
            QVERIFY(form->rect().contains(QRect(button->mapTo(form, QPoint()), button->size())));

        // Every column of the model is shown: none is hidden from the grid, or from
        // what reads it aloud. The values an operator chooses by come first.
        QAbstractItemModel *model = form->DBGrid2->model();
        QCOMPARE(model->rowCount(), 2);
        QStringList titles;
        for (int column = 0; column < model->columnCount(); ++column) {
            QVERIFY(!form->DBGrid2->isColumnHidden(column));
            titles << model->headerData(column, Qt::Horizontal).toString();
        }
        QCOMPARE(titles,
            (QStringList{u"Data"_s, u"Crz"_s, u"Coo Inicial"_s, u"Coo Final"_s, u"Venda Bruta"_s, u"Cro"_s,
                u"Cód Usuário"_s, u"Nº Fabricação"_s, u"Modelo"_s, u"Marca"_s}));
        // It reads like the rest of the window: the gross sales as the amount boxes
        // show them, the date as the date pickers do, the COOs those a choice takes.
        using C = StagedReductionsModel;
        QCOMPARE(model->index(0, C::Data).data().toString(), u"27/07/2018"_s);
        QCOMPARE(model->index(0, C::VendaBruta).data().toString(), u"1.234.691,35"_s);
        QCOMPARE(
            model->index(0, C::VendaBruta).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model->index(0, C::CooInicial).data().toString(), u"004522"_s);
        QCOMPARE(model->index(0, C::CooFinal).data().toString(), u"004600"_s);
        QCOMPARE(model->index(0, C::Crz).data().toString(), u"000124"_s);

        // The grid joins the keyboard order after the totalizer list.
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->DBGrid2));
    }

    // The list of reductions reads at the window's width without sideways
    // scrolling: the columns an operator chooses by and the serial number hold
    // their longest values whole, and the model and brand share the rest, a text
    // cut there ending with "…" and shown whole as its tooltip.
    void reductionsReadWithoutScrolling_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("two reductions") << u"two-reductions.txt"_s;
        QTest::newRow("more reductions than the grid shows, of several printers") << u"consecutive-reductions.txt"_s;
    }
    void reductionsReadWithoutScrolling()
    {
        QFETCH(QString, file);
        import(file);
        TDBGrid *grid = form->DBGrid2;
        QTRY_VERIFY(grid->horizontalHeader()->length() <= grid->viewport()->width());
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        QStyleOptionViewItem option;
        option.initFrom(grid->viewport());
        option.font = grid->font();
        int cut = 0;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            for (int column = 0; column < StagedReductionsModel::ColumnCount; ++column) {
                const QModelIndex cell = grid->model()->index(row, column);
                const bool whole = grid->itemDelegate()->sizeHint(option, cell).width() <= grid->columnWidth(column);
                if (column < StagedReductionsModel::Modelo) {
                    QVERIFY2(whole, qPrintable(cell.data().toString()));
                } else if (!whole) {
                    ++cut;
                    grid->scrollTo(cell);
                    QCOMPARE(tooltipAt(grid->viewport(), grid->visualRect(cell).center()), cell.data().toString());
                }
            }
        }
        QVERIFY(cut > 0); // the fixtures' model, "ECF-IF QB4000 VERS 2…", is longer than its column
    }

    // The COO columns show the range that choosing the row puts into the boxes,
    // whether the file gives it (its E10 line) or the reductions around it do.
    void cooColumnsShowWhatAChoiceTakes()
    {
        import(u"consecutive-reductions.txt"_s);
        QAbstractItemModel *model = form->DBGrid2->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            form->DBGrid2->scrollTo(model->index(row, 0));
            QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(row, 0));
            QCOMPARE(crz(), crzOfRow(row));
            QCOMPARE(
                model->index(row, StagedReductionsModel::CooInicial).data().toString(), form->ed_cooInicial->text());
            QCOMPARE(model->index(row, StagedReductionsModel::CooFinal).data().toString(), form->ed_CooFinal->text());
        }
        QVERIFY(questions.isEmpty());
    }

    // Cancelling the progress dialog leaves the staged file, its brand and the window
    // as they were; the dialog goes with the command.
    // On a shop's screen the window opens at 350,100 and the import moves it up to
    // keep its bottom bar in view; on a laptop's at scale factor 1.25 (1093 x 614 in
    // Qt's pixels) it opens moved into the screen, and the import gives it the
    // screen's height, the grid of reductions shortened.
    void windowStaysOnItsScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QPoint>("openedAt");
        QTest::addColumn<QRect>("enlarged");
        QTest::newRow("1366 x 768") << 0 << QPoint(350, 100) << QRect(350, 26, 931, 742);
        QTest::newRow("1366 x 768 at 1.25") << 1 << QPoint(1366 + 162, 100) << QRect(1366 + 162, 0, 931, 614);
    }
    void windowStaysOnItsScreen()
    {
        QFETCH(int, screen);
        QFETCH(QPoint, openedAt);
        QFETCH(QRect, enlarged);
        QScreen *on = QGuiApplication::screens().value(screen);
        QVERIFY(on);
        form->hide();
        form->setScreen(on);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->pos(), openedAt);

        import(u"two-reductions.txt"_s);
        QCOMPARE(form->frameGeometry(), enlarged);
        QVERIFY(on->availableGeometry().contains(form->frameGeometry()));
        QCOMPARE(form->Panel3->geometry(), QRect(0, enlarged.height() - 41, 931, 41));
        QCOMPARE(form->GroupBox1->geometry().bottom() + 1, form->Panel3->y() - 8);
        QCOMPARE(form->DBGrid2->geometry().bottom() + 1, form->GroupBox1->height() - 7);
        QVERIFY(form->DBGrid2->viewport()->height() > 3 * form->DBGrid2->rowHeight(0));
        QCOMPARE(stagedCount(), 2);
    }

    void cancelledReadingChangesNothing()
    {
        QString label;
        QString button;
        int minimumDuration = 0;
        Qt::WindowModality modality = Qt::NonModal;
        const auto cancelSoon = [&] {
            QTimer::singleShot(0, form, [&] {
                auto *dialog = form->findChild<QProgressDialog *>();
                QVERIFY(dialog);
                label = dialog->labelText();
                button = dialog->findChild<QPushButton *>()->text();
                minimumDuration = dialog->minimumDuration();
                modality = dialog->windowModality();
                dialog->cancel();
            });
        };

        cancelSoon();
        import(u"two-reductions.txt"_s);
        QCOMPARE(label, u"Lendo o arquivo…"_s);
        QCOMPARE(button, u"Cancelar"_s);
        QCOMPARE(minimumDuration, 500);
        QCOMPARE(modality, Qt::WindowModal);
        QVERIFY(errors.isEmpty());
        QCOMPARE(form->size(), QSize(931, 337));
        QVERIFY(form->GroupBox1->isHidden());
        QCOMPARE(stagedCount(), 0);
        QCOMPARE(int(form->cds_import_E12.totalizers().size()), 0);
        QVERIFY(!form->cds_import_E12.brand());
        QVERIFY(!form->findChild<QProgressDialog *>());

        import(u"two-downloads-joined.txt"_s);
        const QStringList reductions = stagedReductions(form->cds_import_E12);
        const QStringList totalizers = stagedTotalizers(form->cds_import_E12);
        cancelSoon();
        import(u"reduction-read-again.txt"_s);
        QCOMPARE(stagedReductions(form->cds_import_E12), reductions);
        QCOMPARE(stagedTotalizers(form->cds_import_E12), totalizers);
        QCOMPARE(form->DBGrid2->model()->rowCount(), 2);
        QVERIFY(!form->findChild<QProgressDialog *>());
    }

    // A file of many blocks: between them the window takes its paint events.
    void windowRepaintsWhileReading()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"detalhe.txt"_s);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray detail = "E14"_ba + QByteArray(200, '0') + "\r\n"_ba;
            for (int i = 0; i < 10'000; ++i)
                file.write(detail);
            file.write(readBytes(fiscalMemoryFile(u"two-reductions.txt"_s)));
        }
        PaintCounter counter;
        form->installEventFilter(&counter);
        QTimer::singleShot(0, form, [this] { form->update(); });
        chosen = path;
        form->PNGButton5Click();
        form->removeEventFilter(&counter);
        QVERIFY(counter.paints > 0);
        QCOMPARE(stagedCount(), 2);
    }

    void cancelledDialogChangesNothing()
    {
        import(u"two-reductions.txt"_s);
        form->DBGrid2->setCurrentRow(1);
        QCOMPARE(crz(), u"000123"_s);
        import(QString());
        QCOMPARE(dialogs, 2);
        QCOMPARE(stagedCount(), 2);
        // The marker stays on the reduction the boxes hold.
        QCOMPARE(form->DBGrid2->currentRow(), 1);
        QCOMPARE(crz(), u"000123"_s);

        delete form;
        form = new TForm1;
        form->setFileChooser([] { return QString(); });
        form->PNGButton5Click();
        QCOMPARE(form->size(), QSize(931, 337));
        QVERIFY(form->GroupBox1->isHidden());
    }

    // The window's own file dialog is made once the window is painted, before the
    // operator asks for it, and each import opens that one; cancelling it changes
    // nothing.
    void fileDialogIsMadeWhileTheWindowIsIdle()
    {
        delete form;
        form = new TForm1;
        form->prepareWhenIdle();
        QCOMPARE(form->findChildren<QFileDialog *>().size(), 0);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTRY_COMPARE(form->findChildren<QFileDialog *>().size(), 1);
        QFileDialog *made = form->findChild<QFileDialog *>();

        for (int i = 0; i < 2; ++i) {
            QFileDialog *shown = nullptr;
            QTimer::singleShot(0, form, [&shown] {
                shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (shown)
                    shown->reject();
            });
            form->PNGButton5Click();
            QCOMPARE(shown, made);
        }
        QCOMPARE(form->findChildren<QFileDialog *>().size(), 1);
        QVERIFY(form->GroupBox1->isHidden());
    }

    void fileOfOneLineStillShowsTheGrid()
    {
        import(u"one-line.txt"_s);
        QCOMPARE(form->size(), QSize(931, 742));
        QVERIFY(form->GroupBox1->isVisible());
        QCOMPARE(stagedCount(), 1); // its only line is read too
    }

    void failedImportShowsItsErrorAndChangesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("part");
        QTest::newRow("missing file") << u"missing.txt"_s << u"missing.txt"_s;
        QTest::newRow("value with a letter") << u"value-with-letter.txt"_s << u"Linha"_s;
        QTest::newRow("dated before any fiscal printer")
            << u"date-before-1990.txt"_s
            << u"Linha 4 do arquivo: data 31/12/1989 da redução não está entre 01/01/1990 e 31/12/2099."_s;
    }
    void failedImportShowsItsErrorAndChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, part);
        import(file);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(part), qPrintable(errors.first()));
        QCOMPARE(form->size(), QSize(931, 337));
        QVERIFY(form->GroupBox1->isHidden());
        QCOMPARE(stagedCount(), 0);
        QCOMPARE(int(form->cds_import_E12.totalizers().size()), 0);
    }

    void clickOnACellTakesItsReduction()
    {
        import(u"two-reductions.txt"_s);
        form->ed_nECF->setText(u"typed"_s);
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
        QCOMPARE(crz(), u"000123"_s);
        QCOMPARE(form->DateTimePicker1->date(), QDate(2018, 7, 26));
        QCOMPARE(form->DateTimePicker2->date(), QDate(2018, 7, 26));
        QCOMPARE(form->Cds_Aliq->rowCount(), 16);
        QCOMPARE(form->ed_nECF->text(), QString());
        // The gross sales leave the non-fiscal 50 and the surcharges 1,10 out, as the
        // export's check does.
        QCOMPARE(form->ed_VendaBruta->text(), u"202,74"_s);
        QCOMPARE(form->TotalGeral(), u"202,74"_s);

        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(0, 3));
        QCOMPARE(crz(), u"000124"_s);
        QCOMPARE(form->DateTimePicker1->date(), QDate(2018, 7, 27));
        QCOMPARE(form->Cds_Aliq->rowCount(), 3);
        QCOMPARE(form->DBGrid1->model()->index(0, 0).data().toString(), u"Tributado ICMS"_s);
    }

    // The texts the choice fills are changes like typed ones: their highlights go,
    // the brand and model boxes' too; what the choice leaves empty stays marked.
    void choiceClearsTheHighlights()
    {
        QColor highlight(255, 221, 221);
        auto background = [](QWidget *w) { return w->palette().color(QPalette::Base); };
        import(u"two-reductions.txt"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        for (QWidget *w : {static_cast<QWidget *>(form->Cb_Marca), static_cast<QWidget *>(form->Cb_Modelo),
                 static_cast<QWidget *>(form->ed_Crz), static_cast<QWidget *>(form->ed_nECF)})
            QCOMPARE(background(w), highlight);
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
        for (QWidget *w : {static_cast<QWidget *>(form->Cb_Marca), static_cast<QWidget *>(form->Cb_Modelo),
                 static_cast<QWidget *>(form->ed_Crz)})
            QCOMPARE(background(w), QColor(Qt::white));
        QCOMPARE(background(form->ed_nECF), highlight);
    }

    void clickOnATitleTakesNothing()
    {
        import(u"two-reductions.txt"_s);
        const int x = form->DBGrid2->horizontalHeader()->sectionViewportPosition(0) + 10;
        QTest::mouseClick(form->DBGrid2->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QCOMPARE(crz(), QString());
        QCOMPARE(form->Cds_Aliq->rowCount(), 0);
    }

    // Only a choice takes a reduction over what the operator corrected: a key that
    // moves the current row, or Enter, once the operator has answered Sim to the
    // question. The focus coming into the list with Tab or Shift+Tab (also from a
    // cell editor of the totalizer list, whose value Tab stores), any other key,
    // and leaving the list take nothing and ask nothing; nothing in the list opens
    // or goes.
    void onlyAChoiceTakesAReduction_data()
    {
        QTest::addColumn<QString>("focus"); // where the key goes: a control, or the list's open cell
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("taken"); // the CRZ taken; none: the correction stays
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Down") << u"DBGrid2"_s << int(Qt::Key_Down) << 0 << u"000123"_s;
        QTest::newRow("Page Down") << u"DBGrid2"_s << int(Qt::Key_PageDown) << 0 << u"000123"_s;
        QTest::newRow("Ctrl+End") << u"DBGrid2"_s << int(Qt::Key_End) << ctrl << u"000123"_s;
        QTest::newRow("Enter") << u"DBGrid2"_s << int(Qt::Key_Return) << 0 << u"000124"_s;
        QTest::newRow("Up on the first row") << u"DBGrid2"_s << int(Qt::Key_Up) << 0 << QString();
        QTest::newRow("Right") << u"DBGrid2"_s << int(Qt::Key_Right) << 0 << QString();
        QTest::newRow("a digit") << u"DBGrid2"_s << int(Qt::Key_1) << 0 << QString();
        QTest::newRow("a letter") << u"DBGrid2"_s << int(Qt::Key_Q) << 0 << QString();
        QTest::newRow("F2") << u"DBGrid2"_s << int(Qt::Key_F2) << 0 << QString();
        QTest::newRow("Ctrl+Delete") << u"DBGrid2"_s << int(Qt::Key_Delete) << ctrl << QString();
        QTest::newRow("Tab out of the list") << u"DBGrid2"_s << int(Qt::Key_Tab) << 0 << QString();
        QTest::newRow("Tab into the list") << u"DBGrid1"_s << int(Qt::Key_Tab) << 0 << QString();
        QTest::newRow("Tab from a cell editor") << u"editor"_s << int(Qt::Key_Tab) << 0 << QString();
        QTest::newRow("Shift+Tab from the brand box")
            << u"Cb_Marca"_s << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << QString();
    }
    void onlyAChoiceTakesAReduction()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, taken);
        int asked = 0;
        form->DBGrid2->setConfirmation([&asked](const QString &) { return ++asked > 0; });
        import(u"two-reductions.txt"_s);
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
        QCOMPARE(crz(), u"000124"_s);
        form->ed_nECF->setText(u"001"_s);

        // 1.234.567,89 corrected to 999,00 in the list, in its cell.
        const QModelIndex value = form->DBGrid1->model()->index(0, 2);
        form->DBGrid1->setFocus();
        form->DBGrid1->setCurrentIndex(value);
        form->DBGrid1->edit(value);
        auto *editor = qobject_cast<QLineEdit *>(form->DBGrid1->indexWidget(value));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, u"999,00"_s);
        if (focus != u"editor") {
            QTest::keyClick(form->windowHandle(), Qt::Key_Return);
            form->findChild<QWidget *>(focus)->setFocus();
        }

        QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(questions.size(), taken.isEmpty() ? 0 : 1);
        if (taken.isEmpty()) {
            QCOMPARE(crz(), u"000124"_s);
            QCOMPARE(form->reduction().rows().at(0).value, 99900_cents);
            QCOMPARE(form->ed_nECF->text(), u"001"_s);
        } else {
            QCOMPARE(crz(), taken);
            QVERIFY(form->reduction().rows().at(0).value != 99900_cents);
        }
        if (key == Qt::Key_Tab && focus != u"DBGrid2")
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->DBGrid2));
        if (key == Qt::Key_Backtab)
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->DBGrid2));
        QVERIFY(!form->DBGrid1->isEditing());
        QVERIFY(!form->DBGrid2->isEditing());
        QCOMPARE(asked, 0);
        QCOMPARE(stagedCount(), 2);
        QVERIFY(errors.isEmpty());
    }

    // A choice that would drop what the operator changed in the reduction the boxes
    // hold asks first, however the row was moved; Sim takes the reduction of the row
    // that became current, Não keeps the reduction and puts the marker back on it.
    void choiceAsksBeforeDroppingACorrection_data()
    {
        QTest::addColumn<int>("from"); // the row chosen first, then corrected
        QTest::addColumn<QString>("move"); // a key, or "click"
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("sim");
        QTest::addColumn<int>("to"); // the row then current, whose reduction is taken on Sim
        const int ctrl = Qt::ControlModifier;
        for (const bool sim : {true, false}) {
            const char *reply = sim ? "Sim" : "Não";
            QTest::addRow("click, %s", reply) << 0 << u"click"_s << 0 << sim << 1;
            QTest::addRow("Down, %s", reply) << 0 << u"Down"_s << 0 << sim << 1;
            QTest::addRow("Up, %s", reply) << 1 << u"Up"_s << 0 << sim << 0;
            QTest::addRow("Page Down, %s", reply) << 0 << u"PgDown"_s << 0 << sim << 1;
            QTest::addRow("Ctrl+End, %s", reply) << 0 << u"End"_s << ctrl << sim << 1;
            QTest::addRow("Ctrl+Home, %s", reply) << 1 << u"Home"_s << ctrl << sim << 0;
            QTest::addRow("Enter, the same again, %s", reply) << 0 << u"Return"_s << 0 << sim << 0;
        }
    }
    void choiceAsksBeforeDroppingACorrection()
    {
        QFETCH(int, from);
        QFETCH(QString, move);
        QFETCH(int, modifiers);
        QFETCH(bool, sim);
        QFETCH(int, to);
        import(u"two-reductions.txt"_s);
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(from, 0));
        const QString heldCrz = crzOfRow(from);
        QCOMPARE(crz(), heldCrz);
        form->ed_Cro->setText(u"9"_s);
        answerSim = sim;

        form->DBGrid2->setFocus();
        if (move == u"click")
            QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(to, 2));
        else
            QTest::keyClick(form->windowHandle(), QKeySequence(move)[0].key(), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(questions.size(), 1);
        QCOMPARE(questions.constFirst(),
            heldCrz == u"000124"_s ? u"Descartar as alterações da redução de CRZ 000124 (27/07/2018)?"_s
                                   : u"Descartar as alterações da redução de CRZ 000123 (26/07/2018)?"_s);
        const int kept = sim ? to : from;
        QCOMPARE(crz(), crzOfRow(kept));
        QCOMPARE(form->ed_Cro->text(), sim ? u"000003"_s : u"9"_s);
        QCOMPARE(form->DBGrid2->currentRow(), kept);
        QCOMPARE(form->DBGrid2->markedRow(), kept);
        QVERIFY(errors.isEmpty());

        // Once answered, what the boxes hold is what the next choice compares with.
        QTest::qWait(20);
        QCOMPARE(questions.size(), 1);
    }

    // What counts as a change that a choice asks about: any value of a box the
    // choice fills, also the dates, and any row of the list, as long as it differs
    // from what the window held when it took the reduction or wrote its file.
    // The grand total and the ECF number, which a choice carries over, do not count,
    // nor a reformat that leaves the amount as it was.
    void whatAChoiceAsksAbout_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asks");
        QTest::newRow("nothing changed") << u"nothing"_s << false;
        QTest::newRow("a box") << u"ed_Cro"_s << true;
        QTest::newRow("the time") << u"medt_HoraEmissao"_s << true;
        QTest::newRow("the date") << u"DateTimePicker1"_s << true;
        QTest::newRow("the brand") << u"Cb_Marca"_s << true;
        QTest::newRow("a box changed and changed back") << u"back"_s << false;
        QTest::newRow("a cell of the list") << u"cell"_s << true;
        QTest::newRow("a row added") << u"add"_s << true;
        QTest::newRow("a row deleted") << u"delete"_s << true;
        QTest::newRow("the gross sales unlocked and reformatted") << u"reformat"_s << false;
        QTest::newRow("the gross sales typed") << u"ed_VendaBruta"_s << true;
        QTest::newRow("the grand total") << u"ed_gtFinal"_s << false;
        QTest::newRow("the ECF number") << u"ed_nECF"_s << false;
        QTest::newRow("a box, then the file written") << u"written"_s << false;
    }
    void whatAChoiceAsksAbout()
    {
        QFETCH(QString, change);
        QFETCH(bool, asks);
        import(u"two-reductions.txt"_s);
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
        if (change == u"ed_Cro" || change == u"back" || change == u"written") {
            form->ed_Cro->setText(u"9"_s);
            if (change == u"back")
                form->ed_Cro->setText(u"000003"_s);
        } else if (change == u"medt_HoraEmissao") {
            form->medt_HoraEmissao->setText(u"181512"_s);
        } else if (change == u"DateTimePicker1") {
            form->DateTimePicker1->setDate(QDate(2018, 7, 28));
        } else if (change == u"Cb_Marca") {
            choose(form->Cb_Marca, u"Daruma"_s);
        } else if (change == u"cell") {
            QVERIFY(form->DBGrid1->model()->setData(form->DBGrid1->model()->index(0, 2), u"1"_s));
        } else if (change == u"add") {
            addRow(u"Isento ICMS"_s, {}, u"1"_s);
        } else if (change == u"delete") {
            QTest::mouseClick(form->PNGButton3, Qt::LeftButton);
        } else if (change == u"reformat" || change == u"ed_VendaBruta") {
            QTest::mouseClick(form->PNGButton6, Qt::LeftButton);
            typeInto(form->ed_VendaBruta, change == u"reformat" ? QString() : u"5"_s);
            leave();
        } else if (change != u"nothing") {
            child<QLineEdit>(change)->setText(u"12"_s);
        }
        if (change == u"written") {
            form->ed_gtFinal->setText(u"1.234.567,89"_s);
            form->ed_nECF->setText(u"001"_s);
            QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
            QVERIFY(form->Label21->text().startsWith(u"Arquivo gravado em"_s));
        }
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
        QTRY_COMPARE(crz(), u"000123"_s);
        QCOMPARE(questions.size(), asks ? 1 : 0);
    }

    // A reduction typed by hand, before any was chosen, is not dropped silently
    // either.
    void firstChoiceAsksAboutATypedReduction()
    {
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        import(u"two-reductions.txt"_s);
        answerSim = false;
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
        QTRY_COMPARE(questions, QStringList{u"Descartar as alterações da redução digitada?"_s});
        QCOMPARE(crz(), u"0123"_s);
        QCOMPARE(form->DBGrid2->currentRow(), 0);
        QCOMPARE(listed(), QStringList{u"Isento ICMS"_s});
    }

    // What the status line said of an earlier command no longer holds after the next
    // choice, add or export, also where that one ends in an error box.
    void statusLineGoesWithTheNextCommand_data()
    {
        QTest::addColumn<bool>("written"); // the sentence before: a file written; else a refusal
        QTest::addColumn<QString>("then");
        for (const bool written : {true, false}) {
            const char *before = written ? "written" : "refused";
            QTest::addRow("%s, then a choice", before) << written << u"choice"_s;
            QTest::addRow("%s, then an add of no amount", before) << written << u"add"_s;
            QTest::addRow("%s, then an export of no amount", before) << written << u"export"_s;
        }
    }
    void statusLineGoesWithTheNextCommand()
    {
        QFETCH(bool, written);
        QFETCH(QString, then);
        import(u"two-reductions.txt"_s);
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
        form->ed_gtFinal->setText(u"2.000.000,00"_s);
        form->ed_nECF->setText(written ? u"001"_s : QString());
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text().startsWith(u"Arquivo gravado em"_s), written);
        QVERIFY(!form->Label21->text().isEmpty());
        form->ed_nECF->setText(u"001"_s); // the fault mended

        if (then == u"choice") {
            QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
            QCOMPARE(crz(), u"000123"_s);
        } else {
            child<QLineEdit>(then == u"add" ? u"ed_valor"_s : u"ed_gtFinal"_s)->setText(u"abc"_s);
            QTest::mouseClick(then == u"add" ? form->PNGButton2 : form->PNGButton4, Qt::LeftButton);
            QCOMPARE(errors, QStringList{u"'abc' não é um valor numérico válido."_s});
        }
        QCOMPARE(form->Label21->text(), QString());
        QVERIFY(questions.isEmpty());
    }

    // The grand total belongs to one day. Where the operator gave the chosen
    // reduction's, choosing another of the same printer and user derives that one's
    // by the days between them, as the command line's runs do; where it cannot be
    // derived, the box is left empty for the operator to fill. The ECF number stays
    // while the reductions chosen are of the same printer.
    void grandTotalFollowsTheChosenDay_data()
    {
        QTest::addColumn<QString>("first"); // serial number's end and CRZ; empty: nothing chosen
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("grandTotal");
        QTest::addColumn<QString>("ecf");
        QTest::addColumn<QString>("why"); // on the status line, where the box is left empty
        QTest::newRow("on to the next day")
            << u"275968 000123"_s << u"10.000,00"_s << u"275968 000124"_s << u"11.234,56"_s << u"001"_s << QString();
        // Each day by the gross sales its document carries: CRZ 123's totalizers
        // hold 450,00 of the 500,00 its printer recorded.
        QTest::newRow("on over several days")
            << u"275968 000120"_s << u"1000"_s << u"275968 000125"_s << u"2.766,05"_s << u"001"_s << QString();
        QTest::newRow("back over several days")
            << u"275968 000125"_s << u"10.000,00"_s << u"275968 000122"_s << u"8.314,45"_s << u"001"_s << QString();
        QTest::newRow("the same day again")
            << u"275968 000124"_s << u"10.000,00"_s << u"275968 000124"_s << u"10.000,00"_s << u"001"_s << QString();
        const QString empty = u"O Gt Final ficou em branco. "_s;
        QTest::newRow("back below zero") << u"275968 000125"_s << u"0,50"_s << u"275968 000124"_s << QString()
                                         << u"001"_s
                                         << empty
                + u"O Gt Final informado é menor que a venda bruta das reduções seguintes: o da redução de CRZ 124 "
                  u"ficaria em -0,49."_s;
        QTest::newRow("on past 15 digits")
            << u"275968 000123"_s << u"9.999.999.999.999,00"_s << u"275968 000124"_s << QString() << u"001"_s
            << empty
                + u"O Gt Final da redução de CRZ 124 ficaria em 10.000.000.001.233,56, mais que os 15 dígitos de um "
                  u"valor."_s;
        QTest::newRow("across a missing CRZ")
            << u"400001 000041"_s << u"100,00"_s << u"400001 000043"_s << QString() << u"001"_s
            << empty
                + u"O arquivo não tem a redução de CRZ 42 do ECF QB0911BR000000400001: o Gt Final de cada redução "
                  u"vem da seguinte, e por isso as reduções precisam ser seguidas."_s;
        QTest::newRow("another user") << u"400002 000010"_s << u"100,00"_s << u"400002 000011"_s << QString()
                                      << u"001"_s
                                      << empty
                + u"O nº do usuário muda de 01 para 02 na redução de CRZ 11: o grande total de outro usuário começa "
                  u"de novo; exporte as reduções de cada usuário separadamente."_s;
        QTest::newRow("another printer") << u"275968 000125"_s << u"100,00"_s << u"400003 000007"_s << QString()
                                         << QString() << empty + u"O grande total de um ECF não vem do de outro."_s;
        QTest::newRow("typed past 15 digits")
            << u"275968 000123"_s << u"10.000.000.000.000,00"_s << u"275968 000124"_s << QString() << u"001"_s
            << empty + u"'10.000.000.000.000,00' passa dos 15 dígitos de um valor."_s;
        QTest::newRow("no amount typed") << u"275968 000123"_s << u"12,50,3"_s << u"275968 000124"_s << QString()
                                         << u"001"_s << empty + u"'12,50,3' não é um valor numérico válido."_s;
        QTest::newRow("nothing typed") << u"275968 000123"_s << QString() << u"275968 000124"_s << QString() << u"001"_s
                                       << QString();
        QTest::newRow("typed before a choice")
            << QString() << u"100,00"_s << u"275968 000124"_s << QString() << QString()
            << empty + u"Nenhuma redução do arquivo tinha sido escolhida: o Gt Final digitado não é de uma delas."_s;
    }
    void grandTotalFollowsTheChosenDay()
    {
        QFETCH(QString, first);
        QFETCH(QString, typed);
        QFETCH(QString, then);
        QFETCH(QString, grandTotal);
        QFETCH(QString, ecf);
        QFETCH(QString, why);
        import(u"consecutive-reductions.txt"_s);
        if (!first.isEmpty())
            QVERIFY(clickReduction(first));
        form->ed_gtFinal->setText(typed);
        form->ed_nECF->setText(u"001"_s);
        QVERIFY(clickReduction(then));
        QCOMPARE(form->ed_gtFinal->text(), grandTotal);
        QCOMPARE(form->ed_nECF->text(), ecf);
        QCOMPARE(form->Label21->text(), why);
        QVERIFY(errors.isEmpty());
        // The next choice that carries it over (Enter: the same reduction again)
        // takes the sentence away.
        if (!why.isEmpty()) {
            form->ed_gtFinal->setText(u"1,00"_s);
            form->DBGrid2->setFocus();
            QTest::keyClick(form->windowHandle(), Qt::Key_Return);
            QCOMPARE(form->ed_gtFinal->text(), u"1,00"_s);
            QCOMPARE(form->Label21->text(), QString());
        }
        QVERIFY(questions.isEmpty());
    }

    void chosenTimeKeepsTheMask()
    {
        import(u"two-reductions.txt"_s);
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"18:05:12"_s);
        QVERIFY(!form->medt_HoraEmissao->inputMask().isEmpty());
        form->medt_HoraEmissao->setFocus();
        form->medt_HoraEmissao->selectAll();
        QTest::keyClicks(form->medt_HoraEmissao, u"ab"_s);
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"18:05:12"_s);
    }

    void emptyGridClearsTheFields()
    {
        // Totalizer lines alone show the grid of reductions, empty.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("E13QB0911BR000000275968 ECF-IF QB4000 VERS 201000999I1     0000000000100\r\n");
        file.close();
        chosen = file.fileName();
        form->PNGButton5Click();
        QCOMPARE(stagedCount(), 0);
        form->ed_Cro->setText(u"3"_s);
        form->medt_HoraEmissao->setText(u"140500"_s);
        form->DBGrid2->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
        QCOMPARE(form->ed_Cro->text(), QString());
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"  :  :  "_s);
        QCOMPARE(form->ed_VendaBruta->text(), u"0"_s);
    }

    // A file without a single reduction is told on the status line; nothing is
    // staged and the window keeps its size.
    void fileWithoutReductionsIsTold()
    {
        import(u"identification-only.txt"_s);
        QCOMPARE(form->Label21->text(), u"O arquivo não tem nenhuma redução Z (nenhuma linha E12)."_s);
        QCOMPARE(form->height(), 337);
        QVERIFY(!form->GroupBox1->isVisible());
        QVERIFY(!form->cds_import_E12.brand());
        QVERIFY(errors.isEmpty());
    }

    // A chosen reduction whose totalizers do not add up to the printer's gross
    // sales is told; choosing one that adds up takes the sentence away.
    void grossSalesMismatchIsTold()
    {
        import(u"totalizers-cut-short.txt"_s);
        QCOMPARE(crzOfRow(0), u"000701"_s);
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
        QCOMPARE(form->Label21->text(),
            u"A Venda Bruta que o ECF registrou na redução (300,00) não bate com a soma dos seus totalizadores que "
            u"entram na venda bruta (200,00)."_s);
        QCOMPARE(form->ed_VendaBruta->text(), u"200"_s);
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
        QCOMPARE(form->Label21->text(), QString());
        QVERIFY(errors.isEmpty());
    }

    void importedReductionIsExported()
    {
        import(u"two-reductions.txt"_s);
        QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
        form->ed_gtFinal->setText(u"1.234.567,89"_s);
        form->ed_nECF->setText(u"001"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        const QString path
            = folder.filePath(u"Atualizado_Quillbrook_DadosReducaoZ_27072018QB0911BR000000275968_000124.xml"_s);
        QCOMPARE(form->Label21->text(), u"Arquivo gravado em \"%1\"."_s.arg(QDir::toNativeSeparators(path)));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), golden("export-imported-crz124.xml"));
    }
};

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
