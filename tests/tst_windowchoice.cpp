// The window's choice of a reduction from a fiscal memory file generated from the
// record layout: the grid and the boxes take the COOs by the counter, a value the
// file lacks is highlighted, the list's gross sales are the printer's, the export
// asks before writing a day whose totalizers do not add up to them, and it writes
// the bytes the command line writes, with what the file says beyond the boxes.
#include "core/TextForms.h"
#include "support/Documents.h"
#include "support/FiscalMemoryFixture.h"
#include "support/InProcessCommand.h"
#include "support/Locale.h"
#include "support/TestData.h"
#include "support/WindowFixture.h"
#include "ui/Edit.h"
#include "ui/PNGButton.h"
#include "ui/StagedReductionsModel.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace FiscalMemoryFixture;

Q_DECLARE_METATYPE(FiscalMemoryFixture::File)

namespace {

File threeDays()
{
    File file;
    file.reductions = {
        {.crz = 41, .totalizers = {{"01T1800", 50000}, {"AT", 300}, {"OPNF", 1000}}, .documents = 12},
        {.crz = 42,
            .totalizers = {{"T1700", 70000}, {"S0200", 5000}, {"AS", 91}, {"Can-O", 150}, {"DO", 20}, {"AO", 30}},
            .documents = 3,
            .issqnDiscount = 'N',
            .mfLetter = 'B'},
        {.crz = 43, .totalizers = {{"I1", 218000}, {"IOF", 50}}},
    };
    return file;
}

} // namespace

class TestWindowChoice : public QObject, WindowFixture
{
    Q_OBJECT

private:
    // Clicks the grid's row of a CRZ.
    bool choose(int crz)
    {
        const QAbstractItemModel *model = form->DBGrid2->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, StagedReductionsModel::Crz);
            if (index.data().toString() == QString::number(crz).rightJustified(6, u'0')) {
                const QRect cell = form->DBGrid2->visualRect(model->index(row, 0));
                QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
                return true;
            }
        }
        return false;
    }

    // The document the export button writes once the values the file lacks are typed.
    QByteArray exported()
    {
        form->ed_gtFinal->setText(u"10.000,00"_s);
        form->ed_nECF->setText(u"001"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        const QStringList files = QDir(folder.path()).entryList({u"*.xml"_s}, QDir::Files);
        if (files.size() != 1) {
            qWarning("%s", qPrintable(form->Label21->text()));
            return {};
        }
        return readDocument(QDir(folder.path()).filePath(files.constFirst()));
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }
    void init() { start(); }
    void cleanup() { stop(); }

    void choiceWritesWhatTheCommandLineWrites_data()
    {
        QTest::addColumn<int>("place");
        QTest::newRow("a surcharge and a non-fiscal operation") << 0;
        QTest::newRow("short taxed codes, non-fiscal adjustments, no ISSQN discounts") << 1;
        QTest::newRow("IOF") << 2;
    }
    void choiceWritesWhatTheCommandLineWrites()
    {
        QFETCH(int, place);
        const File file = threeDays();
        const FiscalMemoryFixture::Reduction &day = file.reductions.at(place);
        const CooRange coos = cooRanges(file).at(place);
        QTemporaryDir scratch;
        const QString path = write(scratch.path(), u"mf.txt"_s, bytes(file));
        form->importFile(path);
        QVERIFY(choose(day.crz));

        // The oldest reduction's first COO is not in the file: asked for, and typed,
        // as --coo-inicial gives it.
        QCOMPARE(form->ed_cooInicial->text(), place == 0 ? QString() : coos.first);
        QCOMPARE(background(form->ed_cooInicial) == Highlight, place == 0);
        QCOMPARE(form->ed_CooFinal->text(), coos.last);
        if (place == 0)
            form->ed_cooInicial->setText(coos.first);
        QCOMPARE(
            form->ed_VendaBruta->text(), TextForms::generalNumberText(Money::fromCents(grossSales(day.totalizers))));
        QCOMPARE(form->Label21->text(), QString());
        const QByteArray window = exported();
        QVERIFY(!window.isEmpty());

        QStringList arguments{u"--exportar"_s, path, u"--crz"_s, QString::number(day.crz), u"--gt-final"_s,
            u"10.000,00"_s, u"--ecf"_s, u"001"_s, u"--pasta"_s, scratch.path()};
        if (place == 0)
            arguments << u"--coo-inicial"_s << coos.first;
        const CommandRun run = runCommand(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(window, readDocument(run.out.trimmed()));
        QVERIFY(errors.isEmpty());
    }

    // The grid shows the COOs a choice takes, and the boxes take them: the first
    // after the day before's own, or the first of the day's detail tape; asked for,
    // highlighted, where the file tells neither.
    void coosByTheCounter_data()
    {
        QTest::addColumn<File>("file");
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("known"); // the first COO; the last is always the day's own
        QTest::newRow("after the day before") << threeDays() << 1 << true;
        File turning = threeDays();
        turning.cooBefore = 999987; // CRZ 41's twelve documents end at 999999
        QTest::newRow("after the day before, across 999999") << turning << 1 << true;
        File tapes = threeDays();
        tapes.tapeDays = 2;
        QTest::newRow("the first day, from its tape") << tapes << 0 << true;
        QTest::newRow("the first day, without a tape") << threeDays() << 0 << false;
    }
    void coosByTheCounter()
    {
        QFETCH(File, file);
        QFETCH(int, place);
        QFETCH(bool, known);
        const CooRange coos = cooRanges(file).at(place);
        QTemporaryDir scratch;
        form->importFile(write(scratch.path(), u"mf.txt"_s, bytes(file)));
        const QAbstractItemModel *model = form->DBGrid2->model();
        const int row = int(file.reductions.size()) - 1 - place; // the file's last day first
        const QString first = known ? coos.first : QString();
        QCOMPARE(model->index(row, StagedReductionsModel::CooInicial).data().toString(), first);
        QCOMPARE(model->index(row, StagedReductionsModel::CooFinal).data().toString(), coos.last);
        QVERIFY(choose(file.reductions.at(place).crz));
        QCOMPARE(form->ed_cooInicial->text(), first);
        QCOMPARE(form->ed_CooFinal->text(), coos.last);
        QCOMPARE(background(form->ed_cooInicial) == Highlight, !known);
        QCOMPARE(background(form->ed_CooFinal) == Highlight, false);
    }

    // A brand or model of blanks alone is no value: highlighted once the reduction
    // is chosen, and asked for by the export.
    void blankBrandOrModelHighlighted_data()
    {
        QTest::addColumn<QByteArray>("brand");
        QTest::addColumn<QByteArray>("model");
        QTest::newRow("brand") << QByteArray() << Model;
        QTest::newRow("model") << Brand << QByteArray();
    }
    void blankBrandOrModelHighlighted()
    {
        QFETCH(QByteArray, brand);
        QFETCH(QByteArray, model);
        File file = threeDays();
        file.brand = brand;
        for (FiscalMemoryFixture::Reduction &day : file.reductions)
            day.model = model;
        QTemporaryDir scratch;
        form->importFile(write(scratch.path(), u"mf.txt"_s, bytes(file)));
        QVERIFY(choose(42));
        QCOMPARE(form->Cb_Marca->currentText(), brand.isEmpty() ? QString() : QString::fromLatin1(brand));
        QCOMPARE(background(form->Cb_Marca) == Highlight, brand.isEmpty());
        QCOMPARE(background(form->Cb_Modelo) == Highlight, model.isEmpty());
        QVERIFY(exported().isEmpty());
        QCOMPARE(form->Label21->text(), u"Preencha o Campo Destacado."_s);
    }

    // A day whose totalizers do not add up to the gross sales its printer recorded
    // (a file cut short) is written only when the operator says so, with the
    // totalizers' sum; a whole day, or one whose list the operator made whole, is
    // written without a question.
    void cutDayAsksBeforeWriting_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("completed"); // the lost row added by hand
        QTest::addColumn<bool>("answer");
        QTest::newRow("cut, Não") << true << false << false;
        QTest::newRow("cut, Sim") << true << false << true;
        QTest::newRow("cut, the row added again") << true << true << false;
        QTest::newRow("whole") << false << false << false;
    }
    void cutDayAsksBeforeWriting()
    {
        QFETCH(bool, cut);
        QFETCH(bool, completed);
        QFETCH(bool, answer);
        File file = threeDays();
        file.tapeDays = 3;
        const qint64 whole = grossSales(file.reductions[1].totalizers);
        if (cut)
            file.reductions[1].recordedGrossSales = whole + 150000;
        QStringList asked;
        form->setExportQuestion([&](const QString &question) {
            asked << question;
            return answer;
        });
        QTemporaryDir scratch;
        form->importFile(write(scratch.path(), u"mf.txt"_s, bytes(file)));
        QVERIFY(choose(42));
        if (completed)
            addRow(u"Isento ICMS"_s, QString(), u"1.500,00"_s);

        const QByteArray document = exported();
        const bool asks = cut && !completed;
        QCOMPARE(asked,
            asks ? QStringList{u"A venda bruta registrada pelo ECF (%1) não bate com a soma dos totalizadores (%2). "
                               u"Gravar mesmo assim?"_s.arg(TextForms::FormatAmount(Money::fromCents(whole + 150000)),
                                   TextForms::FormatAmount(Money::fromCents(whole)))}
                 : QStringList{});
        QCOMPARE(document.isEmpty(), asks && !answer);
        if (!document.isEmpty()) {
            const qint64 carried = completed ? whole + 150000 : whole;
            QVERIFY2(document.contains("<VendaBruta>" + TextForms::TiraPontoeColocaVirgula(TextForms::generalNumberText(
                                                                 Money::fromCents(carried))).toLatin1()
                         + "</VendaBruta>"),
                document.constData());
        }
        QVERIFY(errors.isEmpty());
    }

    // What the file says beyond the boxes goes with the reduction chosen, and is
    // replaced by the next choice.
    void nextChoiceReplacesTheFileFacts()
    {
        QTemporaryDir scratch;
        form->importFile(write(scratch.path(), u"mf.txt"_s, bytes(threeDays())));
        QVERIFY(choose(42));
        QVERIFY(choose(43));
        const QByteArray document = exported();
        QVERIFY2(
            document.contains("<PermiteDescontoIss>true</PermiteDescontoIss><MfAdicional/>"), document.constData());
    }
};

QTEST_MAIN(TestWindowChoice)
#include "tst_windowchoice.moc"
