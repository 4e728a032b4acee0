// Fiscal memory files as a printer writes them, generated from the record layout
// with every code of the public table, read by the rules the fiscal authorities
// apply to the same values: the gross sales, the element each totalizer lands in,
// the COOs, and what a file says of itself. The window's side goes through the calls
// its choice makes (take, then the export); the command line's through its parser
// and commands, in this process.
#include "core/Errors.h"
#include "export/XmlExport.h"
#include "import/ConsecutiveReductions.h"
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
#include <QFileInfo>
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
QByteArray windowExport(
    const StagedFile &staged, const ReductionId &id, const QString &folder, Money grandTotal = 1000000_cents)
{
    const ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, id);
    ReductionHeader header;
    ReductionChoice::applyTo(taken, header);
    header.gtFinal = grandTotal;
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

// Three days; with tapeDays, each on a detail tape of its own. With a tape each,
// the file's lines are: E01 on line 1, the E10 lines on 2 to 4, the E12 lines on 5
// to 7, CRZ 41's totalizers on 8 to 28, CRZ 42's on 29 to 33, CRZ 43's on 34 to 38,
// and EAD on 39.
File threeDays(int tapeDays)
{
    File file;
    file.reductions = {
        {.crz = 41, .totalizers = everyCode(), .documents = 12},
        {.crz = 42,
            .totalizers = {{"T1700", 70000}, {"T0700", 10000}, {"S0200", 5000}, {"AT", 991}, {"Can-O", 150}},
            .documents = 3},
        {.crz = 43, .totalizers = {{"I1", 218000}, {"DO", 100}, {"AO", 200}, {"IOF", 50}, {"OPNF", 900}}},
    };
    file.tapeDays = tapeDays;
    return file;
}

// Days of CRZ 41 on, of a few totalizers and a number of documents that differs
// from day to day.
File days(int count, int tapeDays)
{
    File file;
    for (int day = 0; day < count; ++day) {
        file.reductions.append({.crz = 41 + day,
            .totalizers = {{"01T1800", 10000 + day}, {"I1", 500}, {"DT", 25}},
            .documents = 5 + 3 * day});
    }
    file.tapeDays = tapeDays;
    return file;
}

// The document's text of an element.
QString element(const QByteArray &document, const QByteArray &name)
{
    const qsizetype start = document.indexOf('<' + name + '>');
    if (start < 0)
        return {};
    const qsizetype from = start + name.size() + 2;
    return QString::fromLatin1(document.mid(from, document.indexOf('<', from) - from));
}

// An amount of the document in cents: "1234.5" gives 123450.
qint64 documentCents(const QByteArray &document, const QByteArray &name)
{
    const QStringList parts = element(document, name).split(u'.');
    const qint64 units = parts.value(0).toLongLong();
    const QString decimals = parts.value(1).leftJustified(2, u'0');
    return units * 100 + decimals.toLongLong();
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
        file.reductions = {{.crz = 10, .totalizers = {{"I2", 100000}, {code, 12345}}}};
        file.tapeDays = 1;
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
        QTest::newRow("every code, without E10") << threeDays(0) << 41;
        QTest::newRow("every code, with E10") << threeDays(1) << 41;
        QTest::newRow("short taxed codes and a surcharge") << threeDays(0) << 42;
        QTest::newRow("non-fiscal adjustments and IOF") << threeDays(1) << 43;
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

    // The COOs by the counter: the last is the reduction's own (E12), the first the
    // one after the day before's own where the file holds the previous CRZ of that
    // printer and user, and otherwise the first of the detail tape (E10) that holds
    // the reduction's own, where the tape began on that day as far as the file
    // tells; unknown where nothing tells it. The window's choice and the command
    // line's listing and export show the same.
    void coosByTheCounter_data()
    {
        QTest::addColumn<File>("file");
        QTest::addColumn<QList<int>>("unknownFirst"); // places of the days whose first COO nothing tells

        QTest::newRow("no tape: the first day unknown") << days(4, 0) << QList<int>{0};
        QTest::newRow("tapes of two days") << days(4, 2) << QList<int>{};
        QTest::newRow("one tape of every day") << days(4, 4) << QList<int>{};
        File turnInside = days(3, 2);
        turnInside.cooBefore = 999995; // the first day prints 999996 to 000005
        QTest::newRow("the counter turns on the first day, on its tape") << turnInside << QList<int>{};
        File turnBetween = days(3, 0);
        turnBetween.cooBefore = 999994; // the first day's Z reduction is 999999
        QTest::newRow("the counter turns between two days") << turnBetween << QList<int>{0};
        File turnTape = days(4, 4);
        turnTape.cooBefore = 999990;
        QTest::newRow("a tape across the turn") << turnTape << QList<int>{};

        File lackedInside = days(4, 4);
        lackedInside.reductions[1].inFile = false;
        QTest::newRow("a day the file lacks, inside a tape") << lackedInside << QList<int>{2};
        File lackedAtEnd = days(4, 2);
        lackedAtEnd.reductions[1].inFile = false;
        QTest::newRow("a day the file lacks, at a tape's end") << lackedAtEnd << QList<int>{};
        File lackedNoTape = days(4, 0);
        lackedNoTape.reductions[1].inFile = false;
        QTest::newRow("a day the file lacks, without tapes") << lackedNoTape << QList<int>{0, 2};

        File user = days(4, 2);
        user.reductions[2].user = 2;
        user.reductions[3].user = 2;
        QTest::newRow("another user, on a tape of its own") << user << QList<int>{};
        File userInside = user;
        userInside.tapeDays = 4;
        QTest::newRow("another user, inside a tape") << userInside << QList<int>{2};

        // Their days alternate, each printer with CRZs 41 and 42 of its own.
        File printers = days(4, 0);
        printers.reductions[1].serial = OtherSerial;
        printers.reductions[3].serial = OtherSerial;
        printers.reductions[1].crz = 41;
        printers.reductions[2].crz = 42;
        printers.reductions[3].crz = 42;
        QTest::newRow("two printers, no tape") << printers << QList<int>{0, 1};
        File printersTapes = printers;
        printersTapes.tapeDays = 2;
        QTest::newRow("two printers, their tapes") << printersTapes << QList<int>{};
        File otherTape = days(3, 0);
        otherTape.otherPrinterTape = true;
        QTest::newRow("a tape of another printer") << otherTape << QList<int>{0};
    }
    void coosByTheCounter()
    {
        QFETCH(File, file);
        QFETCH(QList<int>, unknownFirst);
        QList<CooRange> expected = cooRanges(file);
        for (const int place : unknownFirst)
            expected[place].first.clear();

        StagedFile staged;
        stage(staged, bytes(file));
        QTemporaryDir folder;
        const QString path = write(folder.path(), u"mf.txt"_s, bytes(file));
        const QHash<QString, QStringList> lines = listed(runCommand({u"--listar"_s, path}));
        for (qsizetype i = 0; i < file.reductions.size(); ++i) {
            const Fixture &day = file.reductions.at(i);
            if (!day.inFile)
                continue;
            const ReductionId id = idOf(day.crz, day.serial);
            const ReductionHeader header = ReductionChoice::take(staged, id).header;
            QCOMPARE((CooRange{header.cooInicial, header.cooFinal}), expected.at(i));
            const QStringList line = lines.value(listedCrz(id.crz));
            if (day.serial == Serial)
                QCOMPARE((CooRange{line.value(CooInicial), line.value(CooFinal)}), expected.at(i));

            // The export writes them, and refuses a first COO that nothing tells.
            const CommandRun run = runCommand({u"--exportar"_s, path, u"--crz"_s, QString::number(day.crz),
                u"--serie"_s, QString::fromLatin1(day.serial), u"--gt-final"_s, u"1"_s, u"--ecf"_s, u"1"_s,
                u"--pasta"_s, folder.path()});
            if (expected.at(i).first.isEmpty()) {
                QCOMPARE(run.code, 1);
                QVERIFY2(run.err.contains(u"--coo-inicial"_s), qPrintable(run.err));
                continue;
            }
            QCOMPARE(run.err, QString());
            QCOMPARE(run.code, 0);
            const QByteArray document = readDocument(run.out.trimmed());
            QCOMPARE(element(document, "PrimeiroCoo"), expected.at(i).first);
            QCOMPARE(element(document, "Coo"), expected.at(i).last);
        }
    }

    // A run of a file without E10 lines: --coo-inicial gives the oldest reduction's
    // first COO, each other one's follows the day before; without it the oldest one
    // is refused, naming the option.
    void runWithoutE10()
    {
        const File file = threeDays(0);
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
        QTest::newRow("every code, the first COO after the day before") << threeDays(0) << 42;
        QTest::newRow("every code, the first COO from E10") << threeDays(1) << 41;
        QTest::newRow("non-fiscal adjustments") << threeDays(0) << 43;
        File facts = threeDays(1);
        facts.reductions[0].issqnDiscount = 'N';
        facts.reductions[0].mfLetter = 'A';
        QTest::newRow("no ISSQN discounts, an additional memory") << facts << 41;
        File unknown = threeDays(1);
        unknown.reductions[0].totalizers.append({"X9", 777});
        unknown.reductions[0].recordedGrossSales = grossSales(threeDays(1).reductions[0].totalizers);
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
        file.reductions = {{.crz = 7, .totalizers = {{"I1", 100}}, .issqnDiscount = discount, .mfLetter = letter}};
        file.tapeDays = 1;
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
        File file = threeDays(1);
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
        // CRZ 41's totalizers end on line 28, and the file on line 39.
        QTest::newRow("in the middle") << 30
                                       << u"O texto do arquivo termina num caractere NUL na linha 30: as 9 linhas "
                                          u"seguintes não foram lidas."_s;
        QTest::newRow("before the last line")
            << 38 << u"O texto do arquivo termina num caractere NUL na linha 38: a linha seguinte não foi lida."_s;
        QTest::newRow("after the last line") << 0 << QString();
    }
    void textEndedByNul()
    {
        QFETCH(int, line);
        QFETCH(QString, sentence);
        QList<QByteArray> lines = FiscalMemoryFixture::lines(threeDays(1));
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
        File file = threeDays(1);
        File again;
        again.reductions = {file.reductions.at(1)};
        again.tapeDays = 1;
        if (otherValues)
            again.reductions[0].recordedGrossSales = 1;
        again.cooBefore = cooRanges(file).at(0).last.toInt();
        // Its E10 and E12 lines again, after the file's last line.
        const QList<QByteArray> lines = FiscalMemoryFixture::lines(file) + FiscalMemoryFixture::lines(again).mid(1, 2);
        QCOMPARE(e12Place(lines, 42), 5);
        QTemporaryDir folder;
        const QString path = write(folder.path(), u"mf.txt"_s, joined(lines));

        const QString sentence = otherValues
            ? u"O arquivo tem mais de uma linha E12 da redução de CRZ 000042 do ECF "
              u"%1, com valores diferentes (linhas 6 e 41); vale a da linha 41."_s.arg(SerialText)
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
        file.reductions = {{.crz = 123, .totalizers = {{"I1", 5000}}, .crzText = "   123"},
            {.crz = 123, .totalizers = {{"I1", 5000}}, .documents = 0}};
        file.tapeDays = 2;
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

    // A code outside the table, a taxed one at rate 0000 among them, is summed
    // nowhere and exported nowhere, and said, with its line, wherever the reduction
    // is seen.
    void unknownCodeIsTold_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("cut short") << "T18"_ba;
        QTest::newRow("ICMS at 0000") << "T0000"_ba;
        QTest::newRow("ISSQN at 0000") << "S0000"_ba;
        QTest::newRow("ICMS at 0000, numbered") << "01T0000"_ba;
    }
    void unknownCodeIsTold()
    {
        QFETCH(QByteArray, code);
        File file = threeDays(1);
        file.reductions[1].totalizers.append({code, 900});
        file.reductions[1].recordedGrossSales = grossSales(threeDays(1).reductions[1].totalizers);
        // After CRZ 42's five totalizers, on lines 29 to 33.
        const QString sentence = u"Linha 34 do arquivo: o código de totalizador \"%1\" não está na tabela de códigos; "
                                 u"o seu valor (9,00) fica fora da lista, da venda bruta e do documento."_s.arg(
                                     QString::fromLatin1(code));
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
        const QByteArray document = readDocument(run.out.trimmed());
        QVERIFY(!document.contains("<Valor>9</Valor>"));
        QCOMPARE(document.count("<Totalizadores>"), 3);
    }

    // A code read twice in one reduction keeps its last line, as a reduction read
    // twice does, and is told with both lines when the values differ; the same line
    // twice (two downloads joined) is not told.
    void repeatedCodeIsTold_data()
    {
        QTest::addColumn<qint64>("value"); // of the second line
        QTest::addColumn<bool>("apart"); // the second line after the other reductions' lines
        QTest::addColumn<QString>("lines"); // that the sentence names; empty: none
        // CRZ 42's totalizers stand on lines 29 to 33, its T1700 first.
        QTest::newRow("another value, after it") << qint64(71000) << false << u"29 e 30"_s;
        QTest::newRow("another value, after the other reductions") << qint64(71000) << true << u"29 e 39"_s;
        QTest::newRow("the same value") << qint64(70000) << false << QString();
        QTest::newRow("the same value, apart") << qint64(70000) << true << QString();
    }
    void repeatedCodeIsTold()
    {
        QFETCH(qint64, value);
        QFETCH(bool, apart);
        QFETCH(QString, lines);
        File file = threeDays(1);
        Fixture &day = file.reductions[1];
        QList<QByteArray> written = FiscalMemoryFixture::lines(file);
        const QByteArray again = e13(day, {"T1700", value});
        written.insert(apart ? 38 : 29, again);
        // The printer's own gross sales hold the line that stays, the last.
        day.totalizers[0].cents = value;
        const QByteArray e12Line = e12(day, cooRanges(file).at(1).last.toInt());
        written[e12Place(written, 42)] = e12Line;

        const QString sentence = lines.isEmpty()
            ? QString()
            : u"O arquivo tem mais de uma linha E13 do totalizador \"T1700\" da redução de CRZ 000042 do ECF %1, com "
              u"valores diferentes (linhas %2); vale a da linha %3."_s.arg(SerialText, lines, lines.split(u' ').last());
        StagedFile staged;
        stage(staged, joined(written));
        const ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, idOf(42));
        QCOMPARE(taken.warnings, sentence.isEmpty() ? QStringList() : QStringList{sentence});
        QCOMPARE(taken.rows.size(), 5);
        const auto valued = [&](qint64 cents) {
            return std::any_of(taken.rows.cbegin(), taken.rows.cend(),
                [cents](const TotalizerRow &row) { return row.value == Money::fromCents(cents); });
        };
        QVERIFY(valued(value));
        QCOMPARE(valued(70000), value == 70000);
        QCOMPARE(taken.header.vendaBruta, taken.recordedGrossSales);

        QTemporaryDir folder;
        const CommandRun list = runCommand({u"--listar"_s, write(folder.path(), u"mf.txt"_s, joined(written))});
        QCOMPARE(list.err, sentence.isEmpty() ? QString() : sentence + u'\n');
    }

    // A run over a file with one reduction cut short (its E12 line's gross sales are
    // more than its totalizers add up to) writes nothing and names that CRZ with
    // both figures; with --aceitar-divergencia it writes every day, the cut one
    // with its totalizers' sum, as the window does once the operator says so, and
    // the grand totals follow the gross sales the documents carry.
    void cutReductionRefusedUnlessAccepted()
    {
        File file = threeDays(1);
        const qint64 sum = grossSales(file.reductions[1].totalizers);
        file.reductions[1].recordedGrossSales = sum + 12345;
        QTemporaryDir folder;
        const QString path = write(folder.path(), u"mf.txt"_s, bytes(file));
        const QStringList arguments{u"--exportar"_s, path, u"--todas"_s, u"--gt-final"_s, u"10.000,00"_s, u"--ecf"_s,
            u"001"_s, u"--pasta"_s, folder.path()};

        const CommandRun refused = runCommand(arguments);
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.out, QString());
        QCOMPARE(refused.err,
            u"CRZ 42: A venda bruta registrada pelo ECF (%1) não bate com a soma dos totalizadores (%2).\n"
            u"Nada foi gravado. Para gravar mesmo assim, com a soma dos totalizadores como venda bruta, use "
            u"--aceitar-divergencia.\n"_s.arg(amountText(sum + 12345), amountText(sum)));
        QCOMPARE(QDir(folder.path()).entryList({u"*.xml"_s}, QDir::Files), QStringList());

        const CommandRun accepted = runCommand(arguments + QStringList{u"--aceitar-divergencia"_s});
        QCOMPARE(accepted.code, 0);
        QVERIFY2(accepted.err.startsWith(u"CRZ 42: "_s) && accepted.err.count(u'\n') == 1, qPrintable(accepted.err));
        const QStringList paths = accepted.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(paths.size(), 3);
        QList<QByteArray> documents;
        for (const QString &written : paths)
            documents << readDocument(written);
        QCOMPARE(documentCents(documents.at(1), "VendaBruta"), sum);
        for (qsizetype i = 1; i < documents.size(); ++i) {
            QCOMPARE(documentCents(documents.at(i), "GrandeTotal") - documentCents(documents.at(i - 1), "GrandeTotal"),
                documentCents(documents.at(i), "VendaBruta"));
        }

        // The window, told the newest one's grand total, writes the cut day's bytes.
        StagedFile staged;
        stage(staged, bytes(file));
        const auto totals = ConsecutiveReductions::grandTotals(staged, idOf(43), 1000000_cents, idOf(42));
        QVERIFY(totals);
        QTemporaryDir windowFolder;
        QCOMPARE(windowExport(staged, idOf(42), windowFolder.path(), totals->of(42)), documents.at(1));
    }

    // Over a whole year of a printer, with days cut short, a counter that turns and
    // detail tapes of a month, every run's documents hold GT(n) - GT(n-1) =
    // VendaBruta(n) and each day's first COO follows the day before's last; the
    // window, given the newest grand total and choosing each day, writes the same
    // bytes.
    void aWholeYearKeepsItsTotals()
    {
        File file;
        file.cooBefore = 995000;
        file.tapeDays = 30;
        quint32 seed = 12345;
        const auto next = [&seed](quint32 range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        for (int crz = 1; crz <= 365; ++crz) {
            Fixture day{.crz = crz, .totalizers = {}, .documents = 5 + int(next(30))};
            for (qsizetype c = 0; c < EveryCode.size(); ++c) {
                if (next(3) > 0)
                    day.totalizers.append({EveryCode.at(c), qint64(next(5000000))});
            }
            if (crz % 37 == 0)
                day.recordedGrossSales = grossSales(day.totalizers) + 1 + next(100000);
            file.reductions.append(day);
        }
        QTemporaryDir folder;
        const CommandRun run = runCommand({u"--exportar"_s, write(folder.path(), u"mf.txt"_s, bytes(file)),
            u"--todas"_s, u"--gt-final"_s, u"987.654.321,00"_s, u"--ecf"_s, u"001"_s, u"--aceitar-divergencia"_s,
            u"--pasta"_s, folder.path()});
        QCOMPARE(run.code, 0);
        const QStringList paths = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(paths.size(), 365);

        StagedFile staged;
        stage(staged, bytes(file));
        const auto totals = ConsecutiveReductions::grandTotals(staged, idOf(365), 98765432100_cents, idOf(1));
        QVERIFY(totals);
        QTemporaryDir windowFolder;
        QByteArray before;
        for (int crz = 1; crz <= 365; ++crz) {
            const QByteArray document = readDocument(paths.at(crz - 1));
            if (crz > 1) {
                QCOMPARE(documentCents(document, "GrandeTotal") - documentCents(before, "GrandeTotal"),
                    documentCents(document, "VendaBruta"));
                QCOMPARE(element(document, "PrimeiroCoo").toInt(), nextCoo(element(before, "Coo").toInt()));
            }
            QCOMPARE(windowExport(staged, idOf(crz), windowFolder.path(), totals->of(crz)), document);
            before = document;
        }
    }

    // The file's character fields are blank-filled to their columns: the blanks are
    // padding, left out of the brand, the model and the serial number in both
    // doors, in the listing and in the file's name, and the serial number found by
    // --serie without them.
    void paddingIsNoData()
    {
        File file = threeDays(1);
        file.brand = "MARCA CURTA";
        for (Fixture &day : file.reductions) {
            day.model = "MODELO 1";
            day.serial = "SERIE77";
        }
        QTemporaryDir folder;
        const QString path = write(folder.path(), u"mf.txt"_s, bytes(file));
        StagedFile staged;
        stage(staged, bytes(file));
        const ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, idOf(42, "SERIE77"));
        QCOMPARE(taken.header.marca, u"MARCA CURTA"_s);
        QCOMPARE(taken.header.modelo, u"MODELO 1"_s);
        QCOMPARE(taken.header.nFabricacao, u"SERIE77"_s);
        QCOMPARE(taken.rows.size(), 5);
        QCOMPARE(taken.missing, QList<HeaderField>());

        const QStringList line = listed(runCommand({u"--listar"_s, path})).value(u"000042"_s);
        QCOMPARE(line.value(0), u"SERIE77"_s);
        QCOMPARE(line.value(3), u"MODELO 1"_s);
        const CommandRun run = runCommand({u"--exportar"_s, path, u"--crz"_s, u"42"_s, u"--serie"_s, u"SERIE77"_s,
            u"--gt-final"_s, u"10.000,00"_s, u"--ecf"_s, u"001"_s, u"--pasta"_s, folder.path()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(QFileInfo(run.out.trimmed()).fileName(), u"Atualizado_Quillbrook_DadosReducaoZ_12022018SERIE77_000042.xml"_s);
        const QByteArray document = readDocument(run.out.trimmed());
        QVERIFY2(document.contains("<NumeroFabricacao>SERIE77</NumeroFabricacao><Marca>MARCA CURTA</Marca>"),
            document.constData());
        QVERIFY2(document.contains("<Modelo>MODELO 1</Modelo>"), document.constData());
        QTemporaryDir windowFolder;
        QCOMPARE(windowExport(staged, idOf(42, "SERIE77"), windowFolder.path(), 1000000_cents), document);
    }

    // A brand or model of blanks alone is a value the file lacks: the choice marks
    // it missing, and an export refuses, naming the value, its line and the CRZ.
    void blankBrandOrModelIsMissing_data()
    {
        QTest::addColumn<QByteArray>("brand");
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<bool>("run");
        QTest::addColumn<QList<HeaderField>>("missing");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("brand") << QByteArray() << Model << false << QList<HeaderField>{HeaderField::Marca}
                               << u"O arquivo não traz a marca da redução de CRZ 42 (linha E01)."_s;
        QTest::newRow("model") << Brand << QByteArray() << false << QList<HeaderField>{HeaderField::Modelo}
                               << u"O arquivo não traz o modelo da redução de CRZ 42 (linha E12)."_s;
        QTest::newRow("both") << QByteArray() << QByteArray() << false
                              << QList<HeaderField>{HeaderField::Marca, HeaderField::Modelo}
                              << u"O arquivo não traz a marca e o modelo da redução de CRZ 42 (linha E01 e linha "
                                 u"E12)."_s;
        QTest::newRow("brand, in a run") << QByteArray() << Model << true << QList<HeaderField>{HeaderField::Marca}
                                         << u"CRZ 41: O arquivo não traz a marca da redução (linha E01)."_s;
    }
    void blankBrandOrModelIsMissing()
    {
        QFETCH(QByteArray, brand);
        QFETCH(QByteArray, model);
        QFETCH(bool, run);
        QFETCH(QList<HeaderField>, missing);
        QFETCH(QString, sentence);
        File file = threeDays(1);
        file.brand = brand;
        for (Fixture &day : file.reductions)
            day.model = model;
        StagedFile staged;
        stage(staged, bytes(file));
        QCOMPARE(ReductionChoice::take(staged, idOf(42)).missing, missing);

        QTemporaryDir folder;
        const CommandRun refused = runCommand({u"--exportar"_s, write(folder.path(), u"mf.txt"_s, bytes(file)),
            u"--crz"_s, run ? u"41-43"_s : u"42"_s, u"--gt-final"_s, u"10.000,00"_s, u"--ecf"_s, u"001"_s, u"--pasta"_s,
            folder.path()});
        QCOMPARE(refused.err, sentence + u'\n');
        QCOMPARE(refused.code, 1);
        QCOMPARE(QDir(folder.path()).entryList({u"*.xml"_s}, QDir::Files), QStringList());
    }

    // A file of totalizer lines alone tells its unknown code on the reduction an
    // earlier file staged, and on no other.
    void unknownCodeOfAnEarlierReductionIsTold()
    {
        File file = threeDays(1);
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
