/*
 * Exercises the window TForm1 as an operator would: Qt Test sends keys, clicks and wheel turns,
 * and the checks then read the controls, the row list behind the grid and the files an export
 * leaves. init() builds a fresh window for a test row and directs its error reports and file
 * opening into lists that the tests compare; cleanup() deletes the window and empties the shared
 * export folder. Helpers for typing, choosing and adding rows build the starting state, and
 * functions ending in _data supply the cases. Locale and style are settled once, before the first
 * window, because expected texts such as "1.234,50" rest on them.
 */
#include "core/MemTable.h"
#include "core/TextForms.h"
#include "support/AmountTexts.h"
#include "support/Documents.h"
#include "support/Locale.h"
#include "support/TestData.h"
#include "ui/ComboBox.h"
#include "ui/DBGrid.h"
#include "ui/FormLayout.h"
#include "ui/HeaderBinding.h"
#include "ui/MaskEdit.h"
#include "ui/PNGButton.h"
#include "ui/TForm1.h"
#include "ui/TitleBar.h"
#include "ui/Translations.h"
#include "ui/WindowScale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

// Makes HeaderField known to Qt's meta-type system, because two data tables carry it as a column
// and Qt Test stores the cells type-erased. The macro specialises a Qt template, so it has to
// stand at global scope, ahead of the anonymous namespace.
Q_DECLARE_METATYPE(HeaderField)

namespace {

// Short name for the colour compared throughout. startUpWindow() pins its actual value, so the
// other tests can compare with the constant alone.
const QColor Highlight = TForm1::HighlightColour;

// Reads the mark of a field from its palette, not from painted pixels, so a test can ask right
// after a change without waiting for a repaint. Base is the role Qt uses behind the text of entry
// widgets.
QColor background(QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

// What a control shows, as the operator reads it.
// A header value as text: a date in ISO form, an amount as its box shows it.
QString valueText(const ReductionHeader &header, HeaderField field)
{
    // The kind of the field decides which accessor may be asked. The Text case leaves the switch
    // for the return at the end, which also gives the function a result on the path after the
    // switch.
    switch (HeaderFields::kindOf(field)) {
    case HeaderFields::Kind::Date:
        return HeaderFields::date(header, field).toString(Qt::ISODate);
    case HeaderFields::Kind::Amount: {
        // An amount can be absent, which is different from zero: no value gives an empty text,
        // while a zero gives "0,00".
        const std::optional<Money> amount = HeaderFields::amount(header, field);
        return amount ? TextForms::FormatAmount(*amount) : QString();
    }
    case HeaderFields::Kind::Text:
        break;
    }
    return HeaderFields::text(header, field);
}

// Counterpart of valueText(): it takes the same notation back into a header. A date must be in ISO
// form, such as "2019-01-31"; another notation would store an invalid QDate.
void setValueText(ReductionHeader &header, HeaderField field, const QString &text)
{
    switch (HeaderFields::kindOf(field)) {
    case HeaderFields::Kind::Date:
        HeaderFields::setDate(header, field, QDate::fromString(text, Qt::ISODate));
        break;
    case HeaderFields::Kind::Amount:
        // The result is dereferenced unchecked, so the caller must pass a text that reads as an
        // amount. "253,84" will do, "12:00:00" will not, which is why changedFieldTurnsWhite()
        // picks a separate text for the grand total.
        HeaderFields::setAmount(header, field, *TextForms::readBoxAmount(text));
        break;
    case HeaderFields::Kind::Text:
        HeaderFields::setText(header, field, text);
        break;
    }
}

// Gives the text of a control whatever its class, so that table-driven tests can treat the
// controls alike. A widget of another class, such as a panel or a grid, yields an empty string.
QString controlText(QWidget *w)
{
    // Asked first, so that a masked box is read with its blanks and separators, as in "14:05:  ",
    // and no later branch answers for it.
    if (auto *mask = qobject_cast<TMaskEdit *>(w))
        return mask->maskedText();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *picker = qobject_cast<QDateEdit *>(w))
        return picker->text();
    return {};
}

} // namespace

// Qt Test calls the private slots by name: initTestCase() once, then init() and cleanup() around
// every row of a data table, so nothing typed into one window reaches the next row. A QVERIFY or
// QCOMPARE that fails inside a helper returns from that helper, and the calling test goes on to
// its next statement.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // The window under test, owned by this class: made in init(), deleted and set back to null in
    // cleanup(). Helpers use it unchecked, so they may be called only between the two.
    TForm1 *form = nullptr;
    // Messages the window reported, in order. Tests compare the whole list or its size, which also
    // catches a message shown twice.
    QStringList errors;
    // Files the export asked to have opened. Recording them keeps a test run from starting a
    // viewer.
    QStringList opened;
    // Export target shared by the whole run and removed with this object. cleanup() empties it, so
    // a file found here was written by the current test row.
    QTemporaryDir folder;

    // Finds a control by its object name and class. A wrong name or class ends the run through
    // qFatal() with the name in the message, so callers can use the result without a null check.
    template <typename T = QWidget> T *child(const QString &name) const
    {
        auto *w = form->findChild<T *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

    // Gives a control the focus as a click on it would, and types into it.
    // The tooltip that a request over a point of the widget shows; empty for none.
    QString tooltipAt(QWidget *w, QPoint at)
    {
        QToolTip::hideText(); // a tooltip goes after a moment
        // A tooltip left from an earlier request would be taken for the answer to this one. If it
        // does not go in time, the text in brackets comes back, which equals neither an expected
        // tooltip nor the empty string, so the comparison fails and shows why.
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return u"(a tooltip stays)"_s;
        // Sending the help event directly skips the time a pointer has to rest. sendEvent()
        // returns after the widget has handled it, so visibility can be read on the next line.
        QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &help);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return shown;
    }

    // Gives the control the focus as a click would and types at its cursor. With the mouse as the
    // reason a line edit does not select its content, as it would on Tab, so existing text stays
    // and callers clear the box first where that matters. An empty text just moves the focus.
    void typeInto(QWidget *w, const QString &text)
    {
        w->setFocus(Qt::MouseFocusReason);
        // The focus may settle on a widget inside the control, so both cases count. The keys then
        // go to whichever widget really holds it.
        QVERIFY(w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    // Leaves the focused control by a real Tab key, so that reformatting and checks tied to losing
    // the focus run. It acts on whatever has the focus, so it belongs directly after typeInto() or
    // a setFocus().
    void leave() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    // Picks a list entry as a user would. The match is exact, letter case and blanks included,
    // since "MACH " and "MACH2 " are entries with a trailing blank that belongs to them.
    void choose(TComboBox *combo, const QString &item)
    {
        const int index = combo->findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(index >= 0, qPrintable(item));
        combo->setCurrentIndex(index);
        // Qt emits activated() for a choice made by the user but not for setCurrentIndex(), so the
        // signal is raised by hand. Without it the reactions to a choice, such as filling the
        // model list for a brand, would be missed.
        Q_EMIT combo->activated(index);
    }

    // Types a complete reduction header as an operator would.
    void typeHeader()
    {
        // The brand has to come first: choosing it fills Cb_Modelo, and until then choose() would
        // not find "MACH " there.
        choose(form->Cb_Marca, u"Daruma"_s);
        choose(form->Cb_Modelo, u"MACH "_s);
        typeInto(form->ed_codUser, u"1"_s);
        typeInto(form->ed_Cro, u"3"_s);
        // This number and the serial number typed below return in the name of the exported file,
        // "..._26072018DR0911BR000000275968_0123.xml". Changing either means changing the names
        // the export tests look for.
        typeInto(form->ed_Crz, u"0123"_s);
        typeInto(form->medt_HoraEmissao, u"140500"_s);
        typeInto(form->ed_gtFinal, u"1234567,89"_s);
        // Leaving the box rewrites the amount as "1.234.567,89", the form
        // exportRewritesTheAmountBoxes() expects to find later.
        leave();
        typeInto(form->ed_cooInicial, u"004400"_s);
        typeInto(form->ed_CooFinal, u"004521"_s);
        typeInto(form->ed_nFabricacao, u"DR0911BR000000275968"_s);
        typeInto(form->ed_nECF, u"001"_s);
    }

    // Adds a list row through the entry boxes and the add button. The texts are set, not typed, so
    // the value reaches the button unformatted: "10" makes the gross sales read "10", not "10,00".
    void addRow(const QString &category, const QString &rate, const QString &value)
    {
        choose(form->Cb_TotParcial, category);
        // A category without a rate keeps this box locked, and the rate argument is then ignored;
        // callers pass {} for those.
        if (form->ed_aliq->isEnabled())
            form->ed_aliq->setText(rate);
        form->ed_valor->setText(value);
        QTest::mouseClick(form->PNGButton2, Qt::LeftButton);
    }

    // Errors shown as the program shows them: a modal box that takes the focus from
    // the window while it is open (here closed at once, as by the operator).
    void reportErrorsInModalBoxes()
    {
        // Replaces the reporter set by init(), for the current window only. The message is still
        // recorded, so tests compare the same list with or without boxes.
        form->setErrorReporter([this](const QString &message) {
            errors << message;
            QMessageBox box(QMessageBox::Critical, form->windowTitle(), message, QMessageBox::Ok, form);
            // The timer has to be armed before exec(), which blocks: it fires inside the box's own
            // event loop and closes it. With the box as its context it cannot fire once the box is
            // gone.
            QTimer::singleShot(0, &box, &QMessageBox::accept);
            box.exec();
        });
    }

    // Opens the cell editor of the value of a list row and types into it.
    QLineEdit *editValueCell(int row, const QString &text)
    {
        // Column 2 holds the value; column 0 is the category and column 1 the rate.
        const QModelIndex cell = form->DBGrid1->model()->index(row, 2);
        form->DBGrid1->setFocus();
        form->DBGrid1->setCurrentIndex(cell);
        form->DBGrid1->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(form->DBGrid1->indexWidget(cell));
        if (!editor)
            return nullptr;
        // Selecting the old value lets the typed text replace it instead of being inserted into
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }

private Q_SLOTS:
    // Comes before the first window is built, because dates and amounts are compared in their
    // Brazilian form, such as "26/07/2018". A fixed style keeps the look from following the
    // desktop the tests run on. Should the folder be unusable, Qt Test runs none of the tests.
    void initTestCase()
    {
        pinBrazilianLocale();
        QApplication::setStyle(u"Fusion"_s);
        QVERIFY(folder.isValid());
    }

    // The lists are emptied before the window is made, so a message from its start-up would count
    // against the current test.
    void init()
    {
        errors.clear();
        opened.clear();
        form = new TForm1;
        form->setErrorReporter([this](const QString &message) { errors << message; });
        // Three parts: the folder to write to, the function that opens a written file, which here
        // notes its name, and a last one left empty.
        form->setExportEnvironment({folder.path(), [this](const QString &f) { opened << f; }, {}});
        form->show();
        // QApplication reports a focus widget only while a window of the program is active.
        // Without this wait the first keys of a test could have no receiver.
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    // Runs after a failed test too, so the next row starts without the old window and its files.
    // The window goes first, then the files; subfolders are not touched.
    void cleanup()
    {
        delete form;
        form = nullptr;
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
    }

    void placeWithinTheScreen_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("placed");
        // Every case but the last uses a window 931 wide and a free area, and asks for the
        // position that moves the window least while keeping it inside.
        const QRect shop(0, 0, 1366, 768);
        QTest::newRow("fits where it is") << QRect(350, 100, 931, 337) << shop << QPoint(350, 100);
        // The left edge moves to 1093 - 931 = 162, so that the right edge meets the border; the
        // height fits, so the top stays at 100.
        QTest::newRow("crosses the right edge")
            << QRect(350, 100, 931, 337) << QRect(0, 0, 1093, 614) << QPoint(162, 100);
        // Here the top moves: 768 - 742 = 26.
        QTest::newRow("enlarged, crosses the bottom") << QRect(350, 100, 931, 742) << shop << QPoint(350, 26);
        QTest::newRow("a panel along the top")
            << QRect(350, 10, 931, 337) << QRect(0, 32, 1366, 736) << QPoint(350, 32);
        // 742 does not fit into 600 and 600 - 742 would be negative, so the top edge of the area
        // wins and the title bar stays in reach. The next row shows the same for the left edge.
        QTest::newRow("taller than the area") << QRect(350, 100, 931, 742) << QRect(0, 0, 1366, 600) << QPoint(350, 0);
        QTest::newRow("wider than the area") << QRect(350, 100, 931, 337) << QRect(0, 0, 800, 600) << QPoint(0, 100);
        // Coordinates are those of the whole desktop: the area begins at 1366, so the left edge
        // goes there, not to 0.
        QTest::newRow("on a screen to the right")
            << QRect(350, 100, 931, 337) << QRect(1366, 0, 1093, 614) << QPoint(1366, 100);
    }
    void placeWithinTheScreen()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, area);
        QFETCH(QPoint, placed);
        // Comparing the whole rectangle also proves that the size is left alone, even where the
        // window is larger than the area.
        QCOMPARE(FormLayout::placeWithin(window, area), QRect(placed, window.size()));
    }

    // The scale the window is shown at: the screen's own where the window, its least
    // height after an import included, fits the free area above a taskbar (which
    // grows with the scale); else the largest step below it that fits, or 100 %.
    void windowScaleFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<qreal>("screenScale");
        QTest::addColumn<qreal>("scale");
        // The expected scales can be checked against the window's width of 931. At 125 % it needs
        // about 1164, too much for 1024 but not for 1366; at 150 % about 1397, too much for 1366;
        // at 200 % it needs 1862, which 1920 still holds, while 250 % would need about 2328.
        const QSize small(1024, 768);
        const QSize shop(1366, 768);
        const QSize wide(1920, 1080);
        QTest::newRow("1024 x 768 at 100 %") << small << 1.0 << 1.0;
        QTest::newRow("1024 x 768 at 125 %") << small << 1.25 << 1.0;
        QTest::newRow("1024 x 768 at 150 %") << small << 1.5 << 1.0;
        QTest::newRow("1366 x 768 at 100 %") << shop << 1.0 << 1.0;
        QTest::newRow("1366 x 768 at 125 %") << shop << 1.25 << 1.25;
        QTest::newRow("1366 x 768 at 150 %") << shop << 1.5 << 1.25;
        QTest::newRow("1920 x 1080 at 125 %") << wide << 1.25 << 1.25;
        QTest::newRow("1920 x 1080 at 150 %") << wide << 1.5 << 1.5;
        QTest::newRow("1920 x 1080 at 200 %") << wide << 2.0 << 2.0;
        QTest::newRow("1920 x 1080 at 250 %") << wide << 2.5 << 2.0;
        // 931 exceeds 800 even at 100 %, and the scale still does not go below that.
        QTest::newRow("800 x 600: too small at any") << QSize(800, 600) << 1.25 << 1.0;
        // A screen scale already under 100 % is kept, not raised.
        QTest::newRow("below 100 %") << small << 0.75 << 0.75;
    }
    void windowScaleFitsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(qreal, screenScale);
        QFETCH(qreal, scale);
        // The strip taken off the height follows the screen's own scale, not the one chosen: at
        // 150 % it is 60, leaving 1366 x 708 of a 1366 x 768 screen.
        const int taskbar = qRound(40 * screenScale);
        QCOMPARE(WindowScale::fitting(screenScale, screen - QSize(0, taskbar)), scale);
    }

    // Pins the state that other tests start from without saying so: the focused box, the list
    // lengths, the locked boxes' texts and the empty row list.
    void startUpWindow()
    {
        QCOMPARE(form->windowTitle(), u"Gera XML Redução Z"_s);
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form->size(), QSize(931, 337));
        QCOMPARE(form->pos(), QPoint(350, 100));
        // QCOMPARE needs both sides of one type, hence the cast to QWidget here and in the focus
        // checks further down.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->Cb_Marca));
        // Both pickers start on a fixed day, not on today's date. That is why the names of
        // exported files can be written out with 26072018.
        QCOMPARE(form->DateTimePicker1->date(), QDate(2018, 7, 26));
        QCOMPARE(form->DateTimePicker1->text(), u"26/07/2018"_s);
        QCOMPARE(form->DateTimePicker2->date(), QDate(2018, 7, 26));
        QCOMPARE(form->Cb_Marca->count(), 5);
        QCOMPARE(form->Cb_Marca->itemText(4), u"Zpm"_s);
        QCOMPARE(form->Cb_Modelo->count(), 0);
        QCOMPARE(form->Cb_TotParcial->count(), 19);
        QVERIFY(!form->Cb_TotParcial->isEditable());
        // -1 means that no category is chosen yet, although the list already holds its 19 entries.
        QCOMPARE(form->Cb_TotParcial->currentIndex(), -1);
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"  :  :  "_s);
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        for (const char *name : {"Panel1", "PNGButton1", "PNGButton2", "PNGButton3"})
            QCOMPARE(child(QLatin1StringView(name))->cursor().shape(), Qt::PointingHandCursor);
        for (const char *name : {"PNGButton4", "PNGButton6"})
            QCOMPARE(child(QLatin1StringView(name))->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(form->Label21->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(form->Label16->font().pixelSize(), 20);
        QVERIFY(form->Label16->font().bold());
        QCOMPARE(form->Label5->font().pixelSize(), 11);
        QCOMPARE(form->Label5->font().weight(), QFont::Light);
        QCOMPARE(form->Cds_Aliq->recordCount(), 0);
        QVERIFY(form->Cds_Aliq->isOpen() && form->Cds->isOpen());
        QCOMPARE(form->TotalGeral(), u"0"_s); // the empty list sums to zero
        // The tests on highlighted fields compare with this constant, so its value is checked
        // here, once.
        QCOMPARE(TForm1::HighlightColour, QColor(255, 221, 221)); // a light red
    }

    // The lists and calendars are made when first opened, not at start; the window's
    // keys act in them from then on as in the rest of the window.
    void popupsMadeWhenFirstOpened_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("the calendar") << u"DateTimePicker2"_s;
        QTest::newRow("the brand list") << u"Cb_Marca"_s;
        QTest::newRow("the category list") << u"Cb_TotParcial"_s;
    }
    // Proves two things on one control: that its popup does not exist before the first opening,
    // and that a window key pressed inside the new popup still reaches the window's command.
    void popupsMadeWhenFirstOpened()
    {
        QFETCH(QString, control);
        QVERIFY(form->findChildren<QCalendarWidget *>().isEmpty());
        QWidget *owner = child(control);
        // Qt makes the list of a combo box and the calendar of a date box child widgets that are
        // windows of their own, so counting such direct children tells whether a popup has been
        // built.
        const auto popups = [owner] {
            const QList<QWidget *> children = owner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            return std::count_if(children.begin(), children.end(), [](QWidget *w) { return w->isWindow(); });
        };
        QCOMPARE(popups(), 0);

        // A category and a value are filled in beforehand, so that Ctrl+Enter in the popup has a
        // row to add and its effect can be counted.
        choose(form->Cb_TotParcial, u"Isento ICMS"_s);
        form->ed_valor->setText(u"12,5"_s);
        // A click on the arrow at the right end of the box.
        QTest::mouseClick(owner, Qt::LeftButton, {}, QPoint(owner->width() - 6, owner->height() / 2));
        // The popup opens through the event loop, so the check is repeated until it is there.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(popups(), 1);
        // The key goes to the popup's native window handle, from which Qt routes it as it would a
        // key from the system. Exactly one row afterwards means that the command ran, and ran
        // once.
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(form->Cds_Aliq->recordCount(), 1);
    }

    // The toolkit's own texts read in Portuguese; the program's stay as they are.
    void toolkitSpeaksPortuguese()
    {
        QVERIFY(installToolkitTranslations(*qApp));
        QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text(), u"Abrir"_s);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), u"Cancelar"_s);
        // createStandardContextMenu() hands the menu over to the caller, who has to delete it.
        std::unique_ptr<QMenu> menu(form->ed_Cro->createStandardContextMenu());
        QStringList actions;
        // Action texts carry a mnemonic mark and may carry the shortcut after a tab:
        // "&Copiar\tCtrl+C" is cut down to "Copiar" before the comparison.
        for (const QAction *action : menu->actions())
            actions << action->text().remove(u'&').section(u'\t', 0, 0);
        QVERIFY2(actions.contains(u"Copiar"_s) && actions.contains(u"Colar"_s), qPrintable(actions.join(u", ")));
        QCOMPARE(form->Label5->text(), u"Dica: (Ctrl+Enter) Para Adicionar."_s);
        // The calendar names its months in Portuguese, whatever the machine's language.
        QCOMPARE(form->DateTimePicker1->calendarWidget()->locale().monthName(7), u"julho"_s);
    }

    void startUpControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        // Builds one table row and defaults to an enabled, visible control, so the lines below
        // spell out just the exceptions.
        auto row
            = [](const char *name, QRect geometry, const QString &text = {}, bool enabled = true, bool visible = true) {
                  QTest::newRow(name) << QString::fromLatin1(name) << geometry << text << enabled << visible;
              };
        // Positions are relative to the parent widget, not to the window. A negative one, as with
        // PNGButton2, puts the control's edge one pixel above its parent's.
        row("Panel1", {0, 0, 931, 41});
        row("Image1", {3, 1, 40, 40});
        row("Label16", {49, 5, 194, 28}, u"Gera XML Redução Z"_s);
        row("PNGButton1", {904, 7, 23, 25});
        row("Panel2", {612, 221, 306, 26});
        row("PNGButton2", {242, -1, 33, 25});
        row("PNGButton3", {273, -1, 33, 25});
        row("Panel3", {0, 296, 931, 41});
        row("Label21", {7, 9, 0, 20}, QString());
        row("PNGButton4", {901, 9, 23, 23});
        row("Label3", {49, 59, 41, 20}, u"Marca:"_s);
        row("Cb_Marca", {96, 55, 111, 28}, QString());
        row("Label4", {232, 59, 50, 20}, u"Modelo:"_s);
        row("Cb_Modelo", {287, 57, 111, 28}, QString());
        row("Label6", {403, 58, 79, 20}, u"Cód Usuário:"_s);
        row("ed_codUser", {488, 54, 83, 28}, QString());
        row("Label1", {25, 93, 65, 20}, u"Data Hora:"_s);
        row("DateTimePicker1", {96, 89, 111, 28}, u"26/07/2018"_s);
        row("Label2", {254, 89, 25, 20}, u"Cro:"_s);
        row("ed_Cro", {287, 89, 111, 28}, QString());
        row("Label17", {454, 90, 24, 20}, u"Crz:"_s);
        row("ed_Crz", {488, 88, 83, 28}, QString());
        row("Label7", {5, 124, 85, 20}, u"Data Emissão:"_s);
        row("DateTimePicker2", {96, 122, 111, 28}, u"26/07/2018"_s);
        row("Label8", {249, 124, 33, 20}, u"Hora:"_s);
        row("medt_HoraEmissao", {287, 123, 111, 28}, u"  :  :  "_s);
        row("Label9", {404, 124, 78, 20}, u"Venda Bruta:"_s);
        row("ed_VendaBruta", {488, 122, 83, 28}, u"0,00"_s, false);
        row("PNGButton6", {578, 124, 23, 23});
        row("Label10", {41, 161, 49, 20}, u"Gt Final:"_s);
        row("ed_gtFinal", {96, 155, 111, 28}, QString());
        row("Label11", {213, 162, 66, 20}, u"Coo Inicial:"_s);
        row("ed_cooInicial", {287, 156, 111, 28}, QString());
        row("Label12", {422, 159, 60, 20}, u"Coo Final:"_s);
        row("ed_CooFinal", {488, 156, 83, 28}, QString());
        row("Label18", {2, 191, 89, 20}, u"Nº Fabricação:"_s);
        row("ed_nFabricacao", {96, 189, 111, 28}, QString());
        row("Label19", {233, 193, 45, 20}, u"Nº ECF"_s);
        row("ed_nECF", {287, 189, 111, 28}, QString());
        row("Label13", {18, 226, 64, 20}, u"Tot Parcial:"_s);
        row("Cb_TotParcial", {96, 222, 176, 28}, QString());
        row("Label14", {278, 225, 53, 20}, u"Aliquota:"_s);
        row("ed_aliq", {334, 222, 111, 28}, u"0,00"_s, false);
        row("Label15", {452, 225, 34, 20}, u"Valor:"_s);
        row("ed_valor", {488, 221, 83, 28}, u"0,00"_s);
        row("DBGrid1", {612, 54, 306, 165});
        row("Label5", {614, 250, 147, 13}, u"Dica: (Ctrl+Enter) Para Adicionar."_s);
        // From here on the controls are hidden at the start but must exist under their names, with
        // their places set.
        row("PNGButton5", {-10, 264, 199, 23}, {}, true, false);
        row("GroupBox1", {8, 297, 897, 396}, {}, true, false);
        row("DBGrid2", {4, 20, 889, 369}, {}, true, false);
        row("Memo1", {700, 663, 20, 25}, {}, true, false);
        row("Edit1", {287, 256, 121, 28}, u"Edit1"_s, true, false);
    }
    void startUpControls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        QWidget *w = child(name);
        // Labels are handled apart because their size depends on the font; for other controls the
        // full geometry must match.
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // Labels keep their place and grow to fit their text where the font is wider.
            QCOMPARE(w->pos(), geometry.topLeft());
            QVERIFY(w->width() >= geometry.width() && w->width() >= label->sizeHint().width());
            QCOMPARE(label->text(), text);
        } else {
            QCOMPARE(w->geometry(), geometry);
        }
        // An empty text in the table means that the content goes unchecked here: panels, buttons
        // and grids have none that controlText() could read. Labels were compared above, empty
        // ones included.
        if (!text.isEmpty() && !qobject_cast<QLabel *>(w))
            QCOMPARE(controlText(w), text);
        QCOMPARE(w->isEnabled(), enabled);
        QCOMPARE(w->isVisible(), visible);
    }

    void keyboardOrder()
    {
        // ed_VendaBruta and ed_aliq are missing from this order because both are disabled at the
        // start and Tab passes over disabled controls.
        const QStringList order{u"Cb_Marca"_s, u"Cb_Modelo"_s, u"ed_codUser"_s, u"DateTimePicker1"_s, u"ed_Cro"_s,
            u"ed_Crz"_s, u"DateTimePicker2"_s, u"medt_HoraEmissao"_s, u"ed_gtFinal"_s, u"ed_cooInicial"_s,
            u"ed_CooFinal"_s, u"ed_nFabricacao"_s, u"ed_nECF"_s, u"Cb_TotParcial"_s, u"ed_valor"_s, u"DBGrid1"_s};
        // Translates the widget with the focus into the control the operator sees, by climbing to
        // the nearest parent with an object name. The climb stops at the window, whatever its
        // name.
        auto owner = [this](QWidget *w) {
            while (w && w->objectName().isEmpty() && w != form)
                w = w->parentWidget();
            // the grid's viewport and a combo's line edit belong to their control
            return w ? w->objectName() : QString();
        };
        // The first entry is the box focused at start-up, so 15 Tab presses produce the 16 names.
        QStringList walked{owner(QApplication::focusWidget())};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << owner(QApplication::focusWidget());
        }
        QCOMPARE(walked, order);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(owner(QApplication::focusWidget()), u"ed_valor"_s);

        // Unlocked boxes join the walk.
        form->PNGButton6Click();
        // Choosing a taxed category unlocks the rate box, which then comes directly after the
        // category. The gross sales, unlocked by the pencil, follow the time box in the same way.
        form->Cb_TotParcial->setFocus();
        choose(form->Cb_TotParcial, u"Tributado ICMS"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(owner(QApplication::focusWidget()), u"ed_aliq"_s);
        form->medt_HoraEmissao->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(owner(QApplication::focusWidget()), u"ed_VendaBruta"_s);
    }

    // Every header value is read from its own control and shown in it.
    void headerValuesBindToTheirControls_data()
    {
        QTest::addColumn<HeaderField>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed"); // as the operator types it; empty for a date
        QTest::addColumn<QString>("value"); // as the header holds it
        QTest::addColumn<QString>("shown"); // a value the program shows
        // Three texts per field: what is typed, what the header then holds, and a different value
        // to be shown by the program. An empty typed text skips the typing.
        auto row = [](const char *name, HeaderField field, const QString &typed, const QString &value,
                       const QString &shown) {
            QTest::newRow(name) << field << QString::fromLatin1(name) << typed << value << shown;
        };
        // Typing is completed from the list here: "Daru" ends up as "Daruma".
        row("Cb_Marca", HeaderField::Marca, u"Daru"_s, u"Daruma"_s, u"QUILLBROOK AUTOMACAO"_s);
        row("Cb_Modelo", HeaderField::Modelo, u"MACH "_s, u"MACH "_s, u"ECF-IF QB4000 VERS 2"_s);
        row("ed_codUser", HeaderField::CodUser, u"12"_s, u"12"_s, u"01"_s);
        row("DateTimePicker1", HeaderField::DataHora, QString(), u"2018-07-26"_s, u"2019-01-31"_s);
        row("ed_Cro", HeaderField::Cro, u"3"_s, u"3"_s, u"000003"_s);
        row("ed_Crz", HeaderField::Crz, u"0123"_s, u"0123"_s, u"000123"_s);
        row("DateTimePicker2", HeaderField::DataEmissao, QString(), u"2018-07-26"_s, u"2019-02-01"_s);
        // Four digits fill the first two groups of the mask, and the blanks of the third stay in
        // the value.
        row("medt_HoraEmissao", HeaderField::HoraEmissao, u"1405"_s, u"14:05:  "_s, u"18:05:12"_s);
        // The box is locked at the start, so nothing is typed and the header is expected to hold
        // the zero it shows.
        row("ed_VendaBruta", HeaderField::VendaBruta, QString(), u"0,00"_s, u"253,84"_s);
        // The box shows what was typed, while the header holds an amount, which valueText() writes
        // back with its thousands point and two decimals.
        row("ed_gtFinal", HeaderField::GtFinal, u"1234,5"_s, u"1.234,50"_s, u"1.234.567,89"_s);
        row("ed_cooInicial", HeaderField::CooInicial, u"004400"_s, u"004400"_s, u"004401"_s);
        row("ed_CooFinal", HeaderField::CooFinal, u"004521"_s, u"004521"_s, u"004522"_s);
        row("ed_nFabricacao", HeaderField::NFabricacao, u"DR0911"_s, u"DR0911"_s, u"QB0911BR000000275968"_s);
        row("ed_nECF", HeaderField::NEcf, u"001"_s, u"001"_s, QString());
    }
    void headerValuesBindToTheirControls()
    {
        QFETCH(HeaderField, field);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QWidget *w = child(name);
        // The header before typing is kept as the reference for the fields that must not change.
        const ReductionHeader before = *form->readHeader();
        if (!typed.isEmpty())
            typeInto(w, typed);
        ReductionHeader read = *form->readHeader();
        QCOMPARE(valueText(read, field), value);
        // Takes the tested field back from the reference. If the two headers are then equal,
        // typing into this control changed no other field, which would reveal a control bound to a
        // wrong one as well.
        HeaderFields::copy(before, read, field);
        QCOMPARE(read, before); // no other value changed

        // Second half, the opposite direction: a new value goes through showHeader() into the
        // control and must come back unchanged with the rest of the header.
        ReductionHeader header = *form->readHeader();
        setValueText(header, field, shown);
        form->showHeader(header);
        QCOMPARE(*form->readHeader(), header);
        // The picker displays "31/01/2019" where the table has "2019-01-31", so dates are compared
        // as dates.
        if (auto *picker = qobject_cast<QDateEdit *>(w))
            QCOMPARE(picker->date(), QDate::fromString(shown, Qt::ISODate));
        else
            QCOMPARE(controlText(w), shown);
    }

    // Every change of a field's text paints it white, also one made by the program
    // (as the import's choice shows a reduction): the combo boxes too.
    void changedFieldTurnsWhite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("byProgram");
        // Eleven names, each once typed and once set by the program, give 22 rows. They are the
        // same eleven fields that ValidaCampos() counts as empty in a fresh window.
        for (const char *name : {"ed_codUser", "ed_Cro", "ed_Crz", "ed_gtFinal", "ed_cooInicial", "ed_CooFinal",
                 "ed_nFabricacao", "ed_nECF", "medt_HoraEmissao", "Cb_Marca", "Cb_Modelo"}) {
            QTest::newRow(qPrintable(u"%1 typed"_s.arg(QLatin1StringView(name)))) << QString::fromLatin1(name) << false;
            QTest::newRow(qPrintable(u"%1 set"_s.arg(QLatin1StringView(name)))) << QString::fromLatin1(name) << true;
        }
    }
    void changedFieldTurnsWhite()
    {
        QFETCH(QString, name);
        QFETCH(bool, byProgram);
        // Has a second purpose besides the count: it paints the empty fields, which is the state
        // that the change below has to undo.
        QCOMPARE(form->ValidaCampos(), 11); // all but the gross sales, which shows 0,00
        QWidget *w = child(name);
        QCOMPARE(background(w), Highlight);
        if (byProgram) {
            ReductionHeader header = *form->readHeader();
            // The table pairs a header field with the name of its control, so the field to set is
            // found from the control's name.
            for (const auto &[field, control] : HeaderBinding::HeaderControls) {
                // The grand total needs a text that reads as an amount, because setValueText()
                // dereferences the parsed result. "12:00:00" serves for the others, since it is
                // text to them and a complete time for the time box.
                if (control == name)
                    setValueText(header, field, field == HeaderField::GtFinal ? u"12,00"_s : u"12:00:00"_s);
            }
            form->showHeader(header);
        } else {
            typeInto(w, u"1"_s);
        }
        QCOMPARE(background(w), QColor(Qt::white));
        // The others stay highlighted.
        QCOMPARE(background(name == u"ed_Cro" ? form->ed_Crz : static_cast<QWidget *>(form->ed_Cro)), Highlight);
    }

    void grossSalesTurnsWhiteWhenSummed()
    {
        // The box starts with "0,00" and so would pass the check for empty fields; it must be
        // cleared to be highlighted at all.
        form->ed_VendaBruta->clear();
        form->ValidaCampos();
        QCOMPARE(background(form->ed_VendaBruta), Highlight);
        // The new sum is written by the program, unformatted, and that change has to remove the
        // colour just as typing would.
        addRow(u"Isento ICMS"_s, {}, u"10"_s);
        QCOMPARE(form->ed_VendaBruta->text(), u"10"_s);
        QCOMPARE(background(form->ed_VendaBruta), QColor(Qt::white));
    }

    void choosingACategoryTurnsWhite()
    {
        // The test paints the highlight itself, so the result rests on the choice that follows and
        // not on which fields a check would mark.
        QPalette palette = form->Cb_TotParcial->palette();
        palette.setColor(QPalette::Base, Highlight);
        form->Cb_TotParcial->setPalette(palette);
        choose(form->Cb_TotParcial, u"OPNF"_s);
        QCOMPARE(background(form->Cb_TotParcial), QColor(Qt::white));
    }

    void reformatOnLeaving_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Shows the accepted notation: the comma separates decimals, a point may group thousands,
        // and the result is written with both. "1234,5" and "1.234,5" therefore end as the same
        // text.
        QTest::newRow("value with comma") << u"ed_valor"_s << u"1234,5"_s << u"1.234,50"_s;
        QTest::newRow("value with point") << u"ed_valor"_s << u"1.234,5"_s << u"1.234,50"_s;
        QTest::newRow("zero") << u"ed_valor"_s << u"0"_s << u"0,00"_s;
        QTest::newRow("negative") << u"ed_valor"_s << u"-3"_s << u"-3,00"_s;
        // An empty box must not become "0,00", because the checks before an export tell an empty
        // field from a zero.
        QTest::newRow("empty stays empty") << u"ed_valor"_s << QString() << QString();
        QTest::newRow("rate") << u"ed_aliq"_s << u"18"_s << u"18,00"_s;
        // A third decimal is dropped on display: 1234567,891 becomes 1.234.567,89.
        QTest::newRow("grand total") << u"ed_gtFinal"_s << u"1234567,891"_s << u"1.234.567,89"_s;
        QTest::newRow("gross sales") << u"ed_VendaBruta"_s << u"105"_s << u"105,00"_s;
        // Leaving a box whose text is already formatted changes nothing, so repeated visits are
        // harmless to the value.
        QTest::newRow("already formatted") << u"ed_gtFinal"_s << u"1.234,50"_s << u"1.234,50"_s;
    }
    void reformatOnLeaving()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Unlocks the gross sales, and the taxed category below unlocks the rate, so that every
        // box named in the table can take the focus.
        form->PNGButton6Click();
        choose(form->Cb_TotParcial, u"Tributado ICMS"_s);
        auto *box = child<QLineEdit>(name);
        // Two of these boxes start with "0,00" or get their text from the program; typed keys
        // would be inserted into it.
        box->clear();
        typeInto(box, typed);
        leave();
        QCOMPARE(box->text(), shown);
        QVERIFY(errors.isEmpty());
    }

    // A text that is no amount is told and kept; the box takes the focus back from
    // the control it was left for, with the text selected, so that the next keys
    // correct it. Also when the sentence comes in a modal box.
    void reformatRefusesText_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("modal");
        QTest::newRow("letters") << u"ed_gtFinal"_s << u"abc"_s << false;
        QTest::newRow("two decimal commas") << u"ed_gtFinal"_s << u"12,50,3"_s << false;
        QTest::newRow("in a modal box") << u"ed_gtFinal"_s << u"12,50,3"_s << true;
        // A point that is no thousands point is no decimal sign either.
        QTest::newRow("points") << u"ed_valor"_s << u"1.2.3"_s << false;
        // The point is accepted in "1.234,5" but not here, where it does not stand before a group
        // of three digits. Reading it as a decimal or as a thousands point would give amounts a
        // hundredfold apart, so the text is refused.
        QTest::newRow("decimal point") << u"ed_valor"_s << u"1500.50"_s << true;
    }
    void reformatRefusesText()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, modal);
        if (modal)
            reportErrorsInModalBoxes();
        auto *edit = child<QLineEdit>(box);
        edit->clear();
        typeInto(edit, typed);
        leave();
        // Comparing with a list of one message also shows that the refusal is told once, not again
        // when the focus returns.
        QCOMPARE(errors, QStringList{TextForms::conversionErrorMessage(typed)});
        QCOMPARE(edit->text(), typed);
        // The window's focus, which it has again once a modal box has closed.
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(edit));
        QCOMPARE(edit->selectedText(), typed);

        // Offscreen, no window becomes active again by itself after the box has closed, and
        // QApplication::focusWidget() would stay null.
        if (modal)
            form->activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
        // The whole text is selected, so this one key replaces it; "5" is then accepted and
        // formatted on leaving, without a further message.
        QTest::keyClicks(edit, u"5"_s);
        leave();
        QCOMPARE(edit->text(), u"5,00"_s);
        QCOMPARE(errors.size(), 1);
    }

    // The one grammar: what the command line refuses in an option, a box refuses
    // with the same sentence, and keeps the text to be corrected.
    void boxRefusesWhatTheCommandLineRefuses_data()
    {
        QTest::addColumn<QString>("typed");
        // The list of texts is shared with other tests, and each text serves as the name of its
        // own row.
        for (const QString &text : RefusedAmountTexts)
            QTest::newRow(qPrintable(text)) << text;
    }
    void boxRefusesWhatTheCommandLineRefuses()
    {
        QFETCH(QString, typed);
        // The grand total is empty in a fresh window, so the box holds exactly the typed text
        // without being cleared first.
        typeInto(form->ed_gtFinal, typed);
        leave();
        QCOMPARE(errors, QStringList{TextForms::conversionErrorMessage(typed)});
        QCOMPARE(form->ed_gtFinal->text(), typed);
    }

    void brandFillsTheModelList_data()
    {
        // The lists are compared entry by entry, in order, with their trailing blanks and with the
        // empty last entry of Elgin. Their lengths reappear in the tests below: 7 for Bematech, 4
        // for Elgin, 3 for Sweda and 2 for Zpm.
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QStringList>("models");
        QTest::newRow("Bematech") << u"Bematech"_s
                                  << QStringList{u"MP2000"_s, u"MP2100"_s, u"MP3000"_s, u"MP4000"_s, u"MP4200"_s,
                                         u"MP6000"_s, u"MP7000"_s};
        QTest::newRow("Daruma") << u"Daruma"_s
                                << QStringList{u"FS600"_s, u"FS700"_s, u"MACH "_s, u"MACH2 "_s, u"FS800I"_s};
        QTest::newRow("Elgin") << u"Elgin"_s << QStringList{u"FITLOGGERII"_s, u"QUICK"_s, u"KFISCAL"_s, QString()};
        QTest::newRow("Sweda") << u"Sweda"_s << QStringList{u"ST100"_s, u"ST120"_s, u"ST200"_s};
        QTest::newRow("Zpm") << u"Zpm"_s << QStringList{u"MT100"_s, u"MFDFIT1E"_s};
    }
    void brandFillsTheModelList()
    {
        QFETCH(QString, brand);
        QFETCH(QStringList, models);
        // A model typed for the previous brand must not survive the change of brand, so some text
        // is put there first.
        form->Cb_Modelo->setEditText(u"typed model"_s);
        choose(form->Cb_Marca, brand);
        QStringList listed;
        for (int i = 0; i < form->Cb_Modelo->count(); ++i)
            listed << form->Cb_Modelo->itemText(i);
        QCOMPARE(listed, models);
        QCOMPARE(form->Cb_Modelo->currentText(), QString());
    }

    void modelKeepsItsBlanks()
    {
        // The trailing blank is part of the model's name and has to stay when the entry is shown;
        // trimming it would make the value differ from the list.
        choose(form->Cb_Marca, u"Daruma"_s);
        choose(form->Cb_Modelo, u"MACH "_s);
        QCOMPARE(form->Cb_Modelo->currentText(), u"MACH "_s);
    }

    void brandChosenWithTheKeys()
    {
        form->Cb_Marca->setFocus();
        // With nothing chosen yet, the first Down goes to entry 0. Two more reach entry 2, Elgin.
        // Unlike choose(), this leaves it to the combo box to announce the choice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(form->Cb_Marca->currentText(), u"Bematech"_s);
        QCOMPARE(form->Cb_Modelo->count(), 7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(form->Cb_Marca->currentText(), u"Elgin"_s);
        QCOMPARE(form->Cb_Modelo->count(), 4);
    }

    void brandCompletedFromTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("models");
        // The three counts tell the outcomes apart, starting from Bematech's 7 models: 3 means the
        // list was filled for the completed brand, 0 that it was emptied, 7 that it was left
        // alone. "b" completes to "bematech", which keeps the typed letter case and so is not the
        // entry "Bematech".
        QTest::newRow("exact letters") << u"Swe"_s << u"Sweda"_s << 3;
        QTest::newRow("other letter case") << u"b"_s << u"bematech"_s << 0;
        QTest::newRow("completes nothing") << u"X"_s << u"X"_s << 7;
    }
    void brandCompletedFromTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, models);
        // Gives the model list a known content of 7 before the typing starts.
        choose(form->Cb_Marca, u"Bematech"_s);
        form->Cb_Marca->clearEditText();
        typeInto(form->Cb_Marca, typed);
        QCOMPARE(form->Cb_Marca->currentText(), text);
        QCOMPARE(form->Cb_Modelo->count(), models);
    }

    void brandSetByTheProgramLeavesTheModels()
    {
        choose(form->Cb_Marca, u"Zpm"_s);
        // showHeader() sets the text without a choice by the user, so the list keeps Zpm's 2
        // models instead of getting Bematech's 7.
        ReductionHeader header = *form->readHeader();
        header.marca = u"Bematech"_s;
        form->showHeader(header);
        QCOMPARE(form->Cb_Marca->currentText(), u"Bematech"_s);
        QCOMPARE(form->Cb_Modelo->count(), 2);
    }

    // A wheel turned over a list or a date while the pointer only rests there (the
    // focus elsewhere) changes nothing; in the box with the focus it steps the value.
    void wheelChangesOnlyTheFocusedBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("focused");
        for (const char *name : {"Cb_Marca", "Cb_TotParcial", "DateTimePicker1"}) {
            QTest::newRow(qPrintable(u"%1, pointer resting"_s.arg(QLatin1StringView(name))))
                << QString::fromLatin1(name) << false;
            QTest::newRow(qPrintable(u"%1, with the focus"_s.arg(QLatin1StringView(name))))
                << QString::fromLatin1(name) << true;
        }
    }
    void wheelChangesOnlyTheFocusedBox()
    {
        QFETCH(QString, name);
        QFETCH(bool, focused);
        // Entries in the middle or with others after them are chosen, so that one step down has
        // somewhere to go and would be visible.
        choose(form->Cb_Marca, u"Daruma"_s);
        choose(form->Cb_Modelo, u"MACH "_s);
        choose(form->Cb_TotParcial, u"Isento ICMS"_s);
        QWidget *w = child(name);
        const QString before = controlText(w);
        // The focus is put elsewhere first; for the focused rows it is then moved to the tested
        // box.
        form->ed_Cro->setFocus();
        if (focused)
            w->setFocus(Qt::MouseFocusReason);
        // As the text part under the pointer hands it on (a wheel sent by the test
        // goes to one widget only).
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        // One notch towards the user: Qt counts 120 units for a usual wheel step, negative for
        // down.
        QWheelEvent wheel(
            at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        // One comparison covers both halves of the rule: the text must differ exactly when the box
        // had the focus.
        QCOMPARE(controlText(w) != before, focused);
        // A brand changed by accident would also have emptied the model, so the model is checked
        // as well.
        if (!focused)
            QCOMPARE(form->Cb_Modelo->currentText(), u"MACH "_s);
    }

    void categoryEnablesTheRate_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Tributado ICMS") << u"Tributado ICMS"_s << true;
        QTest::newRow("Tributado ISSQN") << u"Tributado ISSQN"_s << true;
        QTest::newRow("Isento ICMS") << u"Isento ICMS"_s << false;
        QTest::newRow("OPNF") << u"OPNF"_s << false;
    }
    void categoryEnablesTheRate()
    {
        QFETCH(QString, category);
        QFETCH(bool, enabled);
        // Starts from a taxed category, so the box is unlocked and holds a rate. Changing the
        // category may lock the box but must not touch its text.
        choose(form->Cb_TotParcial, u"Tributado ISSQN"_s);
        form->ed_aliq->setText(u"5,00"_s);
        choose(form->Cb_TotParcial, category);
        QCOMPARE(form->ed_aliq->isEnabled(), enabled);
        QCOMPARE(form->ed_aliq->text(), u"5,00"_s);
    }

    void pencilUnlocksTheGrossSalesForGood()
    {
        QTest::mouseClick(form->PNGButton6, Qt::LeftButton);
        QVERIFY(form->ed_VendaBruta->isEnabled());
        QCOMPARE(form->ed_VendaBruta->text(), u"0,00"_s);
        // A second click must not lock the box again, and neither must the new sum that the added
        // row brings.
        QTest::mouseClick(form->PNGButton6, Qt::LeftButton);
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        QVERIFY(form->ed_VendaBruta->isEnabled());
        // The row has just written its sum into the box; without clearing, "99" would be inserted
        // into that text.
        form->ed_VendaBruta->clear();
        typeInto(form->ed_VendaBruta, u"99"_s);
        leave();
        QCOMPARE(form->ed_VendaBruta->text(), u"99,00"_s);
    }

    void ctrlEnterAddsARow_data()
    {
        // Key and modifiers are stored as plain integers and turned back into Qt's types when the
        // key is sent.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("adds");
        QTest::newRow("Ctrl+Enter in the value")
            << u"ed_valor"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        // The keypad's Enter is a different key code and brings its own modifier flag, which must
        // not count as an additional modifier. Shift and Alt in the rows below do count and stop
        // the command.
        QTest::newRow("keypad Enter") << u"ed_valor"_s << int(Qt::Key_Enter)
                                      << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
        QTest::newRow("in the brand box") << u"Cb_Marca"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("in the date picker")
            << u"DateTimePicker1"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("in the time box") << u"medt_HoraEmissao"_s << int(Qt::Key_Return) << int(Qt::ControlModifier)
                                         << true;
        QTest::newRow("in the grid") << u"DBGrid1"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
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
        // Everything a row needs is in place, so whether one is added depends on the key alone.
        choose(form->Cb_TotParcial, u"Isento ICMS"_s);
        form->ed_valor->setText(u"12,5"_s);
        child(focus)->setFocus();
        // Sent to the window handle, so that Qt passes the key on to the focused control as it
        // does for a real one, and the window's own handling can take it first.
        QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form->Cds_Aliq->recordCount(), adds ? 1 : 0);
        if (adds) {
            // After a row has been added the value box is back at "0,00", ready for the next
            // entry.
            QCOMPARE(form->TotalGeral(), u"12,5"_s);
            QCOMPARE(form->ed_valor->text(), u"0,00"_s);
        }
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
        // With a complete header and a row, an export would succeed, so a missing file means that
        // the key did not start one.
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        child(focus)->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QFile::exists(
                     folder.filePath(u"Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml"_s)),
            exports);
        QCOMPARE(form->Label21->text().startsWith(u"Arquivo gravado em"_s), exports);
        // Gross sales are locked in a fresh window; being enabled shows that F2 ran the pencil's
        // command. The box then has the focus with its text selected, so that typing replaces the
        // old sum.
        QCOMPARE(form->ed_VendaBruta->isEnabled(), unlocks);
        if (unlocks) {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->ed_VendaBruta));
            QCOMPARE(form->ed_VendaBruta->selectedText(), form->ed_VendaBruta->text());
        }
        // In the grid F2 belongs to the cell, so it opens an editor there and the gross sales stay
        // locked.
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
        // Two rows are needed to see the arrow keys move: two steps right and one down lead from
        // cell (0, 0) to (1, 2).
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        addRow(u"Isento ISSQN"_s, {}, u"2"_s);
        TDBGrid *grid = form->DBGrid1;
        QAbstractItemModel *model = grid->model();
        grid->setFocus();
        grid->setCurrentIndex(model->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex(), model->index(1, 2));
        // The list's own current row must follow the grid's, since commands such as deleting act
        // on it.
        QCOMPARE(form->Cds_Aliq->currentRow(), 1);
        if (editing)
            QVERIFY(editValueCell(1, u"7,5"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A control may pass its focus on to a proxy, in which case the proxy is what QApplication
        // reports. The grid is last in the Tab order, so Tab goes round to Cb_Marca.
        QCOMPARE(QApplication::focusWidget(), child(next)->focusProxy() ? child(next)->focusProxy() : child(next));
        QVERIFY(!grid->isEditing());
        // Leaving the editor by Tab keeps what was typed: "7,5" arrives in the list as 750 cents.
        if (editing)
            QCOMPARE(form->Cds_Aliq->moneyAt(1, Totalizers::ListField::valor), 750_cents);
    }

    void ctrlEnterKeepsTheRateRule()
    {
        // The rate box is unlocked but still holds its initial "0,00". The shortcut must refuse
        // this as the button does, with the sentence in the status line and no row.
        choose(form->Cb_TotParcial, u"Tributado ICMS"_s);
        form->ed_valor->setText(u"10"_s);
        form->ed_valor->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(form->Cds_Aliq->recordCount(), 0);
        QCOMPARE(form->Label21->text(), u"O Campo Alíquota é de preenchimento obrigatório para esse totalizador"_s);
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
        // The grand total is not part of a row, so the row is added in spite of the bad text,
        // which is reported once. In the next case the refused text is the value itself, and no
        // row results.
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
        reportErrorsInModalBoxes();
        choose(form->Cb_TotParcial, u"Isento ICMS"_s);
        form->ed_gtFinal->setText(gtFinal);
        form->ed_valor->setText(value);
        child(focus)->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        // Gives late events time to arrive: a key handled twice would show up as a second row or a
        // second message.
        QTest::qWait(20);
        QCOMPARE(form->Cds_Aliq->recordCount(), rows);
        QCOMPARE(errors, boxes);
        QCOMPARE(form->Label21->text(), QString());
    }

    void escapeKeepsWhatAnEarlierVisitAccepted()
    {
        // First visit: the complete time is accepted on leaving and becomes the value that Escape
        // goes back to later.
        typeInto(form->medt_HoraEmissao, u"140500"_s);
        leave();
        QTest::qWait(10);
        // Just gives the box the focus; the cursor then goes to the end, so that Backspace removes
        // the last digit and leaves "14:05:0 ".
        typeInto(form->medt_HoraEmissao, QString());
        form->medt_HoraEmissao->end(false);
        QTest::keyClick(form->medt_HoraEmissao, Qt::Key_Backspace);
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"14:05:0 "_s);
        QTest::keyClick(form->medt_HoraEmissao, Qt::Key_Escape);
        // Escape restores the accepted time of the first visit, not the blank mask the window
        // started with.
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"14:05:00"_s);
        leave();
        QTest::qWait(10);
        QVERIFY(errors.isEmpty());
    }

    void timeBoxRefusesAnIncompleteTime()
    {
        typeInto(form->medt_HoraEmissao, u"1"_s);
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"1 :  :  "_s);
        leave();
        // The refusal and the return of the focus come through the event loop after the Tab key,
        // so both are waited for.
        QTRY_COMPARE(errors, QStringList{u"Valor inválido. Tecle Esc para desfazer a alteração."_s});
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->medt_HoraEmissao));

        // Escape abandons the change; then the box may be left.
        QTest::keyClick(form->medt_HoraEmissao, Qt::Key_Escape);
        // No time had been accepted before, so Escape leads back to the blank mask, which may be
        // left without a further message.
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"  :  :  "_s);
        leave();
        QTest::qWait(10);
        QCOMPARE(errors.size(), 1);
        QVERIFY(QApplication::focusWidget() != form->medt_HoraEmissao);
    }

    void timeBoxTakesDigitsOnly()
    {
        // Letters and signs are skipped and do not use up a place in the mask, so the two digits
        // land side by side as "12".
        typeInto(form->medt_HoraEmissao, u"ab1x2-"_s);
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"12:  :  "_s);
        form->medt_HoraEmissao->clear();
        typeInto(form->medt_HoraEmissao, u"235959"_s);
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"23:59:59"_s);
        leave();
        QTest::qWait(10);
        QVERIFY(errors.isEmpty());
    }

    void untouchedTimeBoxMayBeLeft()
    {
        // A wholly blank mask counts as empty, not as an incomplete time, so Tab may pass through.
        // Whether the field is required is decided at the export.
        form->medt_HoraEmissao->setFocus();
        leave();
        QTest::qWait(10);
        QVERIFY(errors.isEmpty());
        // The next stop depends on whether the gross sales are unlocked; in a fresh window they
        // are not, and the grand total follows.
        QCOMPARE(QApplication::focusWidget(),
            static_cast<QWidget *>(form->ed_VendaBruta->isEnabled() ? form->ed_VendaBruta : form->ed_gtFinal));
    }

    void userNumberTakesDigitsOnly()
    {
        // Same idea as the time box: unwanted characters vanish and the digits close up.
        typeInto(form->ed_codUser, u"1a2-3"_s);
        QCOMPARE(form->ed_codUser->text(), u"123"_s);
    }

    // The road of a typical reduction, through the buttons.
    void typedReductionIsExported()
    {
        typeHeader();
        // The gross sales become 5 + 100 = 105: the OPNF row of 50 is listed but not summed.
        addRow(u"Desconto ICMS"_s, {}, u"5"_s);
        addRow(u"OPNF"_s, {}, u"50"_s);
        addRow(u"Tributado ICMS"_s, u"18,00"_s, u"100"_s);
        QCOMPARE(form->ed_VendaBruta->text(), u"105"_s);
        // The row added last stands at the top, because a new row goes in at the current row's
        // place.
        QCOMPARE(form->DBGrid1->model()->index(0, 0).data().toString(), u"Tributado ICMS"_s);
        QCOMPARE(form->DBGrid1->model()->index(0, 2).data().toString(), QLocale().toCurrencyString(100.0));

        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QFile file(folder.filePath(u"Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw bytes are compared, so encoding and line ends count along with the content.
        QCOMPARE(file.readAll(), golden("export-taxed-opnf-discount.xml"));
        QCOMPARE(opened.size(), 1);
    }

    void deleteButtonRemovesTheCurrentRow()
    {
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        addRow(u"Isento ISSQN"_s, {}, u"2"_s);
        // The current row is the one added last, worth 2, so 1 remains as the sum. The second
        // click empties the list, and the third has nothing to delete and must say so.
        QTest::mouseClick(form->PNGButton3, Qt::LeftButton);
        QCOMPARE(form->Cds_Aliq->recordCount(), 1);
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
        // Row 2 is the one added first. Its rectangle is in the coordinates of the viewport, which
        // is therefore the widget to click.
        const QRect cell = form->DBGrid1->visualRect(form->DBGrid1->model()->index(2, 0));
        QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(form->Cds_Aliq->currentRow(), 2);
        QCOMPARE(form->DBGrid1->markedRow(), 2);
        // The new row takes the place of the clicked one and becomes current, so index 2 stays
        // current while the clicked row moves down to 3.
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
        // The indicator is drawn in the vertical header, beside the cells.
        QHeaderView *header = form->DBGrid1->verticalHeader();
        // The rows whose indicator shows dark ink in what the window last painted.
        const auto marked = [&] {
            // Lets pending repaints happen, and no more than those: the picture is then taken from
            // the screen. Grabbing the widget itself would paint it anew and so hide an update
            // that the grid forgot to request.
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
                // Two pixels at each border are left out to keep frame and grid lines from
                // counting as ink. A grey value under 100 of 255 is taken as dark.
                for (int y = top + 2; y < top + header->sectionSize(row) - 2 && !ink; ++y)
                    for (int x = 2; x < shot.width() - 2 && !ink; ++x)
                        ink = qGray(shot.pixel(x, y)) < 100;
                if (ink)
                    rows << row;
            }
            return rows;
        };
        QCOMPARE(marked(), QList<int>{form->Cds_Aliq->currentRow()});
        // The last row added, 0, is current at first. Going to 2 and then to 1 makes the indicator
        // move down and up, and a list of exactly one row shows that the old one was wiped.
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
        // Stands in for the question box. The answer is captured by reference, so changing the
        // variable below changes the next reply.
        form->DBGrid1->setConfirmation([&](const QString &q) {
            asked << q;
            return answer;
        });
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        // Refused: the question was put once and both rows are still there.
        QCOMPARE(asked, QStringList{u"Excluir a linha?"_s});
        QCOMPARE(form->Cds_Aliq->recordCount(), 2);
        answer = true;
        QTest::keyClick(form->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(form->Cds_Aliq->recordCount(), 1);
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
        // Row 1 is the exempt one, since the taxed row was added later and lies above it. The new
        // value is 100750 cents and the sum 2 + 1007,5 = 1009,5.
        QVERIFY(model->setData(model->index(1, 2), u"1.007,5"_s));
        QCOMPARE(form->Cds_Aliq->moneyAt(1, Totalizers::ListField::valor), 100750_cents);
        QCOMPARE(form->ed_VendaBruta->text(), u"1009,5"_s);
        QCOMPARE(form->TotalGeral(), u"1009,5"_s);
        // A refused text makes setData() return false and is reported once.
        QVERIFY(!model->setData(model->index(1, 2), u"x"_s));
        QCOMPARE(errors, QStringList{u"'x' não é um valor numérico válido."_s});

        // Rates as the rate box takes them, and only for a taxed row.
        QVERIFY(model->setData(model->index(0, 1), u"7"_s));
        QCOMPARE(model->index(0, 1).data().toString(), u"7,00"_s);
        QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
        // The exempt row's rate cell does not offer editing at all, which keeps a rate from
        // getting into a row that may not have one.
        QVERIFY(!(model->flags(model->index(1, 1)) & Qt::ItemIsEditable));

        // The category is chosen from the list's categories; one without a rate drops it.
        const QModelIndex category = model->index(0, 0);
        form->DBGrid1->setFocus();
        form->DBGrid1->setCurrentIndex(category);
        form->DBGrid1->edit(category);
        auto *editor = qobject_cast<QComboBox *>(form->DBGrid1->indexWidget(category));
        QVERIFY(editor);
        // The same 19 categories as in Cb_TotParcial.
        QCOMPARE(editor->count(), 19);
        QCOMPARE(editor->currentText(), u"Tributado ICMS"_s);
        editor->setCurrentIndex(editor->findText(u"OPNF"_s));
        // Commits as leaving the cell would. The new category has no rate, so the 7,00 becomes
        // 0,00, and since OPNF is not summed the 2 drops out: 1009,5 - 2 = 1007,5.
        QVERIFY(form->DBGrid1->commitEdit());
        QCOMPARE(model->index(0, 0).data().toString(), u"OPNF"_s);
        QCOMPARE(model->index(0, 1).data().toString(), u"0,00"_s);
        QCOMPARE(form->ed_VendaBruta->text(), u"1007,5"_s);
        QCOMPARE(errors.size(), 1);
    }

    // The export rewrites an amount box still being typed in, as leaving it would:
    // the document carries what the check compared.
    void exportRewritesTheAmountBoxes()
    {
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1234,5"_s);
        form->PNGButton6Click();
        // Typing nothing just moves the focus here; the selection made next lets the new text
        // replace the sum written by the program.
        typeInto(form->ed_VendaBruta, QString());
        form->ed_VendaBruta->selectAll();
        // The text stays unformatted, because the box is not left before the export starts.
        // Rewritten, it reads 1.234,50 and agrees with the row of 1234,5; the third decimal must
        // not reach the document.
        QTest::keyClicks(form->ed_VendaBruta, u"1234,504"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(form->ed_VendaBruta->text(), u"1.234,50"_s);
        QCOMPARE(form->ed_gtFinal->text(), u"1.234.567,89"_s);
        QCOMPARE(readDocument(
                     folder.filePath(u"Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml"_s)),
            golden("export-gross-sales-typed.xml"));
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
        // The entry boxes hold a second row of 2, ready to be added by two of the three commands.
        choose(form->Cb_TotParcial, u"Isento ISSQN"_s);
        form->ed_valor->setText(u"2"_s);
        // "7,5" is typed into the cell but not committed, so the list still holds 1 when the
        // command starts.
        QVERIFY(editValueCell(0, u"7,5"_s));
        if (command.isEmpty())
            QTest::keyClick(form->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        else
            QTest::mouseClick(child(command), Qt::LeftButton);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QVERIFY(!form->DBGrid1->isEditing());
        // Adding puts the new row above the edited one, which moves to index 1; an export adds
        // none and it stays at 0. The last index fits both cases.
        const int edited = form->Cds_Aliq->recordCount() - 1;
        QCOMPARE(form->Cds_Aliq->moneyAt(edited, Totalizers::ListField::valor), 750_cents);
        if (command == u"PNGButton4") {
            QFile written(
                folder.filePath(u"Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml"_s));
            QVERIFY(written.open(QIODevice::ReadOnly));
            // The document writes the amount with a point and without a padded decimal, unlike the
            // boxes.
            QVERIFY(written.readAll().contains("<Tipo>IcmsIsento1</Tipo><Valor>7.5</Valor>"));
        } else {
            // 7,5 from the open editor and 2 from the new row; with the old cell value the sum
            // would be 3.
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
        // Becomes null by itself if the grid destroys the editor. It is checked before the plain
        // pointer is used again below.
        const QPointer<QLineEdit> guard(editor);
        if (command.isEmpty())
            QTest::keyClick(editor, Qt::Key_Return);
        else if (command == u"Cb_Marca")
            form->Cb_Marca->setFocus(Qt::MouseFocusReason);
        else
            QTest::mouseClick(child(command), Qt::LeftButton);
        // Lets the modal box close and any late event arrive, so that a second message would be
        // seen.
        QTest::qWait(20);
        QCOMPARE(errors, QStringList{u"'x' não é um valor numérico válido."_s});
        QVERIFY(guard);
        QVERIFY(form->DBGrid1->isEditing());
        QCOMPARE(editor->text(), u"x"_s);
        // The window's focus (offscreen, no window is active again once the box closed).
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(editor));
        QCOMPARE(form->Cds_Aliq->recordCount(), 1);
        // The list keeps the 100 cents from before, and the folder below must be empty: a refused
        // cell stops the export before it writes.
        QCOMPARE(form->Cds_Aliq->money(Totalizers::ListField::valor), 100_cents);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
    }

    // Texts the program writes are shown from their beginning, however long.
    void programTextsShowTheirStart_data()
    {
        QTest::addColumn<HeaderField>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("brand with blanks") << HeaderField::Marca << u"Cb_Marca"_s << u"BEMATECH            "_s;
        QTest::newRow("model") << HeaderField::Modelo << u"Cb_Modelo"_s << u"MP-4200 TH FI II    "_s;
        QTest::newRow("serial number") << HeaderField::NFabricacao << u"ed_nFabricacao"_s << u"BE091410100011234567"_s;
    }
    void programTextsShowTheirStart()
    {
        QFETCH(HeaderField, field);
        QFETCH(QString, name);
        QFETCH(QString, text);
        ReductionHeader header = *form->readHeader();
        HeaderFields::setText(header, field, text);
        form->showHeader(header);
        QWidget *w = child(name);
        // The named control is a line edit or an editable combo box; for the latter its inner line
        // edit holds the cursor.
        auto *edit = qobject_cast<QLineEdit *>(w);
        if (!edit)
            edit = qobject_cast<QComboBox *>(w)->lineEdit();
        QCOMPARE(edit->text(), text);
        // A line edit scrolls to keep its cursor visible, so a cursor at 0 is what brings the
        // beginning of a long text into view.
        QCOMPARE(edit->cursorPosition(), 0);
    }

    // A box or a cell narrower than its text shows the whole text as its tooltip; one
    // whose text fits shows none.
    void cutTextShowsWholeAsTooltip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row"); // a grid row; -1 for a box
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("whole"); // empty when the text fits
        QTest::newRow("serial number") << u"ed_nFabricacao"_s << -1 << 0 << u"DR0911BR000000275968"_s;
        QTest::newRow("short CRZ") << u"ed_Crz"_s << -1 << 0 << QString();
        QTest::newRow("imported model") << u"Cb_Modelo"_s << -1 << 0 << u"ECF-IF QB4000 VERS 2"_s;
        QTest::newRow("category box") << u"Cb_TotParcial"_s << -1 << 0 << QString();
        QTest::newRow("category cell") << u"DBGrid1"_s << 0 << 0 << u"Cancelamento ISSQN"_s;
        QTest::newRow("amount cell") << u"DBGrid1"_s << 0 << 2 << QLocale().toCurrencyString(1234567.89);
        QTest::newRow("rate cell") << u"DBGrid1"_s << 0 << 1 << QString();
    }
    void cutTextShowsWholeAsTooltip()
    {
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, whole);
        ReductionHeader header = *form->readHeader();
        // One long and one short text are shown in boxes, so that both outcomes of the rule occur
        // in the same window.
        header.nFabricacao = u"DR0911BR000000275968"_s;
        header.crz = u"0123"_s;
        header.modelo = u"ECF-IF QB4000 VERS 2"_s;
        form->showHeader(header);
        addRow(u"Cancelamento ISSQN"_s, {}, u"1234567,89"_s);
        QWidget *w = child(name);
        QPoint at = w->rect().center();
        // Cells are not widgets: the viewport receives the request, and the middle of the cell in
        // viewport coordinates tells which one is meant.
        if (row >= 0) {
            auto *grid = qobject_cast<TDBGrid *>(w);
            w = grid->viewport();
            at = grid->visualRect(grid->model()->index(row, column)).center();
        }
        QCOMPARE(tooltipAt(w, at), whole);
    }

    void statusSentenceTooLongShowsWholeAsTooltip()
    {
        // A folder of its own, removed at the end of the test; cleanup() looks after the shared
        // one only. The 120 letters make the sentence with the path longer than the status line.
        QTemporaryDir deep;
        const QString longFolder = deep.filePath(QString(120, u'p'));
        QVERIFY(QDir().mkpath(longFolder));
        // Replaces the environment from init(), this time with an opener that does nothing.
        form->setExportEnvironment({longFolder, [](const QString &) {}, {}});
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QVERIFY(form->Label21->text().startsWith(u"Arquivo gravado em"_s));
        QCOMPARE(tooltipAt(form->Label21, {10, 10}), form->Label21->text());
        // A successful add empties the status line, so the tooltip must be gone along with the
        // sentence.
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        QCOMPARE(tooltipAt(form->Label21, {10, 10}), QString());
    }

    void failedChecksReportInTheStatusLine_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::newRow("one field") << u"ed_Cro"_s << u"140500"_s << u"Preencha o Campo Destacado."_s;
        // The second empty field is the time box, given no digits; the message changes to its
        // plural form.
        QTest::newRow("two fields") << u"ed_Cro"_s << QString() << u"Preencha os Campos em Destaque."_s;
        // Six digits fill the mask, so the box itself has no objection; the hour of 25 is found by
        // the check before the export.
        QTest::newRow("time") << QString() << u"250000"_s << u"Hora Informada é inválida."_s;
    }
    void failedChecksReportInTheStatusLine()
    {
        QFETCH(QString, emptied);
        QFETCH(QString, time);
        QFETCH(QString, message);
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        // The complete time typed by typeHeader() is removed before the one from the table is set.
        form->medt_HoraEmissao->clear();
        form->medt_HoraEmissao->setText(time);
        if (!emptied.isEmpty())
            child<QLineEdit>(emptied)->clear();
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text(), message);
        if (!emptied.isEmpty())
            QCOMPARE(background(child(emptied)), Highlight);
        // Colour marks empty fields: a time that is filled in but wrong is told in the sentence
        // and stays white.
        QCOMPARE(background(form->medt_HoraEmissao), time.isEmpty() ? Highlight : QColor(Qt::white));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
    }

    // A failure in red, the file written in the window's own text colour, and red
    // again for the next failure: each sentence replaces the one before.
    void statusLineSaysWhatTheExportDid()
    {
        const QColor normal = form->palette().color(QPalette::WindowText);
        // If the normal text colour were red already, the comparisons below could not tell success
        // from failure.
        QVERIFY(normal != QColor(255, 0, 0));
        // Reads the colour anew at each call, since the same label is checked after three exports.
        auto tone = [this] { return form->Label21->palette().color(QPalette::WindowText); };
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        form->ed_Cro->clear();
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text(), u"Preencha o Campo Destacado."_s);
        QCOMPARE(tone(), QColor(255, 0, 0));

        typeInto(form->ed_Cro, u"3"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        // The sentence shows the path with the separators of the platform, so the expected path is
        // converted too.
        const QString written = QDir::toNativeSeparators(
            folder.filePath(u"Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml"_s));
        QVERIFY(QFile::exists(written));
        QCOMPARE(form->Label21->text(), u"Arquivo gravado em \"%1\"."_s.arg(written));
        QCOMPARE(tone(), normal);

        // Breaks a header that has just been exported, which proves that the sentence and colour
        // of a success do not linger.
        form->medt_HoraEmissao->setText(u"250000"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text(), u"Hora Informada é inválida."_s);
        QCOMPARE(tone(), QColor(255, 0, 0));
    }

    // A day without sales: right after the start, with no row, the gross sales of
    // 0,00 agree with the empty list, and the reduction is exported; gross sales
    // typed by hand for the empty list do not agree.
    // Text pasted into a box with a character the document cannot carry is refused on
    // export, the box highlighted, nothing written.
    void pastedControlCharacterIsRefused()
    {
        typeHeader();
        // setText() brings in the carriage return as a program can, without a key press. The
        // message names it by its code point, as it has no visible form.
        form->ed_nECF->setText(u"001\r"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text(), u"O campo Nº ECF contém um caractere que o XML não aceita (U+000D)."_s);
        QCOMPARE(background(form->ed_nECF), Highlight);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
    }

    void dayWithoutSalesRightAfterStart()
    {
        // No row is added on purpose: an empty list sums to zero, which equals the "0,00" the
        // gross sales show at the start.
        typeHeader();
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        const QString name = u"Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml"_s;
        QCOMPARE(readDocument(folder.filePath(name)), golden("export-no-rows.xml"));
        // The first file has to go, because the second attempt would use the same name, and its
        // absence at the end shows that nothing was written.
        QVERIFY(QFile::remove(folder.filePath(name)));

        form->PNGButton6Click();
        // 1,00 against a sum of 0: the export is refused with a sentence in the status line.
        form->ed_VendaBruta->setText(u"1,00"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text(), u"A Soma dos Totalizadores não bate com o valor da Venda Bruta."_s);
        QVERIFY(!QFile::exists(folder.filePath(name)));
    }

    void successfulAddClearsTheStatusLine()
    {
        // Exporting a blank header is the quickest way to get a message that the following add can
        // clear.
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QVERIFY(!form->Label21->text().isEmpty());
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        QCOMPARE(form->Label21->text(), QString());
    }

    void titleBarStartsTheMoveOnlyOnItsOwnSurface()
    {
        const QPoint start = form->pos();
        // Offscreen there is no window manager: the window follows the mouse itself.
        QTest::mousePress(form->Panel1, Qt::LeftButton, {}, QPoint(500, 20));
        // The move event is built by hand to carry the held left button. From (500, 20) to (520,
        // 30) the pointer travels by (20, 10), and the window must follow by the same amount.
        QMouseEvent move(QEvent::MouseMove, QPointF(520, 30), form->Panel1->mapToGlobal(QPointF(520, 30)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->Panel1, &move);
        QTest::mouseRelease(form->Panel1, Qt::LeftButton, {}, QPoint(520, 30));
        QCOMPARE(form->pos(), start + QPoint(20, 10));

        const QPoint moved = form->pos();
        // The press lands on the picture or the caption, and the move is still delivered to
        // Panel1. As the panel saw no press of its own, it must not start a move.
        for (QWidget *w : {static_cast<QWidget *>(form->Image1), static_cast<QWidget *>(form->Label16)}) {
            QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
            QMouseEvent drag(QEvent::MouseMove, QPointF(25, 25), w->mapToGlobal(QPointF(25, 25)), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form->Panel1, &drag);
            QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(25, 25));
        }
        QCOMPARE(form->pos(), moved);
    }

    void closeButtonEndsWithExitCodeZero_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("close button") << false;
#ifndef Q_OS_WIN
        // Windows keeps Alt+F4 from the program and closes the window itself, which
        // ends the program as closing it by the system does (scripts/check-windows
        // presses it on the packaged program); elsewhere the program's own key
        // closes it where no window manager does.
        QTest::newRow("Alt+F4") << true;
#endif
    }
    void closeButtonEndsWithExitCodeZero()
    {
        QFETCH(bool, byKey);
        // An unsaved row is in the list, so this also shows that closing raises no error over it.
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        // exec() blocks until the loop ends, so the key or click is queued first and takes place
        // inside the running loop.
        QTimer::singleShot(0, form, [this, byKey] {
            if (byKey)
                QTest::keyClick(form->windowHandle(), Qt::Key_F4, Qt::AltModifier);
            else
                QTest::mouseClick(form->PNGButton1, Qt::LeftButton);
        });
        // Should the button not end the loop, end it with a code that fails the test.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(errors.isEmpty());
    }
};

// Provides main() with a QApplication and runs the slots of the class. The include after it brings
// in the generated meta-object code, which is needed because a class with Q_OBJECT is declared in
// a source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
