#include "core/Errors.h"
#include "core/MemTableModel.h"
#include "support/ImportFixture.h"
#include "support/Locale.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace FiscalMemoryReader;

namespace {

const QString Serial = u"QB0911BR000000275968"_s;
const QString Brand = u"QUILLBROOK AUTOMACAO"_s;
const QString Model = u"ECF-IF QB4000 VERS 2"_s;

// A staged reduction: marca, modelo, coduser, cro, crz, gt_final, coo_inicial,
// coo_final, vendabruta, nfabricacao, numero_ecf, dataemissao, datahora, hora.
QString reduction(const QString &marca, const QString &cro, const QString &crz, const QString &cooInicial,
    const QString &cooFinal, const QString &vendabruta, const QString &date, const QString &hora,
    const QString &serial = Serial)
{
    return QStringList{marca, Model, u"01"_s, cro, crz, QString(), cooInicial, cooFinal, vendabruta, serial, QString(),
        date, date, hora}
        .join(u'|');
}

// A staged totalizer: Totalizador, Aliquota, valor, nfabricacao, crz.
QString totalizer(
    const QString &label, const QString &rate, const QString &valor, const QString &crz, const QString &serial = Serial)
{
    return QStringList{label, rate, valor, serial, crz}.join(u'|');
}

// The rows that two-reductions.txt stages, the last line's first.
const QStringList TwoReductions{
    reduction(
        Brand, u"000003"_s, u"000124"_s, u"004400"_s, u"004521"_s, u"00000123469135"_s, u"2018-07-27"_s, u"180512"_s),
    reduction(
        Brand, u"000003"_s, u"000123"_s, u"004400"_s, u"004521"_s, u"00000000020384"_s, u"2018-07-26"_s, u"143025"_s),
};
const QStringList TwoReductionsTotalizers{
    totalizer(u"Desconto ICMS"_s, u"0,00"_s, u"0,01"_s, u"000124"_s),
    totalizer(u"Substituição ICMS"_s, u"0,00"_s, u"123,45"_s, u"000124"_s),
    totalizer(u"Tributado ICMS"_s, u"18,00"_s, u"1234567,89"_s, u"000124"_s),
    totalizer(u"Acrescimo ISSQN"_s, u"0,00"_s, u"0,1"_s, u"000123"_s),
    totalizer(u"Desconto ISSQN"_s, u"0,00"_s, u"0,25"_s, u"000123"_s),
    totalizer(u"Cancelamento ISSQN"_s, u"0,00"_s, u"0,5"_s, u"000123"_s),
    totalizer(u"Acrescimo ICMS"_s, u"0,00"_s, u"1"_s, u"000123"_s),
    totalizer(u"Desconto ICMS"_s, u"0,00"_s, u"1,5"_s, u"000123"_s),
    totalizer(u"Cancelamento ICMS"_s, u"0,00"_s, u"1,99"_s, u"000123"_s),
    totalizer(u"OPNF"_s, u"0,00"_s, u"50"_s, u"000123"_s),
    totalizer(u"Não Icidencia ISSQN"_s, u"0,00"_s, u"0,75"_s, u"000123"_s),
    totalizer(u"Isento ISSQN"_s, u"0,00"_s, u"1,25"_s, u"000123"_s),
    totalizer(u"Substituição ISSQN"_s, u"0,00"_s, u"7"_s, u"000123"_s),
    totalizer(u"Não icidencia"_s, u"0,00"_s, u"0,55"_s, u"000123"_s),
    totalizer(u"Isento ICMS"_s, u"0,00"_s, u"3"_s, u"000123"_s),
    totalizer(u"Substituição ICMS"_s, u"0,00"_s, u"12,5"_s, u"000123"_s),
    totalizer(u"Tributado ISSQN"_s, u"05,00"_s, u"50"_s, u"000123"_s),
    totalizer(u"Tributado ICMS"_s, u"07,00"_s, u"23,45"_s, u"000123"_s),
    totalizer(u"Tributado ICMS"_s, u"18,00"_s, u"100"_s, u"000123"_s),
};

QByteArray bytes(std::initializer_list<uchar> list)
{
    QByteArray result;
    for (const uchar b : list)
        result.append(char(b));
    return result;
}

} // namespace

class TestImportReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }
    void cleanup() { pinBrazilianLocale(); }

    void stagesTheFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("reductions");
        QTest::addColumn<QStringList>("totalizers");
        QTest::addColumn<QString>("brandBox");
        QTest::addColumn<int>("lines");

        // Every column at its place, brand and model in their 20 characters, values
        // with two implied decimals, every kind of code, rows reversed; the closing
        // EAD line is read and passed over.
        QTest::newRow("two reductions, every code")
            << u"two-reductions.txt"_s << TwoReductions << TwoReductionsTotalizers << Brand << 25;

        const QString tagged = u"QBE12E13E01E10000007"_s;
        QTest::newRow("tags inside the serial number and the signature")
            << u"tags-inside-lines.txt"_s
            << QStringList{reduction(Brand, u"000001"_s, u"000007"_s, QString(), QString(), u"00000000001000"_s,
                   u"2018-08-01"_s, u"120000"_s, tagged)}
            << QStringList{totalizer(u"Isento ICMS"_s, u"0,00"_s, u"10"_s, u"000007"_s, tagged)} << Brand << 6;

        QTest::newRow("last line is a totalizer without a break")
            << u"last-line-totalizer.txt"_s
            << QStringList{reduction(Brand, u"000001"_s, u"000200"_s, QString(), QString(), u"00000000004200"_s,
                   u"2018-09-01"_s, u"080000"_s)}
            << QStringList{totalizer(u"Isento ICMS"_s, u"0,00"_s, u"42"_s, u"000200"_s)} << Brand << 3;

        // No E01 line: an empty brand, not the hidden box's text; the box keeps it.
        QTest::newRow("file of one line") << u"one-line.txt"_s
                                          << QStringList{reduction(QString(), u"000001"_s, u"000201"_s, QString(),
                                                 QString(), u"00000000000000"_s, u"2018-09-02"_s, u"080000"_s)}
                                          << QStringList{} << u"Edit1"_s << 1;

        QTest::newRow("brand and COO range of the latest lines before each reduction")
            << u"brand-and-coo-order.txt"_s
            << QStringList{reduction(u"SEGUNDA MARCA       "_s, u"000001"_s, u"000003"_s, u"000151"_s, u"000199"_s,
                               u"00000000000300"_s, u"2018-01-03"_s, u"070000"_s),
                   reduction(u"PRIMEIRA MARCA      "_s, u"000001"_s, u"000002"_s, u"000100"_s, u"000150"_s,
                       u"00000000000200"_s, u"2018-01-02"_s, u"070000"_s),
                   reduction(QString(), u"000001"_s, u"000001"_s, QString(), QString(), u"00000000000100"_s,
                       u"2018-01-01"_s, u"070000"_s)}
            << QStringList{} << u"SEGUNDA MARCA       "_s << 8;

        QTest::newRow("short E01, E10 and E12 lines")
            << u"short-lines.txt"_s
            << QStringList{QStringList{QString(), Model, u"01"_s, QString(), u"0000"_s, QString(), u"0044"_s, QString(),
                   QString(), Serial, QString(), u"--"_s, u"--"_s, QString()}
                               .join(u'|')}
            << QStringList{} << QString() << 4;

        const QString accented = u"AUTOMAÇÃO BRASÍLIA  "_s;
        const QStringList accentedReduction{reduction(accented, u"000001"_s, u"000300"_s, QString(), QString(),
            u"00000000000099"_s, u"2018-10-10"_s, u"101010"_s)};
        const QStringList accentedTotalizer{totalizer(u"Não Icidencia ISSQN"_s, u"0,00"_s, u"0,99"_s, u"000300"_s)};
        for (const char *file : {"windows-1252.txt", "utf8-bom.txt", "utf16le-bom.txt", "utf16be-bom.txt"})
            QTest::newRow(file) << QString::fromLatin1(file) << accentedReduction << accentedTotalizer << accented << 4;
    }
    void stagesTheFile()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, reductions);
        QFETCH(QStringList, totalizers);
        QFETCH(QString, brandBox);
        QFETCH(int, lines);

        ImportFixture f;
        const ImportSummary summary = f.import(file);
        QCOMPARE(tableRows(f.cds_import_E12), reductions);
        QCOMPARE(tableRows(f.cdsTemp), totalizers);
        QCOMPARE(f.brandBox(), brandBox);
        QCOMPARE(summary.lineCount, lines);
        QCOMPARE(summary.reductions, reductions.size());
        QCOMPARE(summary.totalizers, totalizers.size());
        QVERIFY(summary.showsChooser());
        QCOMPARE(f.cds_import_E12.currentRow(), reductions.isEmpty() ? -1 : 0);
        QCOMPARE(f.cdsTemp.currentRow(), totalizers.isEmpty() ? -1 : 0);
    }

    // The amount is read from the digits, so the stored value does not depend on
    // the separators of the user's locale.
    void valuesIgnoreTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil);
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de_CH") << QLocale(QLocale::German, QLocale::Switzerland);
    }
    void valuesIgnoreTheLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        ImportFixture f;
        f.import(u"two-reductions.txt"_s);
        const int valor = f.cdsTemp.field(u"valor");
        QList<double> values;
        for (int row = 0; row < 3; ++row)
            values << f.cdsTemp.valueAt(row, valor).toDouble();
        QCOMPARE(values, (QList<double>{0.01, 123.45, 1234567.89}));
    }

    void totalizerCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("rate");
        QTest::newRow("ICMS 18%") << u"01T1800"_s << u"Tributado ICMS"_s << u"18,00"_s;
        QTest::newRow("ISSQN 5%") << u"02S0500"_s << u"Tributado ISSQN"_s << u"05,00"_s;
        QTest::newRow("blanks and controls trimmed") << u" \t01T1800 \r"_s << u"Tributado ICMS"_s << u"18,00"_s;
        QTest::newRow("F2") << u"F2"_s << u"Substituição ICMS"_s << u"0,00"_s;
        QTest::newRow("I3") << u"I3"_s << u"Isento ICMS"_s << u"0,00"_s;
        QTest::newRow("N1") << u"N1"_s << u"Não icidencia"_s << u"0,00"_s;
        QTest::newRow("FS1") << u"FS1"_s << u"Substituição ISSQN"_s << u"0,00"_s;
        QTest::newRow("IS2") << u"IS2"_s << u"Isento ISSQN"_s << u"0,00"_s;
        QTest::newRow("NS9") << u"NS9"_s << u"Não Icidencia ISSQN"_s << u"0,00"_s;
        QTest::newRow("OPNF") << u"OPNF"_s << u"OPNF"_s << u"0,00"_s;
        QTest::newRow("Can-T") << u"Can-T"_s << u"Cancelamento ICMS"_s << u"0,00"_s;
        QTest::newRow("AT") << u"AT"_s << u"Acrescimo ICMS"_s << u"0,00"_s;
        QTest::newRow("DT") << u"DT"_s << u"Desconto ICMS"_s << u"0,00"_s;
        QTest::newRow("DS") << u"DS"_s << u"Desconto ISSQN"_s << u"0,00"_s;
        QTest::newRow("Can-S") << u"Can-S"_s << u"Cancelamento ISSQN"_s << u"0,00"_s;
        QTest::newRow("AS") << u"AS"_s << u"Acrescimo ISSQN"_s << u"0,00"_s;
        QTest::newRow("letter n is no digit") << u"FSn"_s << QString() << u"0,00"_s;
        QTest::newRow("two digits") << u"F12"_s << QString() << u"0,00"_s;
        QTest::newRow("lower case") << u"f1"_s << QString() << u"0,00"_s;
        QTest::newRow("taxed code cut short") << u"01T18"_s << u"Tributado ICMS"_s << u"0,00"_s;
        QTest::newRow("empty") << QString() << QString() << u"0,00"_s;
    }
    void totalizerCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, category);
        QFETCH(QString, rate);
        QCOMPARE(RetornaTotalizadorCorretoImportado(code), category);
        QCOMPARE(RetornaAliquota(code), rate);
    }

    void datesDashed_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("dashed");
        QTest::newRow("26 July 2018") << u"20180726"_s << u"2018-07-26"_s;
        QTest::newRow("six digits") << u"201807"_s << u"2018-07-"_s;
        QTest::newRow("empty") << QString() << u"--"_s;
    }
    void datesDashed()
    {
        QFETCH(QString, digits);
        QFETCH(QString, dashed);
        QCOMPARE(FormataData(digits), dashed);
    }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("Windows-1252") << bytes({'E', 0x80, 0xC7, 0xE3}) << u"E€Çã"_s;
        QTest::newRow("Windows-1252 across 64 KiB blocks") << QByteArray(65535, 'A') + bytes({0xC7, 0x80})
                + QByteArray(70000, 'B') << QString(65535, u'A') + u"Ç€"_s + QString(70000, u'B');
        QTest::newRow("UTF-8 without a mark is Windows-1252") << bytes({0xC3, 0xA7}) << u"Ã§"_s;
        QTest::newRow("only the first mark is taken off")
            << bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 'E'}) << u"\uFEFFE"_s;
        QTest::newRow("UTF-16 LE mark before a UTF-8 one") << bytes({0xFF, 0xFE, 'E', 0}) << u"E"_s;
        QTest::newRow("NUL ends the text") << QByteArray("E12\0E13", 7) << u"E12"_s;
        QTest::newRow("NUL in UTF-16 BE") << bytes({0xFE, 0xFF, 0, 'E', 0, 0, 0, 'F'}) << u"E"_s;
        QTest::newRow("mark alone") << bytes({0xFE, 0xFF}) << QString();
        QTest::newRow("UTF-16 cut in a character") << bytes({0xFF, 0xFE, 'E', 0, 'F'}) << u"E\uFFFD"_s;
    }
    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decode(bytes), text);
    }

    void cutsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF, lone CR, lone LF")
            << u"E01\r\nE10\rE12\nE13"_s << QStringList{u"E01"_s, u"E10"_s, u"E12"_s, u"E13"_s};
        QTest::newRow("break at the end adds no line") << u"E12\r\n"_s << QStringList{u"E12"_s};
        QTest::newRow("empty lines count") << u"\r\n\n\r"_s << QStringList{QString(), QString(), QString()};
        QTest::newRow("CR CR LF") << u"a\r\r\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("empty text") << QString() << QStringList{};
    }
    void cutsLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QStringList found;
        for (const QStringView line : splitLines(text))
            found << line.toString();
        QCOMPARE(found, lines);
    }

    // A value that is not 13 digits stops the import with the line and the text
    // found; nothing of that file is staged, the brand box included.
    void badValueStagesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("value");
        QTest::newRow("letter") << u"value-with-letter.txt"_s << u"00000000123A5"_s;
        QTest::newRow("blank inside") << u"value-with-blank.txt"_s << u"000000 012345"_s;
        QTest::newRow("sign") << u"value-with-sign.txt"_s << u"-000000012345"_s;
        QTest::newRow("too short") << u"value-too-short.txt"_s << u"12345"_s;
        QTest::newRow("line ends before the value") << u"value-missing.txt"_s << QString();
    }
    void badValueStagesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, value);
        ImportFixture f;
        f.import(u"one-line.txt"_s);
        const QStringList reductions = tableRows(f.cds_import_E12);
        const QStringList totalizers = tableRows(f.cdsTemp);
        try {
            f.import(file);
            QFAIL("no error raised");
        } catch (const ReducaoError &error) {
            QCOMPARE(error.message(),
                u"Linha 7 do arquivo: valor \"%1\" do totalizador não é um número de 13 dígitos."_s.arg(value));
        }
        QCOMPARE(tableRows(f.cds_import_E12), reductions);
        QCOMPARE(tableRows(f.cdsTemp), totalizers);
        QCOMPARE(f.brandBox(), u"Edit1"_s);
    }

    // A reduction read again replaces the staged one and its totalizers; the rows of
    // other reductions stay, behind the new file's rows.
    void reductionReadAgainReplacesIt()
    {
        ImportFixture f;
        f.import(u"two-reductions.txt"_s);
        const ImportSummary again = f.import(u"two-reductions.txt"_s);
        QCOMPARE(again.replacedReductions, 2);
        QCOMPARE(tableRows(f.cds_import_E12), TwoReductions);
        QCOMPARE(tableRows(f.cdsTemp), TwoReductionsTotalizers);

        const ImportSummary overlap = f.import(u"reduction-read-again.txt"_s);
        QCOMPARE(overlap.replacedReductions, 1);
        QCOMPARE(tableRows(f.cds_import_E12),
            (QStringList{reduction(Brand, u"000004"_s, u"000125"_s, u"004522"_s, u"004700"_s, u"00000000007000"_s,
                             u"2018-07-28"_s, u"090000"_s),
                reduction(Brand, u"000004"_s, u"000124"_s, u"004522"_s, u"004700"_s, u"00000000020000"_s,
                    u"2018-07-27"_s, u"180600"_s),
                TwoReductions.at(1)}));
        QCOMPARE(tableRows(f.cdsTemp),
            QStringList({totalizer(u"Tributado ICMS"_s, u"18,00"_s, u"70"_s, u"000125"_s),
                totalizer(u"Isento ICMS"_s, u"0,00"_s, u"50"_s, u"000124"_s),
                totalizer(u"Tributado ICMS"_s, u"18,00"_s, u"150"_s, u"000124"_s)})
                + TwoReductionsTotalizers.mid(3));
        QCOMPARE(f.cds_import_E12.currentRow(), 0);
        QCOMPARE(f.cdsTemp.currentRow(), 0);
    }

    // A grid over the staging table is told once, however many rows arrive.
    void gridSeesOneReset()
    {
        ImportFixture f;
        f.import(u"one-line.txt"_s);
        MemTableModel grid(&f.cds_import_E12, {{u"crz"_s, u"Crz"_s}});
        QSignalSpy resets(&grid, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&grid, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&grid, &QAbstractItemModel::rowsRemoved);
        QSignalSpy tempResets(&f.cdsTemp, &MemTable::reset);

        stage(readFile(fiscalMemoryFile(u"two-reductions.txt"_s)), f.cds_import_E12, f.cdsTemp, f.fields);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserts.size(), 0);
        QCOMPARE(removals.size(), 0);
        QCOMPARE(tempResets.size(), 1);
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.data(grid.index(0, 0)).toString(), u"000124"_s);
    }

    // The command: cds_import_E12 is reopened before the file is chosen, also on a
    // cancel; the window grows when the file held a line.
    void commandReopensThenReads_data()
    {
        QTest::addColumn<std::function<QString(const QTemporaryDir &)>>("choose");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qsizetype>("lines");

        using Choose = std::function<QString(const QTemporaryDir &)>;
        QTest::newRow("cancelled") << Choose([](const QTemporaryDir &) { return QString(); }) << false << qsizetype(0);
        QTest::newRow("empty file") << Choose([](const QTemporaryDir &dir) {
            QFile file(dir.filePath(u"vazio.txt"_s));
            file.open(QIODevice::WriteOnly);
            return file.fileName();
        }) << false << qsizetype(0);
        QTest::newRow("only a break") << Choose([](const QTemporaryDir &dir) {
            QFile file(dir.filePath(u"quebra.txt"_s));
            file.open(QIODevice::WriteOnly);
            file.write("\r\n");
            return file.fileName();
        }) << false << qsizetype(1);
        QTest::newRow("missing file") << Choose([](const QTemporaryDir &dir) {
            return dir.filePath(u"não existe.txt"_s);
        }) << true << qsizetype(0);
        QTest::newRow("a folder") << Choose([](const QTemporaryDir &dir) { return dir.path(); }) << true
                                  << qsizetype(0);
    }
    void commandReopensThenReads()
    {
        QFETCH(std::function<QString(const QTemporaryDir &)>, choose);
        QFETCH(bool, fails);
        QFETCH(qsizetype, lines);

        QTemporaryDir dir;
        ImportFixture f;
        f.import(u"two-reductions.txt"_s);
        f.cds_import_E12.setCurrentRow(1);
        f.cdsTemp.setCurrentRow(0);
        ImportSummary summary;
        QString path;
        try {
            summary = FiscalMemoryReader::importCommand(
                f.fields, f.cds_import_E12, f.cdsTemp, [&] { return path = choose(dir); });
            QVERIFY2(!fails, "no error raised");
        } catch (const ReducaoError &raised) {
            QVERIFY(fails);
            // The file's name and the system's reason.
            const QString named = u"Não foi possível abrir o arquivo \"%1\": "_s.arg(QDir::toNativeSeparators(path));
            QVERIFY2(raised.message().startsWith(named) && raised.message().size() > named.size() + 3,
                qPrintable(raised.message()));
        }
        QCOMPARE(summary.lineCount, lines);
        QCOMPARE(summary.showsChooser(), lines > 0);
        QCOMPARE(f.cds_import_E12.currentRow(), 0);
        QCOMPARE(tableRows(f.cds_import_E12), TwoReductions);
        QCOMPARE(tableRows(f.cdsTemp), TwoReductionsTotalizers);
    }
};

Q_DECLARE_METATYPE(std::function<QString(const QTemporaryDir &)>)

QTEST_GUILESS_MAIN(TestImportReader)
#include "tst_importreader.moc"
