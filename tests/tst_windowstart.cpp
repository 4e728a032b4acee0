// The window at start and on the screen: its place and scale, its controls and
// their texts, the keyboard order, the pop-ups made when first opened, the title
// bar's move and the close button.
#include "support/WindowFixture.h"
#include "ui/FormLayout.h"
#include "ui/TitleBar.h"
#include "ui/Translations.h"
#include "ui/WindowScale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

// Compares the newly started window with fixed geometry, texts, focus, fonts and colours, then
// works it with simulated keys and clicks and checks what changed. Qt Test calls init() and
// cleanup() around every test function and again for each row of a table, so each case begins with
// start() anew. A function whose name ends in _data fills the table that its namesake fetches by
// column name; the two must agree on names and types. The tests of placement and scale hand plain
// rectangles and numbers to FormLayout and WindowScale and leave the form alone.
class TestWindowStart : public QObject, WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, ahead of the first start(), so what it sets up holds for all the cases.
    void initTestCase() { prepareApplication(); }
    void init() { start(); }
    void cleanup() { stop(); }

    // The rule behind the rows: a window that fits stays where it is, and one that crosses an edge
    // is shifted just far enough to lie inside, without being shrunk.
    void placeWithinTheScreen_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("placed");
        const QRect shop(0, 0, 1366, 768);
        QTest::newRow("fits where it is") << QRect(350, 100, 931, 337) << shop << QPoint(350, 100);
        // 350 + 931 = 1281 passes the right edge at 1093, so x becomes 1093 - 931 = 162; y stays,
        // as 100 + 337 = 437 is within 614.
        QTest::newRow("crosses the right edge")
            << QRect(350, 100, 931, 337) << QRect(0, 0, 1093, 614) << QPoint(162, 100);
        // 100 + 742 = 842 passes 768, so y becomes 768 - 742 = 26.
        QTest::newRow("enlarged, crosses the bottom") << QRect(350, 100, 931, 742) << shop << QPoint(350, 26);
        // The free area begins at y 32, not 0, so a window at y 10 is pushed down to 32.
        QTest::newRow("a panel along the top")
            << QRect(350, 10, 931, 337) << QRect(0, 32, 1366, 736) << QPoint(350, 32);
        // Where the window is larger than the area both edges cannot be kept, and the top or left
        // one wins. Pulling the bottom in would give y 600 - 742 = -142 and take the title bar off
        // the screen, so y is 0.
        QTest::newRow("taller than the area") << QRect(350, 100, 931, 742) << QRect(0, 0, 1366, 600) << QPoint(350, 0);
        QTest::newRow("wider than the area") << QRect(350, 100, 931, 337) << QRect(0, 0, 800, 600) << QPoint(0, 100);
        // This area runs from x 1366 to 2459 and the window ends at 1281, wholly to its left, so
        // it moves to the area's own left edge.
        QTest::newRow("on a screen to the right")
            << QRect(350, 100, 931, 337) << QRect(1366, 0, 1093, 614) << QPoint(1366, 100);
    }

    void placeWithinTheScreen()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, area);
        QFETCH(QPoint, placed);
        // The expected rectangle takes the window's own size, so a placement that also resized
        // would fail.
        QCOMPARE(FormLayout::placeWithin(window, area), QRect(placed, window.size()));
    }

    // The scale the window is shown at: the screen's own where the window, its least
    // height after an import included, fits the free area above a taskbar (which
    // grows with the scale); else the largest step below it that fits, or 100 %.
    void windowScaleFitsTheScreen_data()
    {
        // Screen sizes are in physical pixels, so the window's width of 931 has to be multiplied
        // by the scale before it is held against them.
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<qreal>("screenScale");
        QTest::addColumn<qreal>("scale");
        const QSize small(1024, 768);
        const QSize shop(1366, 768);
        const QSize wide(1920, 1080);
        QTest::newRow("1024 x 768 at 100 %") << small << 1.0 << 1.0;
        // 931 x 1.25 is about 1164, wider than 1024, so the scale drops to 100 %.
        QTest::newRow("1024 x 768 at 125 %") << small << 1.25 << 1.0;
        QTest::newRow("1024 x 768 at 150 %") << small << 1.5 << 1.0;
        QTest::newRow("1366 x 768 at 100 %") << shop << 1.0 << 1.0;
        QTest::newRow("1366 x 768 at 125 %") << shop << 1.25 << 1.25;
        // 931 x 1.5 is about 1397 and too wide for 1366; the step at 1.25 needs about 1164 and
        // fits.
        QTest::newRow("1366 x 768 at 150 %") << shop << 1.5 << 1.25;
        QTest::newRow("1920 x 1080 at 125 %") << wide << 1.25 << 1.25;
        QTest::newRow("1920 x 1080 at 150 %") << wide << 1.5 << 1.5;
        QTest::newRow("1920 x 1080 at 200 %") << wide << 2.0 << 2.0;
        // At 2.5 the width would be about 2328; at 2.0 it is 1862, just within 1920.
        QTest::newRow("1920 x 1080 at 250 %") << wide << 2.5 << 2.0;
        // Even at 100 % the 931 pixels exceed 800. The search downwards stops at 1.0 all the same
        // and goes no smaller.
        QTest::newRow("800 x 600: too small at any") << QSize(800, 600) << 1.25 << 1.0;
        // 100 % is the floor of that search, not of the result: a screen that is itself at 75 %
        // keeps its scale.
        QTest::newRow("below 100 %") << small << 0.75 << 0.75;
    }

    void windowScaleFitsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(qreal, screenScale);
        QFETCH(qreal, scale);
        // The taskbar follows the screen's scale, not the one chosen for the window: at 150 % it
        // takes 60 pixels and leaves 768 - 60 = 708 in height.
        const int taskbar = qRound(40 * screenScale);
        QCOMPARE(WindowScale::fitting(screenScale, screen - QSize(0, taskbar)), scale);
    }

    void startUpWindow()
    {
        QCOMPARE(form->windowTitle(), u"Gera XML Redução Z"_s);
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form->size(), QSize(931, 337));
        QCOMPARE(form->pos(), QPoint(350, 100));
        // The cast is needed because QCOMPARE wants both sides to have the same type, and
        // focusWidget() returns a QWidget pointer.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->Cb_Marca));
        QCOMPARE(form->DateTimePicker1->date(), QDate(2018, 7, 26));
        QCOMPARE(form->DateTimePicker1->text(), u"26/07/2018"_s);
        QCOMPARE(form->DateTimePicker2->date(), QDate(2018, 7, 26));
        QCOMPARE(form->Cb_Marca->count(), 5);
        QCOMPARE(form->Cb_Marca->itemText(4), u"Zpm"_s);
        // No model is offered at start, though the five brands already are.
        QCOMPARE(form->Cb_Modelo->count(), 0);
        QCOMPARE(form->Cb_TotParcial->count(), 19);
        QVERIFY(!form->Cb_TotParcial->isEditable());
        // An index of -1 means that no category is preselected; as the box is not editable, one
        // can only be picked from its list.
        QCOMPARE(form->Cb_TotParcial->currentIndex(), -1);
        // maskedText() keeps the blanks and colons of an unfilled time. The export's tests use
        // this same text as an empty field, so the two have to stay alike.
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"  :  :  "_s);
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        for (const char *name : {"Panel1", "PNGButton1", "PNGButton2", "PNGButton3"})
            QCOMPARE(child(QLatin1StringView(name))->cursor().shape(), Qt::PointingHandCursor);
        for (const char *name : {"PNGButton4", "PNGButton6"})
            QCOMPARE(child(QLatin1StringView(name))->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(form->Label21->palette().color(QPalette::WindowText), TForm1::FailureColour);
        QCOMPARE(form->Label16->font().pixelSize(), 20);
        QVERIFY(form->Label16->font().bold());
        QCOMPARE(form->Label5->font().pixelSize(), 11);
        QCOMPARE(form->Label5->font().weight(), QFont::Light);
        QCOMPARE(form->Cds_Aliq->rowCount(), 0);
        QCOMPARE(form->TotalGeral(), u"0"_s); // the empty list sums to zero
        QCOMPARE(TForm1::HighlightColour, QColor(255, 221, 221)); // a light red
    }

    // What the window makes ready while it waits for the operator changes nothing it
    // shows, the disabled boxes included.
    void idleWorkChangesNothingShown()
    {
        // grab() renders the form with its child widgets, so the comparison at the end covers all
        // that is visible, pixel by pixel.
        const QImage before = form->grab().toImage();
        form->prepareWhenIdle();
        form->update();
        // The file dialog is the last thing made.
        QTRY_VERIFY(form->findChild<QFileDialog *>());
        // The wait above runs the event loop until the last piece of idle work is there, so this
        // second picture is taken after all of it.
        QCOMPARE(form->grab().toImage(), before);
    }

    // Geometry is relative to the parent widget, not to the window, which is how a button can
    // stand at y -1.
    void startUpControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        // The defaults describe the usual control: no text to check, enabled and visible. The name
        // serves both as the label of the row and as the key for child().
        auto row
            = [](const char *name, QRect geometry, const QString &text = {}, bool enabled = true, bool visible = true) {
                  QTest::newRow(name) << QString::fromLatin1(name) << geometry << text << enabled << visible;
              };
        row("Panel1", {0, 0, 931, 41});
        row("Image1", {3, 1, 40, 40});
        row("Label16", {49, 5, 194, 28}, u"Gera XML Redução Z"_s);
        row("PNGButton1", {904, 7, 23, 25});
        row("Panel2", {612, 221, 306, 26});
        row("PNGButton2", {242, -1, 33, 25});
        row("PNGButton3", {273, -1, 33, 25});
        row("Panel3", {0, 296, 931, 41});
        // The status line takes the bar's height: a long sentence goes on a second line.
        row("Label21", {7, 0, 880, 41}, QString());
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
        // The gross sales here and the rate further down start disabled, which keeps both out of
        // the Tab order until they are unlocked; keyboardOrder() relies on it.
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
        // The controls from here on exist but are hidden at start. GroupBox1, for one, would reach
        // from y 297 to 693, far past the window's height of 337.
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
        // A label's text is compared even when the expected one is empty, so Label21, the status
        // line, has to start blank.
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // Labels keep their place and grow to fit their text where the font is wider.
            QCOMPARE(w->pos(), geometry.topLeft());
            QVERIFY(w->width() >= geometry.width() && w->width() >= label->sizeHint().width());
            QCOMPARE(label->text(), text);
        } else {
            QCOMPARE(w->geometry(), geometry);
        }
        // For the other controls an empty expected text means no check: a row that passes
        // QString() for a box says nothing about what the box holds.
        if (!text.isEmpty() && !qobject_cast<QLabel *>(w))
            QCOMPARE(controlText(w), text);
        QCOMPARE(w->isEnabled(), enabled);
        // isVisible() is true only when the ancestors are shown as well, so a control inside a
        // hidden parent counts as hidden.
        QCOMPARE(w->isVisible(), visible);
    }

    void keyboardOrder()
    {
        const QStringList order{u"Cb_Marca"_s, u"Cb_Modelo"_s, u"ed_codUser"_s, u"DateTimePicker1"_s, u"ed_Cro"_s,
            u"ed_Crz"_s, u"DateTimePicker2"_s, u"medt_HoraEmissao"_s, u"ed_gtFinal"_s, u"ed_cooInicial"_s,
            u"ed_CooFinal"_s, u"ed_nFabricacao"_s, u"ed_nECF"_s, u"Cb_TotParcial"_s, u"ed_valor"_s, u"DBGrid1"_s};
        // Climbs from the focused widget to the nearest ancestor with a name, so focus on an
        // unnamed inner part is counted for the whole control. Without any focus it gives an empty
        // name, which matches no stop.
        auto owner = [this](QWidget *w) {
            while (w && w->objectName().isEmpty() && w != form)
                w = w->parentWidget();
            // the grid's viewport and a combo's line edit belong to their control
            return w ? w->objectName() : QString();
        };
        // The walk begins with whatever has the focus at start, so sixteen stops take fifteen Tab
        // presses and the first entry checks the initial focus too.
        QStringList walked{owner(QApplication::focusWidget())};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << owner(QApplication::focusWidget());
        }
        QCOMPARE(walked, order);

        // One step back from DBGrid1, the last stop, shows that the grid lets the focus go instead
        // of using the key for its own cells.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(owner(QApplication::focusWidget()), u"ed_valor"_s);

        // Unlocked boxes join the walk.
        form->PNGButton6Click();
        form->Cb_TotParcial->setFocus();
        // A taxed category enables the rate box, as PNGButton6Click() does for the gross sales.
        // Each then comes directly after the control that preceded the gap: ed_aliq after
        // Cb_TotParcial, ed_VendaBruta after medt_HoraEmissao.
        choose(form->Cb_TotParcial, u"Tributado ICMS"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(owner(QApplication::focusWidget()), u"ed_aliq"_s);
        form->medt_HoraEmissao->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(owner(QApplication::focusWidget()), u"ed_VendaBruta"_s);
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

    void popupsMadeWhenFirstOpened()
    {
        QFETCH(QString, control);
        // Looks through the whole form, not just the control under test, so a calendar made early
        // for either date box fails every row.
        QVERIFY(form->findChildren<QCalendarWidget *>().isEmpty());
        QWidget *owner = child(control);
        // Counts the direct children that are windows of their own, as a pop-up is even though the
        // box is its parent. The children are listed afresh at each call, so the count can go from
        // 0 before the click to 1 after it.
        const auto popups = [owner] {
            const QList<QWidget *> children = owner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            return std::count_if(children.begin(), children.end(), [](QWidget *w) { return w->isWindow(); });
        };
        QCOMPARE(popups(), 0);

        // Category and value are filled in beforehand so that Ctrl+Enter has a complete row to
        // add; the row is the evidence that the key got through.
        choose(form->Cb_TotParcial, u"Isento ICMS"_s);
        form->ed_valor->setText(u"12,5"_s);
        // A click on the arrow at the right end of the box.
        QTest::mouseClick(owner, Qt::LeftButton, {}, QPoint(owner->width() - 6, owner->height() / 2));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(popups(), 1);
        // The key is sent to the pop-up's own window, not to the form, because an open pop-up
        // takes the keyboard. The form's list must still gain its row.
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(form->Cds_Aliq->rowCount(), 1);
    }

    // The toolkit's own texts read in Portuguese; the program's stay as they are.
    void toolkitSpeaksPortuguese()
    {
        // The translation has to be in place before the buttons below are made, as they take their
        // standard texts from it.
        QVERIFY(installToolkitTranslations(*qApp));
        QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text(), u"Abrir"_s);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), u"Cancelar"_s);
        // createStandardContextMenu() leaves the menu to the caller, hence the owning pointer.
        std::unique_ptr<QMenu> menu(form->ed_Cro->createStandardContextMenu());
        QStringList actions;
        // Mnemonic and shortcut are cut off before comparing: "&Copiar\tCtrl+C" becomes "Copiar".
        for (const QAction *action : menu->actions())
            actions << action->text().remove(u'&').section(u'\t', 0, 0);
        QVERIFY2(actions.contains(u"Copiar"_s) && actions.contains(u"Colar"_s), qPrintable(actions.join(u", ")));
        QCOMPARE(form->Label5->text(), u"Dica: (Ctrl+Enter) Para Adicionar."_s);
        // The calendar names its months in Portuguese, whatever the machine's language.
        QCOMPARE(form->DateTimePicker1->calendarWidget()->locale().monthName(7), u"julho"_s);
    }

    void titleBarStartsTheMoveOnlyOnItsOwnSurface()
    {
        const QPoint start = form->pos();
        // Offscreen there is no window manager: the window follows the mouse itself.
        QTest::mousePress(form->Panel1, Qt::LeftButton, {}, QPoint(500, 20));
        // A move has no button that changes, so the event carries NoButton first and the held left
        // button second. From (500, 20) to (520, 30) is 20 to the right and 10 down, the shift
        // expected of the form.
        QMouseEvent move(QEvent::MouseMove, QPointF(520, 30), form->Panel1->mapToGlobal(QPointF(520, 30)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->Panel1, &move);
        QTest::mouseRelease(form->Panel1, Qt::LeftButton, {}, QPoint(520, 30));
        QCOMPARE(form->pos(), start + QPoint(20, 10));

        const QPoint moved = form->pos();
        // Qt passes a press that a child leaves unhandled on to its parent, so the panel could
        // take a press on the icon or title as the start of a move. The drag is therefore sent to
        // Panel1 itself, and the form must stay put.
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
        // With a row in the list the test also shows that closing a filled window neither waits
        // for an answer nor reports an error.
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        // The zero timer fires once exec() is running; a click before that would ask for the end
        // of a loop that had not begun.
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

// Creates the QApplication that widgets need. The .moc file is included because the Q_OBJECT class
// is defined in this source and not in a header.
QTEST_MAIN(TestWindowStart)
#include "tst_windowstart.moc"
