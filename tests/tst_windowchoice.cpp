// The window's choice of a reduction from a fiscal memory file generated from the
// record layout: the boxes take the COOs by the E12 rule, the list's gross sales are
// the printer's, and the export writes the bytes the command line writes, with what
// the file says beyond the boxes.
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

        // The oldest reduction's first COO is not in the file: typed, as --coo-inicial gives it.
        QCOMPARE(form->ed_cooInicial->text(), place == 0 ? QString() : coos.first);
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
