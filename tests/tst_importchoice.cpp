#include "export/XmlExport.h"
#include "support/ImportFixture.h"
#include "support/Locale.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ReductionChoice::ClientDataSet;

namespace {

// A row of the totalizer list: Totalizador, Aliquota, valor; nfabricacao and crz stay empty.
QString listRow(const QString &label, const QString &rate, const QString &valor)
{
    return QStringList{label, rate, valor, QString(), QString()}.join(u'|');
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

    // The list holds the reduction's totalizers in the order of the file; the box
    // sums every row, TotalGeral leaves out the non-fiscal ones.
    void copiesTheTotalizers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("grossSales");
        QTest::addColumn<QString>("totalGeral");

        QTest::newRow("with non-fiscal rows")
            << u"two-reductions.txt"_s << 1 << Crz123List << u"253,84"_s << u"203,84"_s;
        QTest::newRow("without non-fiscal rows")
            << u"two-reductions.txt"_s << 0 << Crz124List << u"1234691,35"_s << u"1234691,35"_s;
        QTest::newRow("file imported twice")
            << u"two-reductions.txt|two-reductions.txt"_s << 1 << Crz123List << u"253,84"_s << u"203,84"_s;
        QTest::newRow("file holding its reductions twice")
            << u"two-downloads-joined.txt"_s << 0 << Crz124List << u"1234691,35"_s << u"1234691,35"_s;
        QTest::newRow("totalizer lines alone") << u"two-reductions.txt|totalizers-alone.txt"_s << 0
                                               << Crz124List.first(2)
                + QStringList{listRow(u"Desconto ICMS"_s, u"0,00"_s, u"0,02"_s),
                    listRow(u"Substituição ICMS"_s, u"0,00"_s, u"5"_s)}
                                               << u"1234696,36"_s << u"1234696,36"_s;
        QTest::newRow("reduction read again in another file")
            << u"two-reductions.txt|reduction-read-again.txt"_s << 1
            << QStringList{listRow(u"Tributado ICMS"_s, u"18,00"_s, u"150"_s),
                   listRow(u"Isento ICMS"_s, u"0,00"_s, u"50"_s)}
            << u"200,00"_s << u"200"_s;
        QTest::newRow("reduction without totalizers") << u"one-line.txt"_s << 0 << QStringList{} << u"0,00"_s << u"0"_s;
    }
    void copiesTheTotalizers()
    {
        QFETCH(QString, file);
        QFETCH(int, row);
        QFETCH(QStringList, list);
        QFETCH(QString, grossSales);
        QFETCH(QString, totalGeral);

        ImportFixture f;
        for (const QString &name : file.split(u'|'))
            f.import(name);
        f.add(u"Isento ICMS"_s, u"0,00"_s, u"99"_s); // typed before the choice: replaced
        f.cdsTemp.setCurrentRow(2);

        f.choose(row);
        QCOMPARE(tableRows(f.rows), list);
        QCOMPARE(f.fields.texts.value(u"ed_VendaBruta"_s), grossSales);
        QCOMPARE(f.totals.TotalGeral, totalGeral);
        QCOMPARE(f.cdsTemp.currentRow(), f.cdsTemp.recordCount() > 0 ? 0 : -1);

        // Choosing the same row again gives the same list.
        f.choose(row);
        QCOMPARE(tableRows(f.rows), list);
    }

    // The header controls take the staged texts as they stand; the controls the
    // reduction does not hold are left alone.
    void copiesTheHeader()
    {
        ImportFixture f;
        f.import(u"two-reductions.txt"_s);
        f.fields.texts.insert(u"Label21"_s, u"mensagem anterior"_s);
        f.fields.dates.insert(u"DateTimePicker1"_s, QDate(2000, 1, 1));
        f.fields.dates.insert(u"DateTimePicker2"_s, QDate(2000, 1, 2));
        FakeFields before = f.fields;

        f.choose(1);
        const QHash<QString, QString> expected{
            {u"Cb_Marca"_s, u"QUILLBROOK AUTOMACAO"_s},
            {u"Cb_Modelo"_s, u"ECF-IF QB4000 VERS 2"_s},
            {u"ed_codUser"_s, u"01"_s},
            {u"ed_Cro"_s, u"000003"_s},
            {u"ed_Crz"_s, u"000123"_s},
            {u"ed_nFabricacao"_s, u"QB0911BR000000275968"_s},
            {u"ed_cooInicial"_s, u"004400"_s},
            {u"ed_CooFinal"_s, u"004521"_s},
            {u"ed_nECF"_s, QString()},
            {u"medt_HoraEmissao"_s, u"14:30:25"_s},
            {u"ed_VendaBruta"_s, u"253,84"_s},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(f.fields.texts.value(it.key()), it.value());
            before.texts.insert(it.key(), it.value());
        }
        QCOMPARE(f.fields.texts, before.texts);
        before.dates.insert(u"DateTimePicker1"_s, QDate(2018, 7, 26));
        before.dates.insert(u"DateTimePicker2"_s, QDate(2018, 7, 26));
        QCOMPARE(f.fields.dates, before.dates);
        QCOMPARE(f.fields.colours, before.colours);
    }

    // The staged dates, as the grid may have left them, set the pickers when they
    // are days written "yyyy-MM-dd"; any other text leaves its picker alone.
    void datesSetThePickers_data()
    {
        QTest::addColumn<QString>("datahora");
        QTest::addColumn<QString>("dataemissao");
        QTest::addColumn<QDate>("reductionDate");
        QTest::addColumn<QDate>("issueDate");

        const QDate kept1(2000, 1, 1);
        const QDate kept2(2000, 1, 2);
        QTest::newRow("both dates") << u"2019-01-31"_s << u"2019-02-01"_s << QDate(2019, 1, 31) << QDate(2019, 2, 1);
        QTest::newRow("no such day") << u"2019-02-29"_s << u"2020-02-29"_s << kept1 << QDate(2020, 2, 29);
        QTest::newRow("empty date field") << u"--"_s << u"2019-02-01"_s << kept1 << QDate(2019, 2, 1);
        QTest::newRow("short date field") << u"2019-02-"_s << u"2019-0"_s << kept1 << kept2;
        QTest::newRow("blanks") << u"    -  -  "_s << QString() << kept1 << kept2;
        QTest::newRow("one-digit month") << u"2019-2-01"_s << u"2019-02-1"_s << kept1 << kept2;
        QTest::newRow("text around the date") << u" 2019-02-01"_s << u"2019-02-01x"_s << kept1 << kept2;
        QTest::newRow("digits without dashes") << u"20190201"_s << u"2019/02/01"_s << kept1 << kept2;
    }
    void datesSetThePickers()
    {
        QFETCH(QString, datahora);
        QFETCH(QString, dataemissao);
        QFETCH(QDate, reductionDate);
        QFETCH(QDate, issueDate);

        ImportFixture f;
        f.import(u"two-reductions.txt"_s);
        f.fields.dates.insert(u"DateTimePicker1"_s, QDate(2000, 1, 1));
        f.fields.dates.insert(u"DateTimePicker2"_s, QDate(2000, 1, 2));
        f.cds_import_E12.setTextAt(1, f.cds_import_E12.field(u"datahora"), datahora);
        f.cds_import_E12.setTextAt(1, f.cds_import_E12.field(u"dataemissao"), dataemissao);
        f.choose(1);
        QCOMPARE(f.fields.dates.value(u"DateTimePicker1"_s), reductionDate);
        QCOMPARE(f.fields.dates.value(u"DateTimePicker2"_s), issueDate);
    }

    // The choice finds its rows through an index that follows every change of the
    // staged totalizers, not only those of an import.
    void indexFollowsTheTable()
    {
        ImportFixture f;
        f.import(u"two-reductions.txt"_s);
        f.choose(0);
        QCOMPARE(tableRows(f.rows), Crz124List);

        f.cdsTemp.setCurrentRow(0); // the last totalizer line of CRZ 124
        f.cdsTemp.deleteCurrent();
        f.cdsTemp.setTextAt(3, f.cdsTemp.field(u"crz"), u"000124"_s); // one of CRZ 123 moves over
        f.choose(0);
        QCOMPARE(
            tableRows(f.rows), QStringList{listRow(u"Desconto ISSQN"_s, u"0,00"_s, u"0,25"_s)} + Crz124List.first(2));

        ClientDataSet(f.cdsTemp);
        f.choose(0);
        QCOMPARE(tableRows(f.rows), QStringList{});
    }

    // An import whose file held no reduction leaves an empty grid; the copy still
    // runs: the list empties, the header controls clear, the time is two colons.
    void emptyGridClearsTheReduction()
    {
        ImportFixture f;
        f.add(u"Isento ICMS"_s, u"0,00"_s, u"99"_s);
        f.choose(0);
        QCOMPARE(tableRows(f.rows), QStringList{});
        for (const char *control : {"Cb_Marca", "Cb_Modelo", "ed_codUser", "ed_Cro", "ed_Crz", "ed_nFabricacao",
                 "ed_cooInicial", "ed_CooFinal", "ed_nECF"})
            QCOMPARE(f.fields.texts.value(QString::fromLatin1(control)), QString());
        QCOMPARE(f.fields.texts.value(u"medt_HoraEmissao"_s), u"::"_s);
        QCOMPARE(f.fields.texts.value(u"ed_VendaBruta"_s), u"0,00"_s);
        QCOMPARE(f.totals.TotalGeral, u"0"_s);
    }

    // Import, choose, complete the fields the file does not hold, export: the sum
    // check passes for a reduction without non-fiscal rows and stops one with them.
    // The file name and DataHora take the reduction's date from the choice.
    void importChooseExport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("message");
        const QString crz124 = u"Atualizado_Quillbrook_DadosReducaoZ_27072018QB0911BR000000275968_000124.xml"_s;
        QTest::newRow("without non-fiscal rows") << u"two-reductions.txt"_s << 0 << crz124 << QString();
        QTest::newRow("with non-fiscal rows")
            << u"two-reductions.txt"_s << 1 << QString() << XmlExport::SumMessage.toString();
        QTest::newRow("from a file holding it twice") << u"two-downloads-joined.txt"_s << 0 << crz124 << QString();
    }
    void importChooseExport()
    {
        QFETCH(QString, file);
        QFETCH(int, row);
        QFETCH(QString, fileName);
        QFETCH(QString, message);

        ImportFixture f;
        f.import(file);
        f.choose(row);
        f.fields.texts.insert(u"ed_nECF"_s, u"001"_s);

        QTemporaryDir folder;
        XmlExport::Environment environment{folder.path(), [](const QString &) {}};
        const auto outcome = XmlExport::GeraXml(f.fields, f.rows, f.cds, f.totals, environment);
        QCOMPARE(outcome, message.isEmpty() ? XmlExport::Outcome::Written : XmlExport::Outcome::Refused);
        QCOMPARE(f.fields.texts.value(u"Label21"_s), message);
        const QStringList written = QDir(folder.path()).entryList(QDir::Files);
        QCOMPARE(written, fileName.isEmpty() ? QStringList{} : QStringList{fileName});
        if (!fileName.isEmpty()) {
            QFile xml(QDir(folder.path()).filePath(fileName));
            QVERIFY(xml.open(QIODevice::ReadOnly));
            QCOMPARE(xml.readAll(), golden("export-imported-crz124.xml"));
        }
    }
};

QTEST_GUILESS_MAIN(TestImportChoice)
#include "tst_importchoice.moc"
