#include "core/HeaderRules.h"
#include "support/CounterTexts.h"
#include "support/Documents.h"
#include "support/InProcessCommand.h"
#include "support/Locale.h"
#include "support/WindowFixture.h"
#include "ui/ComboBox.h"
#include "ui/HeaderBinding.h"
#include "ui/MaskEdit.h"
#include "ui/PNGButton.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HeaderField)

// The rules on what the operator gives the window, where the command line has the
// same rule with the same sentence: counters are digits, a COO range runs forwards,
// a date lies where a reduction's can; and where the cursor goes after a refusal.
class TestEntryRules : public QObject, WindowFixture
{
    Q_OBJECT

private:
    TEdit *counterBox(HeaderField field) const
    {
        return form->findChild<TEdit *>(HeaderBinding::controlOf(field).toString());
    }

    // Every required value given, with a time and gross sales the checks take.
    void fillHeader()
    {
        form->Cb_Marca->setEditText(u"Daruma"_s);
        form->Cb_Modelo->setEditText(u"MACH "_s);
        for (const auto &[field, text] : std::initializer_list<std::pair<HeaderField, QString>>{
                 {HeaderField::CodUser, u"1"_s}, {HeaderField::Cro, u"3"_s}, {HeaderField::Crz, u"0123"_s},
                 {HeaderField::GtFinal, u"1.234.567,89"_s}, {HeaderField::CooInicial, u"004400"_s},
                 {HeaderField::CooFinal, u"004521"_s}, {HeaderField::NFabricacao, u"DR0911BR000000275968"_s},
                 {HeaderField::NEcf, u"001"_s}})
            counterBox(field)->setText(text);
        form->medt_HoraEmissao->setFocus();
        form->medt_HoraEmissao->selectAll();
        QTest::keyClicks(form->medt_HoraEmissao, u"140500"_s);
    }

    QString exportedFile() const
    {
        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        return files.size() == 1 ? folder.filePath(files.constFirst()) : QString();
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }
    void init() { start(); }
    void cleanup() { stop(); }

    // A text that is no counter, pasted into a counter's box or given in the option
    // of the same value, is refused with one sentence that names the value and
    // quotes the text; the box keeps what it held.
    void counterTexts_data()
    {
        QTest::addColumn<HeaderField>("field");
        QTest::addColumn<QString>("option"); // empty: the window alone gives the value
        QTest::addColumn<QString>("text");
        const std::pair<HeaderField, const char *> values[] = {
            {HeaderField::CodUser, ""},
            {HeaderField::Cro, ""},
            {HeaderField::Crz, ""},
            {HeaderField::CooInicial, "--coo-inicial"},
            {HeaderField::CooFinal, "--coo-final"},
            {HeaderField::NEcf, "--ecf"},
        };
        for (const auto &[field, option] : values) {
            for (const QString &text : RefusedCounterTexts) {
                QTest::addRow("%s, %s", qPrintable(HeaderBinding::controlOf(field).toString()), qPrintable(text))
                    << field << QString::fromLatin1(option) << text;
            }
        }
    }
    void counterTexts()
    {
        QFETCH(HeaderField, field);
        QFETCH(QString, option);
        QFETCH(QString, text);
        TEdit *counter = counterBox(field);
        counter->setText(u"7"_s);
        counter->setFocus();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(counter, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(counter->text(), u"7"_s);
        const QString sentence = form->Label21->text();
        QVERIFY2(sentence.contains(HeaderFields::caption(field)) && sentence.contains(u'"' + text + u'"'),
            qPrintable(sentence));
        if (option.isEmpty())
            return;
        QStringList arguments{u"--exportar"_s, fiscalMemoryFile(u"two-reductions.txt"_s), u"--crz"_s, u"124"_s,
            u"--gt-final"_s, u"1"_s, u"--pasta"_s, folder.path(), option, text};
        if (option != u"--ecf")
            arguments << u"--ecf"_s << u"1"_s;
        const CommandRun run = runCommand(arguments);
        QCOMPARE(run.err, u"O valor de %1 não serve: %2\n"_s.arg(option, sentence));
        QVERIFY(run.code != CommandLine::Done); // the option is refused as it is read
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }

    // Digits paste; other characters typed are left out with a beep, and nothing is
    // said of them on the status line.
    void countersTakeDigits()
    {
        TEdit *cro = counterBox(HeaderField::Cro);
        cro->setFocus();
        QTest::keyClicks(cro, u"12/2026"_s);
        QCOMPARE(cro->text(), u"122026"_s);
        QGuiApplication::clipboard()->setText(u"000123"_s);
        QTest::keyClick(cro, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(cro->text(), u"122026000123"_s);
        QCOMPARE(form->Label21->text(), QString());
    }

    // A last COO below the first is refused by the export of either door, with the
    // same sentence, unless the counter turned over past 999999; the document
    // writes the COOs as given.
    void cooRange_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("refused");
        QTest::newRow("forwards") << u"004400"_s << u"004521"_s << false;
        QTest::newRow("one document") << u"004521"_s << u"004521"_s << false;
        QTest::newRow("backwards") << u"004521"_s << u"004400"_s << true;
        QTest::newRow("one back") << u"000002"_s << u"000001"_s << true;
        QTest::newRow("turned over") << u"999990"_s << u"000005"_s << false;
        QTest::newRow("turned over at once") << u"999999"_s << u"000001"_s << false;
        QTest::newRow("less than half the counter back") << u"400000"_s << u"000001"_s << true;
        QTest::newRow("less than half the counter over") << u"600000"_s << u"000001"_s << false;
        QTest::newRow("without leading zeros") << u"95"_s << u"100"_s << false;
    }
    void cooRange()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, refused);
        fillHeader();
        counterBox(HeaderField::CooInicial)->setText(first);
        counterBox(HeaderField::CooFinal)->setText(last);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        const QString status = form->Label21->text();
        const CommandRun run = runCommand({u"--exportar"_s, fiscalMemoryFile(u"two-reductions.txt"_s), u"--crz"_s,
            u"124"_s, u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s, u"--coo-inicial"_s, first, u"--coo-final"_s, last,
            u"--pasta"_s, folder.path()});
        if (refused) {
            QCOMPARE(status, u"O Coo Final (%1) é menor que o Coo Inicial (%2)."_s.arg(last, first));
            QCOMPARE(counterBox(HeaderField::CooFinal)->palette().color(QPalette::Base), TForm1::HighlightColour);
            QCOMPARE(QApplication::focusWidget(), counterBox(HeaderField::CooFinal));
            QCOMPARE(run.err, status + u'\n');
            QCOMPARE(run.code, int(CommandLine::Refused));
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
            return;
        }
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, int(CommandLine::Done));
        for (const QString &path : {run.out.trimmed(), status.section(u'"', 1, 1)}) {
            const QByteArray document = readDocument(path);
            QVERIFY2(document.contains("<Coo>" + last.toLatin1() + "</Coo>"), document.constData());
            QVERIFY2(document.contains("<PrimeiroCoo>" + first.toLatin1() + "</PrimeiroCoo>"), document.constData());
            QFile::remove(path);
        }
    }

    // The cursor goes where the operator corrects a refused export: the first box
    // left empty in the window's order (the pencil's box while it is locked takes
    // none), or the time box.
    void focusAfterARefusedExport_data()
    {
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("focus");
        QTest::newRow("one empty") << QStringList{u"ed_nECF"_s} << u"140500"_s << u"ed_nECF"_s;
        // The required-field check tests Crz after Coo Inicial; the window's order
        // has it first.
        QTest::newRow("two empty") << QStringList{u"ed_cooInicial"_s, u"ed_Crz"_s} << u"140500"_s << u"ed_Crz"_s;
        QTest::newRow("the time") << QStringList{} << u"250000"_s << u"medt_HoraEmissao"_s;
    }
    void focusAfterARefusedExport()
    {
        QFETCH(QStringList, emptied);
        QFETCH(QString, time);
        QFETCH(QString, focus);
        fillHeader();
        for (const QString &name : emptied)
            form->findChild<TEdit *>(name)->clear();
        form->medt_HoraEmissao->setFocus();
        form->medt_HoraEmissao->selectAll();
        QTest::keyClicks(form->medt_HoraEmissao, time);
        form->ed_valor->setFocus();
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QVERIFY(!form->Label21->text().isEmpty());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    // A reduction whose date no date box can hold is refused where it comes in,
    // with its sentence; the window keeps every value it showed.
    void dateTheBoxesCannotHold_data()
    {
        QTest::addColumn<QDate>("dataHora");
        QTest::addColumn<QDate>("dataEmissao");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("a year of three digits")
            << QDate(218, 7, 28) << QDate(2018, 7, 28)
            << u"A Data Hora 28/07/0218 está fora das datas que uma redução pode ter (01/01/1990 a 31/12/2099)."_s;
        QTest::newRow("before the first") << QDate(1989, 12, 31) << QDate(2018, 7, 28)
                                          << u"A Data Hora 31/12/1989 está fora das datas que uma redução pode ter "
                                             u"(01/01/1990 a 31/12/2099)."_s;
        QTest::newRow("the issue date") << QDate(2018, 7, 28) << QDate(2100, 1, 1)
                                        << u"A Data Emissão 01/01/2100 está fora das datas que uma redução pode ter "
                                           u"(01/01/1990 a 31/12/2099)."_s;
    }
    void dateTheBoxesCannotHold()
    {
        QFETCH(QDate, dataHora);
        QFETCH(QDate, dataEmissao);
        QFETCH(QString, sentence);
        ReductionHeader header;
        header.cro = u"9"_s;
        header.dataHora = dataHora;
        header.dataEmissao = dataEmissao;
        form->showHeader(header);
        QCOMPARE(form->Label21->text(), sentence);
        QCOMPARE(form->ed_Cro->text(), QString());
        QCOMPARE(form->DateTimePicker1->date(), QDate(2018, 7, 26));
        QCOMPARE(form->DateTimePicker2->date(), QDate(2018, 7, 26));
        header.dataHora = header.dataEmissao = QDate(2099, 12, 31); // the last date they hold
        form->showHeader(header);
        QCOMPARE(form->DateTimePicker1->date(), QDate(2099, 12, 31));
        QCOMPARE(form->ed_Cro->text(), u"9"_s);
    }
};

QTEST_MAIN(TestEntryRules)
#include "tst_entryrules.moc"
