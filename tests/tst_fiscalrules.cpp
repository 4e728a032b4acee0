// Fiscal memory files as a printer writes them, generated from the record layout
// with every code of the public table, read by the rules the fiscal authorities
// apply to the same values: the gross sales, the element each totalizer lands in,
// the COOs, and what a file says of itself. The window's side goes through the calls
// its choice makes (take, then the export); the command line's through its parser
// and commands, in this process.
#include "core/Errors.h"
#include "export/XmlExport.h"
#include "import/FiscalMemoryReader.h"
#include "import/ReductionChoice.h"
#include "import/StagedFile.h"
#include "support/Documents.h"
#include "support/FiscalMemoryFixture.h"
#include "support/InProcessCommand.h"
#include "support/Locale.h"
#include "support/TestData.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace FiscalMemoryFixture;
using Fixture = FiscalMemoryFixture::Reduction;

Q_DECLARE_METATYPE(FiscalMemoryFixture::File)

namespace {

const QString SerialText = QString::fromLatin1(Serial);

// A file's bytes staged as the import stages them.
void stage(StagedFile &staged, const QByteArray &bytes)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    FiscalMemoryReader::stage(device, staged);
}

ReductionId idOf(int crz, const QByteArray &serial = Serial)
{
    return {QString::fromLatin1(serial), crz};
}

// A CRZ as --listar writes it.
QString listedCrz(qint64 crz)
{
    return QString::number(crz).rightJustified(6, u'0');
}

// The cells of --listar's lines after its header, by CRZ.
QHash<QString, QStringList> listed(const CommandRun &run)
{
    QHash<QString, QStringList> lines;
    for (const QString &line : run.out.split(u'\n', Qt::SkipEmptyParts).mid(1)) {
        const QStringList cells = line.split(u'\t');
        lines.insert(cells.at(1), cells);
    }
    return lines;
}
enum ListColumn { CooInicial = 6, CooFinal = 7, VendaBruta = 8, Soma = 10 };

// The document the window writes once the reduction is chosen in its grid and the
// grand total and the ECF number are typed.
QByteArray windowExport(const StagedFile &staged, const ReductionId &id, const QString &folder)
{
    const ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, id);
    ReductionHeader header;
    ReductionChoice::applyTo(taken, header);
    header.gtFinal = 1000000_cents;
    header.nEcf = u"001"_s;
    const XmlExport::ExportOutcome outcome = XmlExport::GeraXml(taken.rows, header, folder);
    if (outcome.refusal)
        qWarning("%s", qPrintable(outcome.refusal->message));
    return outcome.refusal ? QByteArray() : readDocument(outcome.path);
}

// The place among a file's lines of a reduction's E12 line.
qsizetype e12Place(const QList<QByteArray> &lines, int crz)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith("E12") && lines.at(i).mid(46, 6) == n(crz, 6))
            return i;
    }
    return -1;
}

QString amountText(qint64 cents)
{
    return TextForms::FormatAmount(Money::fromCents(cents));
}

// A day with every code of the table, the taxed ones in both forms.
QList<Totalizer> everyCode()
{
    QList<Totalizer> totalizers;
    qint64 cents = 70000;
    for (const QByteArray &code : EveryCode)
        totalizers.append({code, cents -= 991});
    return totalizers;
}

File threeDays(bool e10)
{
    File file;
    file.reductions = {
        {.crz = 41, .totalizers = everyCode(), .documents = 12, .e10 = e10},
        {.crz = 42,
            .totalizers = {{"T1700", 70000}, {"T0700", 10000}, {"S0200", 5000}, {"AT", 991}, {"Can-O", 150}},
            .documents = 3,
            .e10 = e10},
        {.crz = 43, .totalizers = {{"I1", 218000}, {"DO", 100}, {"AO", 200}, {"IOF", 50}, {"OPNF", 900}}, .e10 = e10},
    };
    return file;
}

} // namespace

class TestFiscalRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }

    // Each code's value lands in its own element, once: a totalizer of the document,
    // an adjustment total, or nowhere (IOF). The gross sales take it as the fiscal
    // rules take it, and a file that agrees with them is exported without a word.
    void everyCodeLandsInItsElement_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("element"); // empty: no element holds the value
        const auto totalizer = [](const char *rate, const char *type) {
            return "<Percentual>" + QByteArray(rate) + "</Percentual><Tipo>" + type + "</Tipo><Valor>123.45</Valor>";
        };
        const auto total = [](const char *name) { return '<' + QByteArray(name) + ">123.45</" + name + '>'; };
        QTest::newRow("01T1800") << "01T1800"_ba << totalizer("18.00", "IcmsTributado");
        QTest::newRow("T1700") << "T1700"_ba << totalizer("17.00", "IcmsTributado");
        QTest::newRow("T0700") << "T0700"_ba << totalizer("07.00", "IcmsTributado");
        QTest::newRow("02S0500") << "02S0500"_ba << totalizer("05.00", "IssTributado1");
        QTest::newRow("S0200") << "S0200"_ba << totalizer("02.00", "IssTributado1");
        QTest::newRow("F1") << "F1"_ba << totalizer("0.00", "IcmsSubstituicaoTributaria1");
        QTest::newRow("I1") << "I1"_ba << totalizer("0.00", "IcmsIsento1");
        QTest::newRow("N1") << "N1"_ba << totalizer("0.00", "IcmsNaoTributado1");
        QTest::newRow("FS1") << "FS1"_ba << totalizer("0.00", "IssSubstituicaoTributaria1");
        QTest::newRow("IS1") << "IS1"_ba << totalizer("0.00", "IssIsento");
        QTest::newRow("NS1") << "NS1"_ba << totalizer("0.00", "IssNaoTributado1");
        QTest::newRow("OPNF") << "OPNF"_ba << totalizer("0.00", "OPNF");
        QTest::newRow("Can-T") << "Can-T"_ba << total("CancelamentoIcms");
        QTest::newRow("DT") << "DT"_ba << total("DescontoIcms");
        QTest::newRow("AT") << "AT"_ba << total("AcrescimoIcms");
        QTest::newRow("Can-S") << "Can-S"_ba << total("CancelamentoIss");
        QTest::newRow("DS") << "DS"_ba << total("DescontoIss");
        QTest::newRow("AS") << "AS"_ba << total("AcrescimoIss");
        QTest::newRow("Can-O") << "Can-O"_ba << total("CancelamentoNf");
        QTest::newRow("DO") << "DO"_ba << total("DescontoNf");
        QTest::newRow("AO") << "AO"_ba << total("AcrescimoNf");
        QTest::newRow("IOF") << "IOF"_ba << QByteArray();
    }
    void everyCodeLandsInItsElement()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, element);
        QTemporaryDir folder;
        File file;
        file.reductions = {{.crz = 10, .totalizers = {{"I2", 100000}, {code, 12345}}, .e10 = true}};
        const QString path = write(folder.path(), u"mf.txt"_s, bytes(file));

        const CommandRun run = runCommand({u"--exportar"_s, path, u"--crz"_s, u"10"_s, u"--gt-final"_s, u"5.000,00"_s,
            u"--ecf"_s, u"001"_s, u"--pasta"_s, folder.path()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        const QByteArray document = readDocument(run.out.trimmed());
        QCOMPARE(document.count(">123.45<"), element.isEmpty() ? 0 : 1);
        if (!element.isEmpty())
            QVERIFY2(document.contains(element), document.constData());
        const QByteArray gross = outsideGrossSales(code) ? "1000" : "1123.45";
        QVERIFY2(document.contains("<VendaBruta>" + gross + "</VendaBruta>"), document.constData());
    }

    // The gross sales the program sums agree with those the printer recorded,
    // surcharges and non-fiscal adjustments included: listed side by side, taken
    // without a warning, and exported as the printer recorded them.
    void grossSalesAgreeWithThePrinters_data()
    {
        QTest::addColumn<File>("file");
        QTest::addColumn<int>("crz");
        QTest::newRow("every code, without E10") << threeDays(false) << 41;
        QTest::newRow("every code, with E10") << threeDays(true) << 41;
        QTest::newRow("short taxed codes and a surcharge") << threeDays(false) << 42;
        QTest::newRow("non-fiscal adjustments and IOF") << threeDays(true) << 43;
    }
    void grossSalesAgreeWithThePrinters()
    {
        QFETCH(File, file);
        QFETCH(int, crz);
        QTemporaryDir folder;
        const QString path = write(folder.path(), u"mf.txt"_s, bytes(file));
        const CommandRun list = runCommand({u"--listar"_s, path});
        QCOMPARE(list.err, QString());
        QCOMPARE(list.code, 0);
        const QStringList line = listed(list).value(listedCrz(crz));
        QCOMPARE(line.size(), 11);
        const Fixture &day = *std::find_if(file.reductions.cbegin(), file.reductions.cend(),
            [crz](const Fixture &reduction) { return reduction.crz == crz; });
        const QString printed = TextForms::TiraPonto(amountText(grossSales(day.totalizers)));
        QCOMPARE(line.at(VendaBruta), printed);
        QCOMPARE(line.at(Soma), printed);

        StagedFile staged;
        stage(staged, bytes(file));
        const ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, idOf(crz));
        QCOMPARE(taken.warnings, QStringList());
        QCOMPARE(taken.header.vendaBruta, taken.recordedGrossSales);
    }

    // Where no E10 line gives the range, the last COO is the reduction's own (E12),
    // and the first follows the previous reduction's, when the file holds the
    // previous CRZ of that printer and user.
    void coosFollowTheCounter_data()
    {
        QTest::addColumn<File>("file");
        QTest::addColumn<QList<int>>("withoutFirst"); // places of the reductions whose first COO is unknown

        QTest::newRow("three days") << threeDays(false) << QList<int>{0};
        File turning = threeDays(false);
        turning.cooBefore = 999995;
        QTest::newRow("the counter turns over") << turning << QList<int>{0};
        File gap = threeDays(false);
        gap.reductions.removeAt(1);
        QTest::newRow("a CRZ missing") << gap << QList<int>{0, 1};
        File users = threeDays(false);
        users.reductions[1].user = 2;
        users.reductions[2].user = 2;
        QTest::newRow("another user") << users << QList<int>{0, 1};
        File printers = threeDays(false);
        printers.reductions[1].serial = "QB0911BR000000400001";
        QTest::newRow("another printer") << printers << QList<int>{0, 1, 2};
        File e10 = threeDays(false);
        e10.reductions[2].e10 = true;
        QTest::newRow("the last day with E10") << e10 << QList<int>{0};
    }
    void coosFollowTheCounter()
    {
        QFETCH(File, file);
        QFETCH(QList<int>, withoutFirst);
        QList<CooRange> expected = cooRanges(file);
        for (const int place : withoutFirst)
            expected[place].first.clear();

        StagedFile staged;
        stage(staged, bytes(file));
        QTemporaryDir folder;
        const QHash<QString, QStringList> lines
            = listed(runCommand({u"--listar"_s, write(folder.path(), u"mf.txt"_s, bytes(file))}));
        for (qsizetype i = 0; i < file.reductions.size(); ++i) {
            const ReductionId id = idOf(file.reductions.at(i).crz, file.reductions.at(i).serial);
            const ReductionHeader header = ReductionChoice::take(staged, id).header;
            QCOMPARE((CooRange{header.cooInicial, header.cooFinal}), expected.at(i));
            const QStringList line = lines.value(listedCrz(id.crz));
            QCOMPARE((CooRange{line.value(CooInicial), line.value(CooFinal)}), expected.at(i));
        }
    }

    // A run of a file without E10 lines: --coo-inicial gives the oldest reduction's
    // first COO, each other one's follows the day before; without it the oldest one
    // is refused, naming the option.
    void runWithoutE10()
    {
        const File file = threeDays(false);
        const QList<CooRange> ranges = cooRanges(file);
        QTemporaryDir folder;
        const QString path = write(folder.path(), u"mf.txt"_s, bytes(file));
        const QStringList values{u"--exportar"_s, path, u"--todas"_s, u"--gt-final"_s, u"10.000,00"_s, u"--ecf"_s,
            u"001"_s, u"--pasta"_s, folder.path()};

        const CommandRun refused = runCommand(values);
        QCOMPARE(refused.code, 1);
        QVERIFY2(
            refused.err.startsWith(u"CRZ 41: "_s) && refused.err.contains(u"--coo-inicial"_s), qPrintable(refused.err));
        QCOMPARE(refused.out, QString());

        const CommandRun run = runCommand(values + QStringList{u"--coo-inicial"_s, ranges.at(0).first});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        const QStringList paths = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(paths.size(), 3);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QByteArray document = readDocument(paths.at(i));
            QVERIFY(document.contains("<PrimeiroCoo>" + ranges.at(i).first.toLatin1() + "</PrimeiroCoo>"));
            QVERIFY(document.contains("<Coo>" + ranges.at(i).last.toLatin1() + "</Coo>"));
        }
    }

    // The window's choice and the command line write the same bytes, whatever the
    // file says of the reduction.
    void windowAndCommandLineWriteTheSameBytes_data()
    {
        QTest::addColumn<File>("file");
        QTest::addColumn<int>("crz");
        QTest::newRow("every code, COOs from E12") << threeDays(false) << 42;
        QTest::newRow("every code, COOs from E10") << threeDays(true) << 41;
        QTest::newRow("non-fiscal adjustments") << threeDays(false) << 43;
        File facts = threeDays(true);
        facts.reductions[0].issqnDiscount = 'N';
        facts.reductions[0].mfLetter = 'A';
        QTest::newRow("no ISSQN discounts, an additional memory") << facts << 41;
        File unknown = threeDays(true);
        unknown.reductions[0].totalizers.append({"X9", 777});
        unknown.reductions[0].recordedGrossSales = grossSales(threeDays(true).reductions[0].totalizers);
        QTest::newRow("a code outside the table") << unknown << 41;
    }
    void windowAndCommandLineWriteTheSameBytes()
    {
        QFETCH(File, file);
        QFETCH(int, crz);
        StagedFile staged;
        stage(staged, bytes(file));
        QTemporaryDir windowFolder;
        const QByteArray window = windowExport(staged, idOf(crz), windowFolder.path());
        QVERIFY(!window.isEmpty());

        QTemporaryDir folder;
        const CommandRun run = runCommand({u"--exportar"_s, write(folder.path(), u"mf.txt"_s, bytes(file)), u"--crz"_s,
            QString::number(crz), u"--gt-final"_s, u"10.000,00"_s, u"--ecf"_s, u"001"_s, u"--pasta"_s, folder.path()});
        QCOMPARE(run.code, 0);
        QCOMPARE(readDocument(run.out.trimmed()), window);
    }

    // What the E12 line says of the reduction beyond its values: whether discounts
    // apply to ISSQN items (column 101), and the additional fiscal memory (column 24).
    void fileFactsReachTheDocument_data()
    {
        QTest::addColumn<char>("discount");
        QTest::addColumn<char>("letter");
        QTest::addColumn<QByteArray>("elements");
        QTest::newRow("S, no letter") << 'S' << ' ' << "<PermiteDescontoIss>true</PermiteDescontoIss><MfAdicional/>"_ba;
        QTest::newRow("N") << 'N' << ' ' << "<PermiteDescontoIss>false</PermiteDescontoIss><MfAdicional/>"_ba;
        QTest::newRow("N, letter A") << 'N' << 'A'
                                     << "<PermiteDescontoIss>false</PermiteDescontoIss><MfAdicional>A</MfAdicional>"_ba;
    }
    void fileFactsReachTheDocument()
    {
        QFETCH(char, discount);
        QFETCH(char, letter);
        QFETCH(QByteArray, elements);
        File file;
        file.reductions
            = {{.crz = 7, .totalizers = {{"I1", 100}}, .e10 = true, .issqnDiscount = discount, .mfLetter = letter}};
        StagedFile staged;
        stage(staged, bytes(file));
        QTemporaryDir folder;
        const QByteArray document = windowExport(staged, idOf(7), folder.path());
        QVERIFY2(document.contains(elements), document.constData());
    }

    // An E12 line whose gross sales are cut or are no number is a bad line: nothing
    // of the file is staged, and the sentence names the line.
    void grossSalesCutIsABadLine_data()
    {
        QTest::addColumn<int>("cut"); // the line's length
        QTest::addColumn<QByteArray>("grossSales"); // in place of the digits
        QTest::addColumn<QString>("found");
        QTest::newRow("cut inside") << 95 << QByteArray() << u"000000000"_s;
        QTest::newRow("cut before") << 86 << QByteArray() << QString();
        QTest::newRow("blanks") << 101 << "        123456"_ba << u"        123456"_s;
    }
    void grossSalesCutIsABadLine()
    {
        QFETCH(int, cut);
        QFETCH(QByteArray, grossSales);
        QFETCH(QString, found);
        File file = threeDays(true);
        QList<QByteArray> lines = FiscalMemoryFixture::lines(file);
        const qsizetype place = e12Place(lines, 42);
        QByteArray &e12 = lines[place];
        if (!grossSales.isEmpty())
            e12.replace(86, 14, grossSales);
        e12.truncate(cut);

        StagedFile staged;
        try {
            stage(staged, joined(lines));
            QFAIL("the line was taken");
        } catch (const FileContentError &error) {
            QCOMPARE(error.message(),
                u"Linha %1 do arquivo: venda bruta \"%2\" da redução não é um número de 14 dígitos."_s.arg(
                    QString::number(place + 1), found));
        }
        QCOMPARE(staged.reductionCount(), 0);
        QVERIFY(staged.totalizers().empty());
    }

    // A NUL that ends the text before the file's last line is told, with the line
    // and the lines not read; a run stops on it, one reduction is exported with the
    // warning. A NUL after the last line is padding, and says nothing.
    void textEndedByNul_data()
    {
        QTest::addColumn<int>("line"); // where the NUL goes; 0: after the last line
        QTest::addColumn<QString>("sentence");
        // CRZ 41 stands on lines 2 to 24, and the file ends on line 39.
        QTest::newRow("in the middle") << 25
                                       << u"O texto do arquivo termina num caractere NUL na linha 25: as 14 linhas "
                                          u"seguintes não foram lidas."_s;
        QTest::newRow("before the last line")
            << 38 << u"O texto do arquivo termina num caractere NUL na linha 38: a linha seguinte não foi lida."_s;
        QTest::newRow("after the last line") << 0 << QString();
    }
    void textEndedByNul()
    {
        QFETCH(int, line);
        QFETCH(QString, sentence);
        QList<QByteArray> lines = FiscalMemoryFixture::lines(threeDays(true));
        QCOMPARE(lines.size(), 39);
        if (line > 0)
            lines[line - 1].prepend('\0');
        const QByteArray bytes = line > 0 ? joined(lines) : joined(lines) + QByteArray(4, '\0');
        QTemporaryDir folder;
        const QString path = write(folder.path(), u"mf.txt"_s, bytes);

        const CommandRun list = runCommand({u"--listar"_s, path});
        QCOMPARE(list.code, 0);
        QCOMPARE(list.err, sentence.isEmpty() ? QString() : sentence + u'\n');

        const QStringList values{
            u"--exportar"_s, path, u"--gt-final"_s, u"10.000,00"_s, u"--ecf"_s, u"001"_s, u"--pasta"_s, folder.path()};
        const CommandRun one = runCommand(values + QStringList{u"--crz"_s, u"41"_s});
        QCOMPARE(one.code, 0);
        QCOMPARE(one.err, sentence.isEmpty() ? QString() : sentence + u'\n');

        const CommandRun run = runCommand(values + QStringList{u"--crz"_s, u"41-41"_s});
        QCOMPARE(run.code, sentence.isEmpty() ? 0 : 2);
        if (!sentence.isEmpty()) {
            QVERIFY2(run.err.startsWith(sentence), qPrintable(run.err));
            QCOMPARE(run.out, QString());
        }
    }

    // A reduction whose E12 line comes twice with other values is told, naming its
    // CRZ; the same line twice (two downloads joined) is not.
    void reductionTwiceIsTold_data()
    {
        QTest::addColumn<bool>("otherValues");
        QTest::newRow("other values") << true;
        QTest::newRow("the same line") << false;
    }
    void reductionTwiceIsTold()
    {
        QFETCH(bool, otherValues);
        File file = threeDays(true);
        File again;
        again.reductions = {file.reductions.at(1)};
        if (otherValues)
            again.reductions[0].recordedGrossSales = 1;
        again.cooBefore = cooRanges(file).at(0).last.toInt();
        const QList<QByteArray> lines = FiscalMemoryFixture::lines(file) + FiscalMemoryFixture::lines(again).mid(1, 2);
        QCOMPARE(e12Place(lines, 42), 25);
        QTemporaryDir folder;
        const QString path = write(folder.path(), u"mf.txt"_s, joined(lines));

        const QString sentence = otherValues
            ? u"O arquivo tem mais de uma linha E12 da redução de CRZ 000042 do ECF "
              u"%1, com valores diferentes (linhas 26 e 41); vale a da linha 41."_s.arg(SerialText)
            : QString();
        const CommandRun list = runCommand({u"--listar"_s, path});
        QCOMPARE(list.err, sentence.isEmpty() ? QString() : sentence + u'\n');
        StagedFile staged;
        stage(staged, joined(lines));
        QCOMPARE(ReductionChoice::take(staged, idOf(42)).warnings.contains(sentence), otherValues);
    }

    // A CRZ is a number: "   123" and "000123" are one reduction, whose totalizers
    // are its own and which --serie chooses.
    void crzComparedByNumber()
    {
        File file;
        // The second line is the first one again, its CRZ zero-filled.
        file.reductions = {{.crz = 123, .totalizers = {{"I1", 5000}}, .e10 = true, .crzText = "   123"},
            {.crz = 123, .totalizers = {{"I1", 5000}}, .documents = 0}};
        QTemporaryDir folder;
        const QString path = write(folder.path(), u"mf.txt"_s, bytes(file));
        const CommandRun list = runCommand({u"--listar"_s, path});
        QCOMPARE(list.out.count(u'\n'), 2);
        QCOMPARE(listed(list).value(u"000123"_s).value(Soma), u"50,00"_s);

        const CommandRun run = runCommand({u"--exportar"_s, path, u"--crz"_s, u"123"_s, u"--serie"_s, SerialText,
            u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s, u"--pasta"_s, folder.path()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QVERIFY(readDocument(run.out.trimmed()).contains("<Crz>000123</Crz>"));
    }

    // A code outside the table is summed nowhere and exported nowhere, and said,
    // with its line, wherever the reduction is seen.
    void unknownCodeIsTold()
    {
        File file = threeDays(true);
        file.reductions[1].totalizers.append({"T18", 900});
        file.reductions[1].recordedGrossSales = grossSales(threeDays(true).reductions[1].totalizers);
        // CRZ 42's totalizers stand on lines 27 to 31, the unknown code on line 32.
        const QString sentence = u"Linha 32 do arquivo: o código de totalizador \"T18\" não está na tabela de códigos; "
                                 u"o seu valor (9,00) fica fora da lista, da venda bruta e do documento."_s;
        StagedFile staged;
        stage(staged, bytes(file));
        const ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, idOf(42));
        QCOMPARE(taken.warnings, QStringList{sentence});
        QCOMPARE(taken.rows.size(), 5);
        QCOMPARE(taken.header.vendaBruta, taken.recordedGrossSales);

        QTemporaryDir folder;
        const QString path = write(folder.path(), u"mf.txt"_s, bytes(file));
        const CommandRun list = runCommand({u"--listar"_s, path});
        QCOMPARE(list.err, sentence + u'\n');
        QCOMPARE(listed(list).value(u"000042"_s).value(Soma), listed(list).value(u"000042"_s).value(VendaBruta));
        const CommandRun run = runCommand({u"--exportar"_s, path, u"--crz"_s, u"42"_s, u"--gt-final"_s, u"1"_s,
            u"--ecf"_s, u"1"_s, u"--pasta"_s, folder.path()});
        QCOMPARE(run.err, sentence + u'\n');
        QCOMPARE(run.code, 0);
        QVERIFY(!readDocument(run.out.trimmed()).contains("<Valor>9</Valor>"));
    }

    // A file of totalizer lines alone tells its unknown code on the reduction an
    // earlier file staged, and on no other.
    void unknownCodeOfAnEarlierReductionIsTold()
    {
        File file = threeDays(true);
        StagedFile staged;
        stage(staged, bytes(file));
        file.reductions[1].totalizers.append({"T18", 900});
        QByteArray totalizersOnly;
        for (const QByteArray &line : bytes(file).split('\n')) {
            if (line.startsWith("E13"))
                totalizersOnly += line + '\n';
        }
        stage(staged, totalizersOnly);
        const QStringList warnings = ReductionChoice::take(staged, idOf(42)).warnings;
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(u"\"T18\""), qPrintable(warnings.first()));
        QCOMPARE(ReductionChoice::take(staged, idOf(41)).warnings, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFiscalRules)
#include "tst_fiscalrules.moc"
