#include "export/XmlExport.h"
#include "support/Documents.h"
#include "support/ImportFixture.h"
#include "support/Locale.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A row of the totalizer list as listRows shows it.
QString listRow(const QString &label, const QString &rate, const QString &valor)
{
    return QStringList{label, rate, valor}.join(u'|');
}

// two-reductions.txt stages CRZ 000124 in row 0 and CRZ 000123 in row 1.
const QStringList Crz123List{
    listRow(u"Tributado ICMS"_s, u"18,00"_s, u"100"_s),
    listRow(u"Tributado ICMS"_s, u"07,00"_s, u"23,45"_s),
    listRow(u"Tributado ISSQN"_s, u"05,00"_s, u"50"_s),
    listRow(u"Substituição ICMS"_s, u"0,00"_s, u"12,5"_s),
    listRow(u"Isento ICMS"_s, u"0,00"_s, u"3"_s),
    listRow(u"Não icidencia"_s, u"0,00"_s, u"0,55"_s),
    listRow(u"Substituição ISSQN"_s, u"0,00"_s, u"7"_s),
    listRow(u"Isento ISSQN"_s, u"0,00"_s, u"1,25"_s),
    listRow(u"Não Icidencia ISSQN"_s, u"0,00"_s, u"0,75"_s),
    listRow(u"OPNF"_s, u"0,00"_s, u"50"_s),
    listRow(u"Cancelamento ICMS"_s, u"0,00"_s, u"1,99"_s),
    listRow(u"Desconto ICMS"_s, u"0,00"_s, u"1,5"_s),
    listRow(u"Acrescimo ICMS"_s, u"0,00"_s, u"1"_s),
    listRow(u"Cancelamento ISSQN"_s, u"0,00"_s, u"0,5"_s),
    listRow(u"Desconto ISSQN"_s, u"0,00"_s, u"0,25"_s),
    listRow(u"Acrescimo ISSQN"_s, u"0,00"_s, u"0,1"_s),
};
const QStringList Crz124List{
    listRow(u"Tributado ICMS"_s, u"18,00"_s, u"1234567,89"_s),
    listRow(u"Substituição ICMS"_s, u"0,00"_s, u"123,45"_s),
    listRow(u"Desconto ICMS"_s, u"0,00"_s, u"0,01"_s),
};

} // namespace

class TestImportChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }

    // The list holds the reduction's totalizers in the order of the file; the gross
    // sales and TotalGeral are their sum without the surcharges and the non-fiscal
    // ones, as an add leaves them.
    void copiesTheTotalizers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("totalGeral");

        QTest::newRow("with surcharges and non-fiscal rows")
            << u"two-reductions.txt"_s << 1 << Crz123List << u"202,74"_s;
        QTest::newRow("without non-fiscal rows") << u"two-reductions.txt"_s << 0 << Crz124List << u"1234691,35"_s;
        QTest::newRow("file imported twice")
            << u"two-reductions.txt|two-reductions.txt"_s << 1 << Crz123List << u"202,74"_s;
        QTest::newRow("file holding its reductions twice")
            << u"two-downloads-joined.txt"_s << 0 << Crz124List << u"1234691,35"_s;
        QTest::newRow("totalizer lines alone") << u"two-reductions.txt|totalizers-alone.txt"_s << 0
                                               << Crz124List.first(2)
                + QStringList{listRow(u"Desconto ICMS"_s, u"0,00"_s, u"0,02"_s),
                    listRow(u"Substituição ICMS"_s, u"0,00"_s, u"5"_s)}
                                               << u"1234696,36"_s;
        QTest::newRow("reduction read again in another file")
            << u"two-reductions.txt|reduction-read-again.txt"_s << 1
            << QStringList{listRow(u"Tributado ICMS"_s, u"18,00"_s, u"150"_s),
                   listRow(u"Isento ICMS"_s, u"0,00"_s, u"50"_s)}
            << u"200"_s;
        QTest::newRow("reduction without totalizers") << u"one-line.txt"_s << 0 << QStringList{} << u"0"_s;
    }
    void copiesTheTotalizers()
    {
        QFETCH(QString, file);
        QFETCH(int, row);
        QFETCH(QStringList, list);
        QFETCH(QString, totalGeral);

        ImportFixture f;
        for (const QString &name : file.split(u'|'))
            f.import(name);
        f.add(u"Isento ICMS"_s, u"0,00"_s, u"99"_s); // typed before the choice: replaced

        f.choose(row);
        QCOMPARE(listRows(f.reduction.rows()), list);
        QCOMPARE(TextForms::generalNumberText(*f.header.vendaBruta), totalGeral);
        QCOMPARE(f.reduction.TotalGeral(), totalGeral);

        // Choosing the same row again gives the same list.
        f.choose(row);
        QCOMPARE(listRows(f.reduction.rows()), list);
    }

    // The header takes the staged texts as they stand, and the staged dates; the
    // values the reduction does not hold are left alone.
    void copiesTheHeader()
    {
        ImportFixture f;
        f.import(u"two-reductions.txt"_s);
        f.header.dataHora = QDate(2000, 1, 1);
        f.header.dataEmissao = QDate(2000, 1, 2);
        ReductionHeader expected = f.header;

        f.choose(1);
        expected.marca = u"QUILLBROOK AUTOMACAO"_s;
        expected.modelo = u"ECF-IF QB4000 VERS 2"_s;
        expected.codUser = u"01"_s;
        expected.cro = u"000003"_s;
        expected.crz = u"000123"_s;
        expected.nFabricacao = u"QB0911BR000000275968"_s;
        expected.cooInicial = u"004400"_s;
        expected.cooFinal = u"004521"_s;
        expected.nEcf = QString();
        expected.horaEmissao = u"14:30:25"_s;
        expected.vendaBruta = 20274_cents;
        expected.dataHora = QDate(2018, 7, 26);
        expected.dataEmissao = QDate(2018, 7, 26);
        QCOMPARE(f.header, expected);
        QCOMPARE(f.header.gtFinal, 123456789_cents); // left as typed
    }

    // An import whose file held no reduction leaves an empty grid; the copy still
    // runs: the list empties, the header controls clear, the time is two colons.
    void emptyGridClearsTheReduction()
    {
        ImportFixture f;
        f.add(u"Isento ICMS"_s, u"0,00"_s, u"99"_s);
        f.header.dataHora = QDate(2000, 1, 1);
        f.header.dataEmissao = QDate(2000, 1, 2);
        f.choose(0);
        // The dates are left as they were.
        QCOMPARE(f.header.dataHora, QDate(2000, 1, 1));
        QCOMPARE(f.header.dataEmissao, QDate(2000, 1, 2));
        QCOMPARE(listRows(f.reduction.rows()), QStringList{});
        for (const HeaderField field :
            {HeaderField::Marca, HeaderField::Modelo, HeaderField::CodUser, HeaderField::Cro, HeaderField::Crz,
                HeaderField::NFabricacao, HeaderField::CooInicial, HeaderField::CooFinal, HeaderField::NEcf})
            QCOMPARE(HeaderFields::text(f.header, field), QString());
        QCOMPARE(f.header.horaEmissao, u"::"_s);
        QCOMPARE(f.header.vendaBruta, Money());
        QCOMPARE(f.reduction.TotalGeral(), u"0"_s);
    }

    // Import, choose, complete the values the file does not hold, export: the sum
    // check passes with and without non-fiscal rows. The file name and DataHora
    // take the reduction's date from the choice.
    void importChooseExport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("golden");
        const QString crz124 = u"Atualizado_Quillbrook_DadosReducaoZ_27072018QB0911BR000000275968_000124.xml"_s;
        const QString crz123 = u"Atualizado_Quillbrook_DadosReducaoZ_26072018QB0911BR000000275968_000123.xml"_s;
        QTest::newRow("without non-fiscal rows")
            << u"two-reductions.txt"_s << 0 << crz124 << u"export-imported-crz124.xml"_s;
        QTest::newRow("with non-fiscal rows")
            << u"two-reductions.txt"_s << 1 << crz123 << u"export-imported-crz123.xml"_s;
        QTest::newRow("from a file holding it twice")
            << u"two-downloads-joined.txt"_s << 0 << crz124 << u"export-imported-crz124.xml"_s;
    }
    void importChooseExport()
    {
        QFETCH(QString, file);
        QFETCH(int, row);
        QFETCH(QString, fileName);
        QFETCH(QString, golden);

        ImportFixture f;
        f.import(file);
        f.choose(row);
        f.header.nEcf = u"001"_s;

        QTemporaryDir folder;
        const auto outcome = XmlExport::GeraXml(f.reduction.rows(), f.header, folder.path());
        QVERIFY2(!outcome.refusal, qPrintable(outcome.refusal ? outcome.refusal->message : QString()));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{fileName});
        QCOMPARE(readDocument(QDir(folder.path()).filePath(fileName)), readDocument(testDataPath(golden)));
    }

    // A reduction whose totalizers do not add up to the gross sales its E12 line
    // carries is told, with both amounts.
    void grossSalesMismatchIsTold_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("grossSales"); // the E12 digits of the file replaced, before and after
        QTest::addColumn<qint64>("crz");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("a totalizer line missing")
            << u"totalizers-cut-short.txt"_s << QByteArray() << qint64(700)
            << u"A Venda Bruta que o ECF registrou na redução (300,00) não bate com a soma dos seus totalizadores "
               u"que entram na venda bruta (200,00)."_s;
        QTest::newRow("all there") << u"totalizers-cut-short.txt"_s << QByteArray() << qint64(701) << QString();
        QTest::newRow("surcharges and non-fiscal rows left out")
            << u"two-reductions.txt"_s << QByteArray() << qint64(123) << QString();
        QTest::newRow("thousands") << u"two-reductions.txt"_s << "00000123469135|00000123469136"_ba << qint64(124)
                                   << u"A Venda Bruta que o ECF registrou na redução (1.234.691,36) não bate com a "
                                      u"soma dos seus totalizadores que entram na venda bruta (1.234.691,35)."_s;
    }
    void grossSalesMismatchIsTold()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, grossSales);
        QFETCH(qint64, crz);
        QFETCH(QString, sentence);
        QByteArray bytes = readBytes(fiscalMemoryFile(file));
        if (!grossSales.isEmpty())
            bytes.replace(grossSales.split('|').at(0), grossSales.split('|').at(1));
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        ImportFixture f;
        FiscalMemoryReader::stage(device, f.staged);
        const std::optional<qsizetype> row = f.staged.rowOf({u"QB0911BR000000275968"_s, crz});
        QVERIFY(row);
        QCOMPARE(f.choose(*row).warnings.join(u' '), sentence);
    }
};

QTEST_GUILESS_MAIN(TestImportChoice)
#include "tst_importchoice.moc"
