// The list of totalizers in the window: the add and delete buttons, the grid's
// current row and its indicator, its own deletion, cells edited in place, and a
// value still open in a cell editor when a command runs.
#include "core/TextForms.h"
#include "support/Documents.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>

class TestWindowList : public QObject, WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }
    void init() { start(); }
    void cleanup() { stop(); }

    void deleteButtonRemovesTheCurrentRow()
    {
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        addRow(u"Isento ISSQN"_s, {}, u"2"_s);
        QTest::mouseClick(form->PNGButton3, Qt::LeftButton);
        QCOMPARE(form->Cds_Aliq->rowCount(), 1);
        QCOMPARE(form->ed_VendaBruta->text(), u"1"_s);
        QTest::mouseClick(form->PNGButton3, Qt::LeftButton);
        QTest::mouseClick(form->PNGButton3, Qt::LeftButton);
        QCOMPARE(errors, QStringList{u"Não há linha para excluir."_s});
    }

    void gridClickMovesTheCurrentRow()
    {
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        addRow(u"Isento ISSQN"_s, {}, u"2"_s);
        addRow(u"OPNF"_s, {}, u"3"_s);
        const QRect cell = form->DBGrid1->visualRect(form->DBGrid1->model()->index(2, 0));
        QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(form->Cds_Aliq->currentRow(), 2);
        QCOMPARE(form->DBGrid1->markedRow(), 2);
        addRow(u"Desconto ICMS"_s, {}, u"4"_s);
        QCOMPARE(form->DBGrid1->model()->index(2, 0).data().toString(), u"Desconto ICMS"_s);
        QCOMPARE(form->DBGrid1->currentIndex().row(), 2);
    }

    // The row indicator moves on the screen with the current row: painted on the row
    // chosen, gone from the row left.
    void rowIndicatorMovesOnTheScreen()
    {
        for (const char *value : {"1", "2", "3"})
            addRow(u"Isento ICMS"_s, {}, QString::fromLatin1(value));
        QHeaderView *header = form->DBGrid1->verticalHeader();
        // The rows whose indicator shows dark ink in what the window last painted.
        const auto marked = [&] {
            QCoreApplication::processEvents();
            const QPoint origin = header->viewport()->mapTo(form, QPoint());
            const QImage shot = form->screen()
                                    ->grabWindow(form->winId(), origin.x(), origin.y(), header->viewport()->width(),
                                        header->viewport()->height())
                                    .toImage();
            QList<int> rows;
            for (int row = 0; row < header->count(); ++row) {
                const int top = header->sectionViewportPosition(row);
                bool ink = false;
                for (int y = top + 2; y < top + header->sectionSize(row) - 2 && !ink; ++y)
                    for (int x = 2; x < shot.width() - 2 && !ink; ++x)
                        ink = qGray(shot.pixel(x, y)) < 100;
                if (ink)
                    rows << row;
            }
            return rows;
        };
        QCOMPARE(marked(), QList<int>{form->Cds_Aliq->currentRow()});
        for (const int row : {2, 1}) {
            QVERIFY(row != form->Cds_Aliq->currentRow());
            const QRect cell = form->DBGrid1->visualRect(form->DBGrid1->model()->index(row, 0));
            QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(marked(), QList<int>{row});
        }
    }

    void gridCtrlDeleteAsksFirst()
    {
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        addRow(u"Isento ISSQN"_s, {}, u"2"_s);
        QStringList asked;
        bool answer = false;
        form->DBGrid1->setConfirmation([&](const QString &q) {
            asked << q;
            return answer;
        });
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(asked, QStringList{u"Excluir a linha?"_s});
        QCOMPARE(form->Cds_Aliq->rowCount(), 2);
        answer = true;
        QTest::keyClick(form->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(form->Cds_Aliq->rowCount(), 1);
        // The grid's own deletion sums again, as the delete button does.
        QCOMPARE(form->TotalGeral(), u"1"_s);
        QCOMPARE(form->ed_VendaBruta->text(), u"1"_s);
    }

    // A cell edited in place keeps the list's rules and sums again.
    void gridEditsInPlace()
    {
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        addRow(u"Tributado ICMS"_s, u"18,00"_s, u"2"_s);
        QAbstractItemModel *model = form->DBGrid1->model();
        QVERIFY(model->setData(model->index(1, 2), u"1.007,5"_s));
        QCOMPARE(form->reduction().rows().at(1).value, 100750_cents);
        QCOMPARE(form->ed_VendaBruta->text(), u"1009,5"_s);
        QCOMPARE(form->TotalGeral(), u"1009,5"_s);
        QVERIFY(!model->setData(model->index(1, 2), u"x"_s));
        QCOMPARE(errors, QStringList{u"'x' não é um valor numérico válido."_s});

        // Rates as the rate box takes them, and only for a taxed row.
        QVERIFY(model->setData(model->index(0, 1), u"7"_s));
        QCOMPARE(model->index(0, 1).data().toString(), u"7,00"_s);
        QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(!(model->flags(model->index(1, 1)) & Qt::ItemIsEditable));

        // The category is chosen from the list's categories; one without a rate drops it.
        const QModelIndex category = model->index(0, 0);
        form->DBGrid1->setFocus();
        form->DBGrid1->setCurrentIndex(category);
        form->DBGrid1->edit(category);
        auto *editor = qobject_cast<QComboBox *>(form->DBGrid1->indexWidget(category));
        QVERIFY(editor);
        QCOMPARE(editor->count(), 19);
        QCOMPARE(editor->currentText(), u"Tributado ICMS"_s);
        editor->setCurrentIndex(editor->findText(u"OPNF"_s));
        QVERIFY(form->DBGrid1->commitEdit());
        QCOMPARE(model->index(0, 0).data().toString(), u"OPNF"_s);
        QCOMPARE(model->index(0, 1).data().toString(), u"0,00"_s);
        QCOMPARE(form->ed_VendaBruta->text(), u"1007,5"_s);
        QCOMPARE(errors.size(), 1);
    }

    // A cell changed to a taxed category opens the row's rate for typing, and the
    // change is taken only with a rate the rule takes: the list holds no taxed row
    // without one, and the document none with a rate of 0.00.
    void cellChangedToATaxedCategoryAsksItsRate_data()
    {
        QTest::addColumn<QString>("typed"); // into the rate's cell
        QTest::addColumn<int>("key"); // then; 0: the export button is clicked
        QTest::addColumn<QString>("row"); // the list's row afterwards, category|rate
        QTest::addColumn<QString>("refusal"); // shown in an error box; the editor stays open
        const QString exempt = u"Isento ICMS|0,00"_s;
        const QString required = u"O Campo Alíquota é de preenchimento obrigatório para esse totalizador"_s;
        QTest::newRow("18 and Enter") << u"18"_s << int(Qt::Key_Return) << u"Tributado ICMS|18,00"_s << QString();
        QTest::newRow("0,00 and Enter") << u"0,00"_s << int(Qt::Key_Return) << exempt << required;
        QTest::newRow("nothing and Enter") << QString() << int(Qt::Key_Return) << exempt << required;
        QTest::newRow("180 and Enter") << u"180"_s << int(Qt::Key_Return) << exempt
                                       << u"O campo Alíquota aceita de 0,01 a 99,99; \"180,00\" não foi aceito."_s;
        QTest::newRow("nothing and the export") << QString() << 0 << exempt << required;
        QTest::newRow("Escape") << u"18"_s << int(Qt::Key_Escape) << exempt << QString();
    }
    void cellChangedToATaxedCategoryAsksItsRate()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, row);
        QFETCH(QString, refusal);
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"10"_s);
        QAbstractItemModel *model = form->DBGrid1->model();
        const QModelIndex category = model->index(0, TotalizerListModel::Totalizador);
        form->DBGrid1->setFocus();
        form->DBGrid1->setCurrentIndex(category);
        form->DBGrid1->edit(category);
        auto *choice = qobject_cast<QComboBox *>(form->DBGrid1->indexWidget(category));
        QVERIFY(choice);
        choice->setCurrentIndex(choice->findText(u"Tributado ICMS"_s));
        QTest::keyClick(choice, Qt::Key_Return); // stored once the key has been handled

        // The rate's cell is open, empty, with the cursor; the category shows the
        // one chosen while the list still holds the row as it was.
        const QModelIndex rate = model->index(0, TotalizerListModel::Aliquota);
        QTRY_COMPARE(form->DBGrid1->currentIndex(), rate);
        QVERIFY(form->DBGrid1->isEditing());
        auto *editor = qobject_cast<QLineEdit *>(form->DBGrid1->indexWidget(rate));
        QVERIFY(editor);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
        QCOMPARE(editor->text(), QString());
        QCOMPARE(category.data().toString(), u"Tributado ICMS"_s);
        QCOMPARE(form->reduction().rows().first().category, u"Isento ICMS"_s);

        QTest::keyClicks(editor, typed);
        if (key)
            QTest::keyClick(editor, Qt::Key(key));
        else
            QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(errors, refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(form->DBGrid1->isEditing(), !refusal.isEmpty());
        const TotalizerRow &listed = form->reduction().rows().first();
        QCOMPARE(listed.category + u'|' + TextForms::rateText(listed.rate), row);
        if (refusal.isEmpty())
            QCOMPARE(category.data().toString() + u'|' + rate.data().toString(), row);
        QCOMPARE(form->TotalGeral(), u"10"_s);
        QVERIFY(!QFile::exists(folder.filePath(TypedXml)));

        // A taxed row goes out with the rate it was given.
        if (key == Qt::Key_Return && refusal.isEmpty()) {
            QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
            QFile written(folder.filePath(TypedXml));
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QByteArray document = written.readAll();
            QVERIFY2(
                document.contains("<Percentual>18.00</Percentual><Tipo>IcmsTributado</Tipo>"), document.constData());
        }
    }

    // A value still open in a cell editor is what the list commands read.
    void commandsReadAnOpenCellEditor_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("add") << u"PNGButton2"_s;
        QTest::newRow("export") << u"PNGButton4"_s;
        QTest::newRow("Ctrl+Enter") << QString();
    }

    void commandsReadAnOpenCellEditor()
    {
        QFETCH(QString, command);
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        choose(form->Cb_TotParcial, u"Isento ISSQN"_s);
        form->ed_valor->setText(u"2"_s);
        QVERIFY(editValueCell(0, u"7,5"_s));
        if (command.isEmpty())
            QTest::keyClick(form->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        else
            QTest::mouseClick(child(command), Qt::LeftButton);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QVERIFY(!form->DBGrid1->isEditing());
        const int edited = form->Cds_Aliq->rowCount() - 1;
        QCOMPARE(form->reduction().rows().at(edited).value, 750_cents);
        if (command == u"PNGButton4") {
            QFile written(folder.filePath(TypedXml));
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY(written.readAll().contains("<Tipo>IcmsIsento1</Tipo><Valor>7.5</Valor>"));
        } else {
            QCOMPARE(form->TotalGeral(), u"9,5"_s);
        }
    }

    // A refused value stops the command and stays in its editor to be corrected.
    void refusedCellValueStaysToBeCorrected_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("add") << u"PNGButton2"_s;
        QTest::newRow("delete") << u"PNGButton3"_s;
        QTest::newRow("export") << u"PNGButton4"_s;
        QTest::newRow("focus to another field") << u"Cb_Marca"_s;
        QTest::newRow("Enter in the editor") << QString();
    }

    void refusedCellValueStaysToBeCorrected()
    {
        QFETCH(QString, command);
        reportErrorsInModalBoxes();
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        QLineEdit *editor = editValueCell(0, u"x"_s);
        QVERIFY(editor);
        const QPointer<QLineEdit> guard(editor);
        if (command.isEmpty())
            QTest::keyClick(editor, Qt::Key_Return);
        else if (command == u"Cb_Marca")
            form->Cb_Marca->setFocus(Qt::MouseFocusReason);
        else
            QTest::mouseClick(child(command), Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(errors, QStringList{u"'x' não é um valor numérico válido."_s});
        QVERIFY(guard);
        QVERIFY(form->DBGrid1->isEditing());
        QCOMPARE(editor->text(), u"x"_s);
        // The window's focus (offscreen, no window is active again once the box closed).
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(editor));
        QCOMPARE(form->Cds_Aliq->rowCount(), 1);
        QCOMPARE(form->reduction().rows().at(form->Cds_Aliq->currentRow()).value, 100_cents);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
    }

    void successfulAddClearsTheStatusLine()
    {
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QVERIFY(!form->Label21->text().isEmpty());
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        QCOMPARE(form->Label21->text(), QString());
    }

    // An export reads the list and moves nothing of it, whether it writes the file
    // or a check stops it: a row added afterwards goes before the row the operator
    // picked, as it would have without the export. The document's totalizer lines
    // stay with the window.
    void exportLeavesTheCurrentRowWhereItWas_data()
    {
        QTest::addColumn<bool>("written");
        QTest::newRow("file written") << true;
        QTest::newRow("stopped by a check") << false;
    }
    void exportLeavesTheCurrentRowWhereItWas()
    {
        QFETCH(bool, written);
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        addRow(u"Isento ISSQN"_s, {}, u"2"_s);
        addRow(u"OPNF"_s, {}, u"3"_s);
        clickListRow(1);
        if (!written)
            form->ed_Cro->clear();
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(QFile::exists(folder.filePath(TypedXml)), written);
        QCOMPARE(form->Cds_Aliq->currentRow(), 1);
        QCOMPARE(form->DBGrid1->currentRow(), 1);
        QCOMPARE(form->DBGrid1->markedRow(), 1);
        QCOMPARE(form->totalizerLines().size(), 3);
        QVERIFY(form->totalizerLines().constFirst().contains(u"<Tipo>OPNF</Tipo>"_s));
        addRow(u"Desconto ICMS"_s, {}, u"4"_s);
        QCOMPARE(listed(), (QStringList{u"OPNF"_s, u"Desconto ICMS"_s, u"Isento ISSQN"_s, u"Isento ICMS"_s}));
        QVERIFY(errors.isEmpty());
    }
};

QTEST_MAIN(TestWindowList)
#include "tst_windowlist.moc"
