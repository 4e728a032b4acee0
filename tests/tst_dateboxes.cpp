#include "core/ReductionHeader.h"
#include "support/Locale.h"
#include "support/WindowFixture.h"
#include "ui/ComboBox.h"
#include "ui/DateTimePicker.h"
#include "ui/FormLayout.h"
#include "ui/MaskEdit.h"
#include "ui/PNGButton.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What every control of the window holds, by name, the date boxes as they show.
QHash<QString, QString> textsOf(const TForm1 &form)
{
    QHash<QString, QString> texts;
    for (const FormLayout::Control &c : FormLayout::Controls) {
        const auto *w = form.findChild<const QWidget *>(c.name.toString());
        if (const auto *mask = qobject_cast<const TMaskEdit *>(w))
            texts.insert(c.name.toString(), mask->maskedText());
        else if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            texts.insert(c.name.toString(), edit->text());
        else if (const auto *combo = qobject_cast<const QComboBox *>(w))
            texts.insert(c.name.toString(), combo->currentText());
        else if (const auto *picker = qobject_cast<const QDateEdit *>(w))
            texts.insert(c.name.toString(), picker->text());
    }
    return texts;
}

const QDate Start(2018, 7, 26);

} // namespace

// A date typed into a date box as an operator reads it off a printed reduction: it
// lands in that box, whole, or is refused with a sentence; no key goes to another box.
class TestDateBoxes : public QObject, WindowFixture
{
    Q_OBJECT

private:
    TDateTimePicker *picker(const QString &name) const { return form->findChild<TDateTimePicker *>(name); }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }
    void init() { start(); }
    void cleanup() { stop(); }

    void startDatesAndRange()
    {
        for (const char *name : {"DateTimePicker1", "DateTimePicker2"}) {
            TDateTimePicker *box = picker(QLatin1StringView(name));
            QCOMPARE(box->date(), Start);
            QCOMPARE(box->text(), u"26/07/2018"_s);
            QCOMPARE(box->minimumDate(), QDate(1990, 1, 1));
            QCOMPARE(box->maximumDate(), QDate(2099, 12, 31));
        }
    }

    // Every way of typing a date, from every place of the cursor in either box.
    // A refused typing leaves the date the box had, says why, and keeps the cursor
    // in the box.
    void typedDates_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected"); // invalid: refused
        const QDate printed(2026, 12, 15);
        const std::pair<const char *, QDate> ways[] = {
            {"15/12/2026", printed},
            {"15122026", printed},
            {"15-12-2026", printed},
            {"15.12.2026", printed},
            {"15/12/26", printed}, // a two-digit year is one of 20xx
            {"151226", printed},
            {"5/1/2026", QDate(2026, 1, 5)}, // a short day or month ends at its separator
            {"5122026", QDate(2026, 12, 5)}, // a day from 4 has one digit
            {"32/12/2026", QDate()},
            {"15/13/2026", QDate()},
            {"31/02/2026", QDate()},
            {"15/12/2100", QDate()}, // past the dates a reduction can carry
            {"15/12/202", QDate()}, // a year of three digits
        };
        for (const char *box : {"DateTimePicker1", "DateTimePicker2"}) {
            for (const auto &[typed, expected] : ways) {
                for (int cursor = 0; cursor <= 10; ++cursor) {
                    QTest::addRow("%s, %s, cursor at %d", box, typed, cursor)
                        << QString::fromLatin1(box) << cursor << QString::fromLatin1(typed) << expected;
                }
            }
        }
        // Fewer sections than a date: typing replaces the section the cursor is in
        // and goes on into the next ones.
        const std::tuple<int, const char *, QDate> sections[] = {
            {0, "16", QDate(2018, 7, 16)},
            {4, "06", QDate(2018, 6, 26)},
            {4, "16", QDate()}, // no month 16
            {8, "2026", QDate(2026, 7, 26)},
            {8, "26", QDate(2026, 7, 26)},
            {8, "1990", QDate(1990, 7, 26)},
            {8, "1989", QDate()},
            {4, "12/2026", QDate(2026, 12, 26)},
            {3, "2/26", QDate(2026, 2, 26)},
            {0, "/12", QDate(2018, 12, 26)}, // a separator first moves to the month
        };
        for (const auto &[cursor, typed, expected] : sections) {
            QTest::addRow("DateTimePicker1, %s, cursor at %d", typed, cursor)
                << u"DateTimePicker1"_s << cursor << QString::fromLatin1(typed) << expected;
        }
    }
    void typedDates()
    {
        QFETCH(QString, box);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        TDateTimePicker *date = picker(box);
        QHash<QString, QString> others = textsOf(*form);
        others.remove(box);

        date->setFocus(Qt::MouseFocusReason);
        date->findChild<QLineEdit *>()->setCursorPosition(cursor); // where a click leaves it
        QTest::keyClicks(date, typed);
        QTest::keyClick(date, Qt::Key_Tab); // leaving ends the typing
        QCoreApplication::processEvents();

        if (expected.isValid()) {
            QCOMPARE(errors, QStringList());
            QCOMPARE(date->date(), expected);
            QCOMPARE(date->text(), expected.toString(u"dd/MM/yyyy"));
            QVERIFY(QApplication::focusWidget() != date);
        } else {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.constFirst().endsWith(u"não é uma data de 01/01/1990 a 31/12/2099; a data voltou a "
                                                  u"26/07/2018."_s),
                qPrintable(errors.constFirst()));
            QCOMPARE(date->date(), Start);
            QCOMPARE(date->text(), u"26/07/2018"_s);
            QCOMPARE(QApplication::focusWidget(), date);
        }
        QHash<QString, QString> after = textsOf(*form);
        after.remove(box);
        QCOMPARE(after, others);
    }

    // Shift+Tab comes into the year, which the digits typed replace: a two-digit
    // year stays 20xx when the box is left, never the year it had.
    void backIntoTheYear()
    {
        form->ed_Cro->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->ed_Cro, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form->DateTimePicker1);
        QTest::keyClicks(form->DateTimePicker1, u"26"_s);
        QTest::keyClick(form->DateTimePicker1, Qt::Key_Backtab);
        QCOMPARE(form->DateTimePicker1->date(), QDate(2026, 7, 26));
        QCOMPARE(QApplication::focusWidget(), form->ed_codUser);
    }

    // Escape abandons a typing, Backspace takes back its last key.
    void typingTakenBack()
    {
        TDateTimePicker *date = form->DateTimePicker1;
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(date, u"15/12/2"_s);
        QTest::keyClick(date, Qt::Key_Escape);
        QCOMPARE(date->date(), Start);
        QCOMPARE(date->text(), u"26/07/2018"_s);
        date->findChild<QLineEdit *>()->setCursorPosition(0);
        QTest::keyClicks(date, u"15/12/2027"_s);
        QTest::keyClick(date, Qt::Key_Backspace);
        QTest::keyClicks(date, u"6"_s);
        QTest::keyClick(date, Qt::Key_Tab);
        QCOMPARE(date->date(), QDate(2026, 12, 15));
        QCOMPARE(errors, QStringList());
    }

    // A date typed and not yet left is the date the export writes, or it is refused.
    void exportEndsTheTyping()
    {
        TDateTimePicker *date = form->DateTimePicker1;
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(date, u"15/13"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(date->date(), Start);
        QCOMPARE(form->Label21->text(), QString()); // the export went no further
    }
};

QTEST_MAIN(TestDateBoxes)
#include "tst_dateboxes.moc"
