// The header's boxes: each value bound to its control, highlighted fields turning
// white, amounts reformatted or refused when left, the brand's models, the wheel,
// the rate box, the pencil, the time box and the tooltips of texts cut short.
#include "core/TextForms.h"
#include "support/AmountTexts.h"
#include "support/WindowFixture.h"
#include "ui/HeaderBinding.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QWheelEvent>

// Makes the enum known to Qt's meta-type system, so that it can be a column of a test table and
// QFETCH can read it back.
Q_DECLARE_METATYPE(HeaderField)

namespace {

// A header value as text: a date in ISO form, an amount as its box shows it.
QString valueText(const ReductionHeader &header, HeaderField field)
{
    // The kind of the field picks the accessor. Date and amount return from inside the switch,
    // while text leaves it and is read by the last line, so a further kind would need its own case
    // here and in setValueText.
    switch (HeaderFields::kindOf(field)) {
    case HeaderFields::Kind::Date:
        return HeaderFields::date(header, field).toString(Qt::ISODate);
    case HeaderFields::Kind::Amount: {
        const std::optional<Money> amount = HeaderFields::amount(header, field);
        // An amount can be absent, which is not the same as zero: no amount gives an empty text, a
        // zero gives the text of a zero amount.
        return amount ? TextForms::FormatAmount(*amount) : QString();
    }
    case HeaderFields::Kind::Text:
        break;
    }
    return HeaderFields::text(header, field);
}

// The reverse of valueText: takes the text form that valueText returns and stores it in the
// header, so a test row can hold a date, an amount or a plain text in one string column.
void setValueText(ReductionHeader &header, HeaderField field, const QString &text)
{
    switch (HeaderFields::kindOf(field)) {
    case HeaderFields::Kind::Date:
        // A text that is not an ISO date gives an invalid QDate, so the rows must write dates as
        // 2019-01-31.
        HeaderFields::setDate(header, field, QDate::fromString(text, Qt::ISODate));
        break;
    case HeaderFields::Kind::Amount:
        // The result is dereferenced without a check, so the caller must pass a text that reads as
        // an amount, such as 253,84; an empty text does not do for an amount field.
        HeaderFields::setAmount(header, field, *TextForms::readBoxAmount(text));
        break;
    case HeaderFields::Kind::Text:
        HeaderFields::setText(header, field, text);
        break;
    }
}

} // namespace

// Drives the window's header boxes as an operator would, by keys, focus changes and clicks, and
// also as the program does, through showHeader. Qt Test calls init and cleanup around every data
// row, so a row starts from a newly started window and cannot lean on what an earlier row typed.
class TestWindowFields : public QObject, WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, ahead of any window that init starts.
    void initTestCase() { prepareApplication(); }
    void init() { start(); }
    void cleanup() { stop(); }

    // Every header value is read from its own control and shown in it.
    void headerValuesBindToTheirControls_data()
    {
        QTest::addColumn<HeaderField>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed"); // as the operator types it; empty for a date
        QTest::addColumn<QString>("value"); // as the header holds it
        QTest::addColumn<QString>("shown"); // a value the program shows
        // The row's name doubles as the object name of the control, which the test looks up with
        // child(), so it must match the widget's name exactly.
        auto row = [](const char *name, HeaderField field, const QString &typed, const QString &value,
                       const QString &shown) {
            QTest::newRow(name) << field << QString::fromLatin1(name) << typed << value << shown;
        };
        // Four letters are typed and the whole brand is read: the box completes Daru to Daruma
        // from its list.
        row("Cb_Marca", HeaderField::Marca, u"Daru"_s, u"Daruma"_s, u"QUILLBROOK AUTOMACAO"_s);
        // The blank at the end belongs to the model's name and has to reach the header untrimmed.
        row("Cb_Modelo", HeaderField::Modelo, u"MACH "_s, u"MACH "_s, u"ECF-IF QB4000 VERS 2"_s);
        row("ed_codUser", HeaderField::CodUser, u"12"_s, u"12"_s, u"01"_s);
        row("DateTimePicker1", HeaderField::DataHora, QString(), u"2018-07-26"_s, u"2019-01-31"_s);
        row("ed_Cro", HeaderField::Cro, u"3"_s, u"3"_s, u"000003"_s);
        row("ed_Crz", HeaderField::Crz, u"0123"_s, u"0123"_s, u"000123"_s);
        row("DateTimePicker2", HeaderField::DataEmissao, QString(), u"2018-07-26"_s, u"2019-02-01"_s);
        // Four digits fill the hours and minutes; the header takes the masked text, with the
        // separators and two blanks where the seconds are missing.
        row("medt_HoraEmissao", HeaderField::HoraEmissao, u"1405"_s, u"14:05:  "_s, u"18:05:12"_s);
        // Nothing is typed here although the field is no date: the expected 0,00 is what the gross
        // sales show from the start.
        row("ed_VendaBruta", HeaderField::VendaBruta, QString(), u"0,00"_s, u"253,84"_s);
        // The box still holds 1234,5 when the header is read. The grouping and the second decimal
        // in the expected value come from valueText, which formats the amount.
        row("ed_gtFinal", HeaderField::GtFinal, u"1234,5"_s, u"1.234,50"_s, u"1.234.567,89"_s);
        row("ed_cooInicial", HeaderField::CooInicial, u"004400"_s, u"004400"_s, u"004401"_s);
        row("ed_CooFinal", HeaderField::CooFinal, u"004521"_s, u"004521"_s, u"004522"_s);
        row("ed_nFabricacao", HeaderField::NFabricacao, u"DR0911"_s, u"DR0911"_s, u"QB0911BR000000275968"_s);
        // The empty value checks the other direction too: showing it has to clear the 001 typed
        // just before.
        row("ed_nECF", HeaderField::NEcf, u"001"_s, u"001"_s, QString());
    }

    // Tests both directions in turn: first typed text is read into the header, then a header with
    // another value is shown and read back. One wrong pairing of field and control fails either
    // the value check or the comparison of the whole headers.
    void headerValuesBindToTheirControls()
    {
        QFETCH(HeaderField, field);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QWidget *w = child(name);
        // Taken before typing, as the reference for the fields that must stay as they were.
        const ReductionHeader before = *form->readHeader();
        if (!typed.isEmpty())
            typeInto(w, typed);
        ReductionHeader read = *form->readHeader();
        QCOMPARE(valueText(read, field), value);
        // Puts the old value of the tested field back into the header just read, so that comparing
        // the two headers whole looks only at the other fields.
        HeaderFields::copy(before, read, field);
        QCOMPARE(read, before); // no other value changed

        ReductionHeader header = *form->readHeader();
        setValueText(header, field, shown);
        form->showHeader(header);
        // A full round trip: what showHeader writes into the controls, readHeader must give back
        // unchanged, the other fields included.
        QCOMPARE(*form->readHeader(), header);
        // A date box's text depends on its display format, so its date is compared instead of its
        // text.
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
        // These are the eleven boxes that ValidaCampos counts as empty after the start. The gross
        // sales are left out because they show 0,00 and have a test of their own.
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
        // The call is needed for its effect as well as its count: it paints the empty boxes, and
        // without it there would be no highlight to lose.
        QCOMPARE(form->ValidaCampos(), 11); // all but the gross sales, which shows 0,00
        QWidget *w = child(name);
        QCOMPARE(background(w), Highlight);
        if (byProgram) {
            ReductionHeader header = *form->readHeader();
            // Finds the header field that belongs to the control's name, using the window's own
            // table of bindings rather than a second list kept here.
            for (const auto &[field, control] : HeaderBinding::HeaderControls) {
                if (control == name)
                    setValueText(header, field, field == HeaderField::GtFinal ? u"12,00"_s : u"12:00:00"_s);
            }
            // Shows the whole header, yet only the tested field has a new text. The boxes whose
            // text stays empty must keep their highlight, which the last check samples.
            form->showHeader(header);
        } else {
            // One character is enough, since it is the change of text that clears the highlight
            // and not a complete value: in the time box it leaves only 1 in the hours.
            typeInto(w, u"1"_s);
        }
        QCOMPARE(background(w), QColor(Qt::white));
        // The others stay highlighted.
        QCOMPARE(background(name == u"ed_Cro" ? form->ed_Crz : static_cast<QWidget *>(form->ed_Cro)), Highlight);
    }

    void grossSalesTurnsWhiteWhenSummed()
    {
        // Emptied first, because the 0,00 shown from the start would not count as a missing value
        // and ValidaCampos would leave the box white.
        form->ed_VendaBruta->clear();
        form->ValidaCampos();
        QCOMPARE(background(form->ed_VendaBruta), Highlight);
        addRow(u"Isento ICMS"_s, {}, u"10"_s);
        // The sum is written in the short form, 10 and not 10,00; two decimals appear only when
        // the box is edited and left.
        QCOMPARE(form->ed_VendaBruta->text(), u"10"_s);
        QCOMPARE(background(form->ed_VendaBruta), QColor(Qt::white));
    }

    void choosingACategoryTurnsWhite()
    {
        // The highlight is put on by hand, so the test depends only on the choice of a category
        // taking it away.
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
        QTest::newRow("value with comma") << u"ed_valor"_s << u"1234,5"_s << u"1.234,50"_s;
        // The point before three digits is read as a thousands separator, so 1.234,5 and 1234,5
        // end as the same 1.234,50.
        QTest::newRow("value with point") << u"ed_valor"_s << u"1.234,5"_s << u"1.234,50"_s;
        QTest::newRow("zero") << u"ed_valor"_s << u"0"_s << u"0,00"_s;
        QTest::newRow("negative") << u"ed_valor"_s << u"-3"_s << u"-3,00"_s;
        // Leaving an empty box must not turn it into 0,00, or a missing value would look like a
        // typed zero.
        QTest::newRow("empty stays empty") << u"ed_valor"_s << QString() << QString();
        QTest::newRow("rate") << u"ed_aliq"_s << u"18"_s << u"18,00"_s;
        // Amounts keep two decimals: the third decimal of 1234567,891 is gone once the box is
        // left.
        QTest::newRow("grand total") << u"ed_gtFinal"_s << u"1234567,891"_s << u"1.234.567,89"_s;
        QTest::newRow("gross sales") << u"ed_VendaBruta"_s << u"105"_s << u"105,00"_s;
        // Formatting a text that is already formatted must change nothing, so that visiting a box
        // repeatedly is harmless.
        QTest::newRow("already formatted") << u"ed_gtFinal"_s << u"1.234,50"_s << u"1.234,50"_s;
    }

    void reformatOnLeaving()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Unlocks the gross sales box; the next line enables the rate box. Both can be disabled,
        // and a disabled box takes no keys, so the rows for ed_VendaBruta and ed_aliq depend on
        // these two steps.
        form->PNGButton6Click();
        choose(form->Cb_TotParcial, u"Tributado ICMS"_s);
        auto *box = child<QLineEdit>(name);
        // Removes what the box shows from the start, such as the 0,00 of the gross sales, so that
        // the typed text stands alone.
        box->clear();
        typeInto(box, typed);
        // The reformatting hangs on the loss of focus, so nothing may be compared before the box
        // is left.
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
        // A single point followed by two digits fits neither reading: it does not group thousands,
        // and the decimal sign is the comma.
        QTest::newRow("decimal point") << u"ed_valor"_s << u"1500.50"_s << true;
    }

    void reformatRefusesText()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, modal);
        // Has to come before the box is left, since leaving it is what raises the error.
        if (modal)
            reportErrorsInModalBoxes();
        auto *edit = child<QLineEdit>(box);
        edit->clear();
        typeInto(edit, typed);
        leave();
        // Compares the whole list, so a refusal reported twice fails as well as one with another
        // sentence.
        QCOMPARE(errors, QStringList{TextForms::conversionErrorMessage(typed)});
        QCOMPARE(edit->text(), typed);
        // The window's focus, which it has again once a modal box has closed.
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(edit));
        QCOMPARE(edit->selectedText(), typed);

        // The modal box was a window of its own, so the form is made the active window again
        // before the application's focus is checked. Activation arrives through the event loop,
        // hence the retrying comparison that follows.
        if (modal)
            form->activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
        // The refused text is still selected, so this key replaces it: 12,50,3 becomes 5, and
        // leaving the box makes it 5,00. If the selection were lost, the 5 would be added to the
        // bad text and be refused again.
        QTest::keyClicks(edit, u"5"_s);
        leave();
        QCOMPARE(edit->text(), u"5,00"_s);
        // Still the one error from before: the corrected text was accepted without another report.
        QCOMPARE(errors.size(), 1);
    }

    // The one grammar: what the command line refuses in an option, a box refuses
    // with the same sentence, and keeps the text to be corrected.
    void boxRefusesWhatTheCommandLineRefuses_data()
    {
        QTest::addColumn<QString>("typed");
        // The texts come from a shared support list rather than from rows written here; each text
        // also serves as the name of its row.
        for (const QString &text : RefusedAmountTexts)
            QTest::newRow(qPrintable(text)) << text;
    }

    void boxRefusesWhatTheCommandLineRefuses()
    {
        QFETCH(QString, typed);
        typeInto(form->ed_gtFinal, typed);
        leave();
        // The expected sentence is built by the function in TextForms, not spelled out here, so
        // the box is held to the shared wording.
        QCOMPARE(errors, QStringList{TextForms::conversionErrorMessage(typed)});
        QCOMPARE(form->ed_gtFinal->text(), typed);
    }

    void brandFillsTheModelList_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QStringList>("models");
        QTest::newRow("Bematech") << u"Bematech"_s
                                  << QStringList{u"MP2000"_s, u"MP2100"_s, u"MP3000"_s, u"MP4000"_s, u"MP4200"_s,
                                         u"MP6000"_s, u"MP7000"_s};
        QTest::newRow("Daruma") << u"Daruma"_s
                                << QStringList{u"FS600"_s, u"FS700"_s, u"MACH "_s, u"MACH2 "_s, u"FS800I"_s};
        // The empty fourth entry is part of the list. brandChosenWithTheKeys counts on it when it
        // expects four models for Elgin.
        QTest::newRow("Elgin") << u"Elgin"_s << QStringList{u"FITLOGGERII"_s, u"QUICK"_s, u"KFISCAL"_s, QString()};
        QTest::newRow("Sweda") << u"Sweda"_s << QStringList{u"ST100"_s, u"ST120"_s, u"ST200"_s};
        QTest::newRow("Zpm") << u"Zpm"_s << QStringList{u"MT100"_s, u"MFDFIT1E"_s};
    }

    void brandFillsTheModelList()
    {
        QFETCH(QString, brand);
        QFETCH(QStringList, models);
        // Text left from before, so that the last check proves something: choosing a brand must
        // empty the model box and not only refill its list.
        form->Cb_Modelo->setEditText(u"typed model"_s);
        choose(form->Cb_Marca, brand);
        QStringList listed;
        for (int i = 0; i < form->Cb_Modelo->count(); ++i)
            listed << form->Cb_Modelo->itemText(i);
        QCOMPARE(listed, models);
        QCOMPARE(form->Cb_Modelo->currentText(), QString());
    }

    // The trailing blank is part of the list entry, and the box must not trim it once the entry is
    // chosen.
    void modelKeepsItsBlanks()
    {
        choose(form->Cb_Marca, u"Daruma"_s);
        choose(form->Cb_Modelo, u"MACH "_s);
        QCOMPARE(form->Cb_Modelo->currentText(), u"MACH "_s);
    }

    void brandChosenWithTheKeys()
    {
        form->Cb_Marca->setFocus();
        // No brand is chosen at the start, so the first Down lands on the first entry, and two
        // more reach Elgin. The model counts, 7 and then 4, show that the keys refill the list as
        // a choice with the mouse does.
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
        // The completed text equals a list entry, so the brand counts as chosen and its three
        // models are loaded.
        QTest::newRow("exact letters") << u"Swe"_s << u"Sweda"_s << 3;
        // The completion ignores letter case but keeps the typed b, giving bematech. That is not
        // the entry's exact spelling, so the model list ends up empty, not with Bematech's seven.
        QTest::newRow("other letter case") << u"b"_s << u"bematech"_s << 0;
        // With no completion, the models of the brand chosen before stay: the seven of Bematech.
        QTest::newRow("completes nothing") << u"X"_s << u"X"_s << 7;
    }

    void brandCompletedFromTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, models);
        choose(form->Cb_Marca, u"Bematech"_s);
        // Clears the text only. The row for X shows that the model list outlives this, which is
        // why it still expects seven entries.
        form->Cb_Marca->clearEditText();
        typeInto(form->Cb_Marca, typed);
        QCOMPARE(form->Cb_Marca->currentText(), text);
        QCOMPARE(form->Cb_Modelo->count(), models);
    }

    void brandSetByTheProgramLeavesTheModels()
    {
        choose(form->Cb_Marca, u"Zpm"_s);
        ReductionHeader header = *form->readHeader();
        header.marca = u"Bematech"_s;
        form->showHeader(header);
        QCOMPARE(form->Cb_Marca->currentText(), u"Bematech"_s);
        // Still the two models of Zpm, not the seven of Bematech: the list follows the operator's
        // choice, while a brand written by showHeader changes only the text.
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
        // Each box gets a definite value first, so that a step of the wheel has somewhere to go
        // and a change can be seen.
        choose(form->Cb_Marca, u"Daruma"_s);
        choose(form->Cb_Modelo, u"MACH "_s);
        choose(form->Cb_TotParcial, u"Isento ICMS"_s);
        QWidget *w = child(name);
        const QString before = controlText(w);
        // Moves the focus to a neutral box; the choices made above may have left it in the box
        // under test.
        form->ed_Cro->setFocus();
        if (focused)
            w->setFocus(Qt::MouseFocusReason);
        // As the text part under the pointer hands it on (a wheel sent by the test
        // goes to one widget only).
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        // An angle of -120 is one notch of an ordinary wheel, turned towards the user.
        QWheelEvent wheel(
            at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        // One line for both cases: the value must differ from before exactly when the box had the
        // focus.
        QCOMPARE(controlText(w) != before, focused);
        // Catches a side effect on the brand: had the wheel moved it unnoticed, the models would
        // have been refilled and the chosen one cleared.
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
        // Starts from a taxed category, so that a rate can stand in the box before the category
        // under test is chosen.
        choose(form->Cb_TotParcial, u"Tributado ISSQN"_s);
        form->ed_aliq->setText(u"5,00"_s);
        choose(form->Cb_TotParcial, category);
        QCOMPARE(form->ed_aliq->isEnabled(), enabled);
        // Disabling the box must not erase the rate, so switching to an exempt category and back
        // costs the operator nothing.
        QCOMPARE(form->ed_aliq->text(), u"5,00"_s);
    }

    void pencilUnlocksTheGrossSalesForGood()
    {
        QTest::mouseClick(form->PNGButton6, Qt::LeftButton);
        QVERIFY(form->ed_VendaBruta->isEnabled());
        QCOMPARE(form->ed_VendaBruta->text(), u"0,00"_s);
        // A second click must not lock the box again: the button unlocks and is no toggle. The row
        // added next must not lock it either, although it makes the window work out the sum.
        QTest::mouseClick(form->PNGButton6, Qt::LeftButton);
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        QVERIFY(form->ed_VendaBruta->isEnabled());
        form->ed_VendaBruta->clear();
        typeInto(form->ed_VendaBruta, u"99"_s);
        leave();
        QCOMPARE(form->ed_VendaBruta->text(), u"99,00"_s);
    }

    void escapeKeepsWhatAnEarlierVisitAccepted()
    {
        typeInto(form->medt_HoraEmissao, u"140500"_s);
        leave();
        // Lets the event loop run, so that work queued when the box was left is done before the
        // box is entered again.
        QTest::qWait(10);
        // The empty text types nothing; the call is there to put the focus back into the box.
        typeInto(form->medt_HoraEmissao, QString());
        // Places the cursor behind the last digit without selecting, so that Backspace removes one
        // digit and not the whole time.
        form->medt_HoraEmissao->end(false);
        QTest::keyClick(form->medt_HoraEmissao, Qt::Key_Backspace);
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"14:05:0 "_s);
        QTest::keyClick(form->medt_HoraEmissao, Qt::Key_Escape);
        // Escape goes back to the time accepted when the box was last left, 14:05:00, and not to
        // the empty mask the window started with.
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"14:05:00"_s);
        leave();
        QTest::qWait(10);
        QVERIFY(errors.isEmpty());
    }

    void timeBoxRefusesAnIncompleteTime()
    {
        typeInto(form->medt_HoraEmissao, u"1"_s);
        // The mask stays visible around the one digit: the hours hold 1 and a blank, the other
        // places are blank.
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"1 :  :  "_s);
        leave();
        // The comparison retries because the refusal may come only once the event loop runs; the
        // focus that returns to the box is awaited in the same way.
        QTRY_COMPARE(errors, QStringList{u"Valor inválido. Tecle Esc para desfazer a alteração."_s});
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->medt_HoraEmissao));

        // Escape abandons the change; then the box may be left.
        QTest::keyClick(form->medt_HoraEmissao, Qt::Key_Escape);
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"  :  :  "_s);
        leave();
        QTest::qWait(10);
        // No second report: the empty mask that Escape brought back is accepted, while a time
        // begun and not finished is refused.
        QCOMPARE(errors.size(), 1);
        QVERIFY(QApplication::focusWidget() != form->medt_HoraEmissao);
    }

    void timeBoxTakesDigitsOnly()
    {
        // Letters and the dash are dropped without using up a place, so the 1 and the 2 end up
        // side by side in the hours.
        typeInto(form->medt_HoraEmissao, u"ab1x2-"_s);
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"12:  :  "_s);
        form->medt_HoraEmissao->clear();
        // Six digits are enough: the cursor passes over the colons of the mask by itself.
        typeInto(form->medt_HoraEmissao, u"235959"_s);
        QCOMPARE(form->medt_HoraEmissao->maskedText(), u"23:59:59"_s);
        leave();
        QTest::qWait(10);
        QVERIFY(errors.isEmpty());
    }

    void untouchedTimeBoxMayBeLeft()
    {
        form->medt_HoraEmissao->setFocus();
        leave();
        QTest::qWait(10);
        QVERIFY(errors.isEmpty());
        // The next box depends on the lock: a disabled gross sales box cannot take the focus, so
        // it goes on to the grand total.
        QCOMPARE(QApplication::focusWidget(),
            static_cast<QWidget *>(form->ed_VendaBruta->isEnabled() ? form->ed_VendaBruta : form->ed_gtFinal));
    }

    void userNumberTakesDigitsOnly()
    {
        typeInto(form->ed_codUser, u"1a2-3"_s);
        QCOMPARE(form->ed_codUser->text(), u"123"_s);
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
        // The name may belong to a plain box or to a combo box. The cast gives null for a combo
        // box, and its inner line edit is then used instead.
        auto *edit = qobject_cast<QLineEdit *>(w);
        if (!edit)
            edit = qobject_cast<QComboBox *>(w)->lineEdit();
        QCOMPARE(edit->text(), text);
        // A line edit scrolls to keep its cursor in view, and setting a text leaves the cursor at
        // the end. Position 0 is therefore what makes a long text show its beginning.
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
        // The cell shows the amount as currency in the current locale, so the expected tooltip is
        // built with the same QLocale call.
        QTest::newRow("amount cell") << u"DBGrid1"_s << 0 << 2 << QLocale().toCurrencyString(1234567.89);
        // The row is added without a rate, so this cell has no text that could be cut.
        QTest::newRow("rate cell") << u"DBGrid1"_s << 0 << 1 << QString();
    }

    void cutTextShowsWholeAsTooltip()
    {
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, whole);
        // Long and short texts are put into the window together, and one row is added to the grid,
        // so the same setup serves the boxes and the cells.
        ReductionHeader header = *form->readHeader();
        header.nFabricacao = u"DR0911BR000000275968"_s;
        header.crz = u"0123"_s;
        header.modelo = u"ECF-IF QB4000 VERS 2"_s;
        form->showHeader(header);
        addRow(u"Cancelamento ISSQN"_s, {}, u"1234567,89"_s);
        QWidget *w = child(name);
        QPoint at = w->rect().center();
        if (row >= 0) {
            // A cell's rectangle is given in the coordinates of the grid's viewport, so the
            // viewport replaces the grid as the widget asked for the tooltip.
            auto *grid = qobject_cast<TDBGrid *>(w);
            w = grid->viewport();
            at = grid->visualRect(grid->model()->index(row, column)).center();
        }
        QCOMPARE(tooltipAt(w, at), whole);
    }
};

// Supplies main with a QApplication. The moc file included after it is needed because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestWindowFields)
#include "tst_windowfields.moc"
