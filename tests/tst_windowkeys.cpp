// The window's keys: Ctrl+Enter adds a row wherever the focus is, Ctrl+S exports,
// F2 unlocks the gross sales, the grids let the keyboard go, and one key press runs
// one command.
#include "support/WindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

// Drives the main window through synthetic key presses and then reads the list, the status line,
// the focus and the recorded errors. Every test is a pair: the _data slot fills a table, and the
// slot of the same name runs once per table row, fetching the columns by name. The fixture is a
// private base beside QObject, which must come first for moc; it supplies form, errors, folder and
// helpers such as choose() and addRow().
class TestWindowKeys : public QObject, WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }
    // Qt Test calls init() and cleanup() around every data row, not just every test, so
    // expectations such as "0 rows" or "no file" rely on start() and stop() leaving nothing over
    // from the row before.
    void init() { start(); }
    void cleanup() { stop(); }

    // Keys and modifiers travel as int because QFETCH needs exactly the type the column was
    // declared with; the test casts them back to Qt's types.
    void ctrlEnterAddsARow_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("adds");
        QTest::newRow("Ctrl+Enter in the value")
            << u"ed_valor"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        // The keypad sends a different key code and adds KeypadModifier, so a handler comparing
        // the modifiers with Ctrl alone would miss this row.
        QTest::newRow("keypad Enter") << u"ed_valor"_s << int(Qt::Key_Enter)
                                      << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
        QTest::newRow("in the brand box") << u"Cb_Marca"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("in the date picker")
            << u"DateTimePicker1"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("in the time box") << u"medt_HoraEmissao"_s << int(Qt::Key_Return) << int(Qt::ControlModifier)
                                         << true;
        QTest::newRow("in the grid") << u"DBGrid1"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        // From here on nothing may be added: a further modifier, a missing Ctrl or another key
        // each has to leave the list empty.
        QTest::newRow("Ctrl+Shift+Enter")
            << u"ed_valor"_s << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Alt+Enter") << u"ed_valor"_s << int(Qt::Key_Return)
                                        << int(Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("Alt+Enter") << u"ed_valor"_s << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
        QTest::newRow("plain Enter") << u"ed_valor"_s << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+A") << u"ed_valor"_s << int(Qt::Key_A) << int(Qt::ControlModifier) << false;
    }

    void ctrlEnterAddsARow()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, adds);
        // An exempt category is accepted without a rate, so the rate box can stay untouched and
        // only the key decides the result.
        choose(form->Cb_TotParcial, u"Isento ICMS"_s);
        form->ed_valor->setText(u"12,5"_s);
        child(focus)->setFocus();
        // The key goes to the window rather than to a widget, so Qt hands it to whichever control
        // has the focus; that is what gives the focus column its meaning.
        QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form->Cds_Aliq->rowCount(), adds ? 1 : 0);
        if (adds) {
            // With a single row the total equals its value, 12,5, and the value box returning to
            // 0,00 shows that the entry was consumed.
            QCOMPARE(form->TotalGeral(), u"12,5"_s);
            QCOMPARE(form->ed_valor->text(), u"0,00"_s);
        }
    }

    // A rate the rule refuses adds nothing: the status line says why, no error box,
    // and the cursor goes to the rate, selected, to be corrected.
    void ctrlEnterKeepsTheRateRule_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("refusal");
        const QString required = u"O Campo Alíquota é de preenchimento obrigatório para esse totalizador"_s;
        QTest::newRow("0,00") << u"0,00"_s << required;
        QTest::newRow("emptied") << QString() << required;
        // The refusal quotes the rate as reformatted, so 180 typed comes back as 180,00.
        QTest::newRow("180") << u"180"_s << u"O campo Alíquota aceita de 0,01 a 99,99; \"180,00\" não foi aceito."_s;
    }
    void ctrlEnterKeepsTheRateRule()
    {
        QFETCH(QString, rate);
        QFETCH(QString, refusal);
        choose(form->Cb_TotParcial, u"Tributado ICMS"_s);
        form->ed_aliq->setText(rate);
        form->ed_valor->setText(u"10"_s);
        // Starts in the value box, so finding the focus in the rate box afterwards proves that the
        // command moved it.
        form->ed_valor->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(form->Cds_Aliq->rowCount(), 0);
        QCOMPARE(form->Label21->text(), refusal);
        QVERIFY(errors.isEmpty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->ed_aliq));
        // Compared with the box's present text, not with the typed rate, so the check also holds
        // when the text has been reformatted.
        QCOMPARE(form->ed_aliq->selectedText(), form->ed_aliq->text());
    }

    // The window's own keys act wherever the focus is and go no further; in a grid F2
    // keeps opening the current cell.
    void windowKeysRunTheirCommands_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("exports");
        QTest::addColumn<bool>("unlocks");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+S in a box") << u"ed_valor"_s << int(Qt::Key_S) << ctrl << true << false;
        QTest::newRow("Ctrl+S in the time box") << u"medt_HoraEmissao"_s << int(Qt::Key_S) << ctrl << true << false;
        QTest::newRow("Ctrl+S in the grid") << u"DBGrid1"_s << int(Qt::Key_S) << ctrl << true << false;
        QTest::newRow("Ctrl+Shift+S") << u"ed_valor"_s << int(Qt::Key_S) << int(ctrl | Qt::ShiftModifier) << false
                                      << false;
        QTest::newRow("F2 in a box") << u"ed_Cro"_s << int(Qt::Key_F2) << 0 << false << true;
        // Neither exports nor unlocks: the grid takes F2 for itself, which the test confirms
        // through isEditing().
        QTest::newRow("F2 in the grid") << u"DBGrid1"_s << int(Qt::Key_F2) << 0 << false << false;
        QTest::newRow("Shift+F2") << u"ed_Cro"_s << int(Qt::Key_F2) << int(Qt::ShiftModifier) << false << false;
    }

    void windowKeysRunTheirCommands()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, exports);
        QFETCH(bool, unlocks);
        // The header and one row are filled in first because an export can be stopped by its
        // checks, and then Ctrl+S would write no file.
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        child(focus)->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QFile::exists(folder.filePath(TypedXml)), exports);
        QCOMPARE(form->Label21->text().startsWith(u"Arquivo gravado em"_s), exports);
        // Also checks the negative rows: the gross sales box must still be disabled after Ctrl+S,
        // Shift+F2 or F2 in the grid.
        QCOMPARE(form->ed_VendaBruta->isEnabled(), unlocks);
        if (unlocks) {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->ed_VendaBruta));
            QCOMPARE(form->ed_VendaBruta->selectedText(), form->ed_VendaBruta->text());
        }
        QCOMPARE(form->DBGrid1->isEditing(), focus == u"DBGrid1" && key == Qt::Key_F2);
        QVERIFY(errors.isEmpty());
    }

    // The arrows move between the cells of a grid; Tab and Shift+Tab, with or without
    // Ctrl and from an open cell editor, leave it for the controls around it.
    void gridsDoNotHoldTheKeyboard_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("next");
        QTest::newRow("Tab") << false << int(Qt::Key_Tab) << 0 << u"Cb_Marca"_s;
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the row sends that
        // rather than Key_Tab.
        QTest::newRow("Shift+Tab") << false << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << u"ed_valor"_s;
        QTest::newRow("Ctrl+Tab") << false << int(Qt::Key_Tab) << int(Qt::ControlModifier) << u"Cb_Marca"_s;
        QTest::newRow("Ctrl+Shift+Tab") << false << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                        << u"ed_valor"_s;
        QTest::newRow("Tab in a cell editor") << true << int(Qt::Key_Tab) << 0 << u"Cb_Marca"_s;
        QTest::newRow("Shift+Tab in a cell editor")
            << true << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << u"ed_valor"_s;
    }

    void gridsDoNotHoldTheKeyboard()
    {
        QFETCH(bool, editing);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, next);
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        // A new row goes in before the current one, so this one becomes row 0 and the first, with
        // value 1, moves down to row 1.
        addRow(u"Isento ISSQN"_s, {}, u"2"_s);
        TDBGrid *grid = form->DBGrid1;
        QAbstractItemModel *model = grid->model();
        grid->setFocus();
        grid->setCurrentIndex(model->index(0, 0));
        // From cell (0, 0), two steps right and one down end at (1, 2), the value column of the
        // second row; the list's current row has to follow to 1.
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex(), model->index(1, 2));
        QCOMPARE(form->Cds_Aliq->currentRow(), 1);
        if (editing)
            QVERIFY(editValueCell(1, u"7,5"_s));
        // Sent to the focus widget because that is the cell editor when one is open and the grid
        // otherwise.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A control may pass its focus on to an inner widget; the proxy is then the one that
        // really holds it.
        QCOMPARE(QApplication::focusWidget(), child(next)->focusProxy() ? child(next)->focusProxy() : child(next));
        QVERIFY(!grid->isEditing());
        // Leaving by Tab stores the open value instead of dropping it: 7,5 becomes 750 cents in
        // row 1.
        if (editing)
            QCOMPARE(form->reduction().rows().at(1).value, 750_cents);
    }

    // The key travels on to the control after the command; an error box shown in
    // between must not make it a second key for the window.
    void oneKeyPressOneCommand_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("gtFinal");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("boxes");
        // The unreadable text is in the box being left, not in the row's value, so one message
        // appears and the row of 5 is still added, once.
        QTest::newRow("reformat error of the box left")
            << u"ed_gtFinal"_s << u"abc"_s << u"5"_s << 1 << QStringList{u"'abc' não é um valor numérico válido."_s};
        QTest::newRow("value refused") << u"ed_valor"_s << QString() << u"abc"_s << 0
                                       << QStringList{u"'abc' não é um valor numérico válido."_s};
        QTest::newRow("row added") << u"ed_valor"_s << QString() << u"5"_s << 1 << QStringList{};
    }

    void oneKeyPressOneCommand()
    {
        QFETCH(QString, focus);
        QFETCH(QString, gtFinal);
        QFETCH(QString, value);
        QFETCH(int, rows);
        QFETCH(QStringList, boxes);
        // Has to precede the key press, since the case under test is a box opening while that key
        // is still being handled.
        reportErrorsInModalBoxes();
        choose(form->Cb_TotParcial, u"Isento ICMS"_s);
        form->ed_gtFinal->setText(gtFinal);
        form->ed_valor->setText(value);
        child(focus)->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        // Lets the event loop run briefly, so that a second command set off by the same key would
        // show up in the counts below.
        QTest::qWait(20);
        QCOMPARE(form->Cds_Aliq->rowCount(), rows);
        // The whole lists are compared, so the same message shown twice fails as surely as a wrong
        // one.
        QCOMPARE(errors, boxes);
        QCOMPARE(form->Label21->text(), QString());
    }
};

// Supplies main() with an application object; the .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
