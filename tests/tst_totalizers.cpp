#include "core/Errors.h"
#include "core/Totalizers.h"
#include "support/Locale.h"
#include "support/ReductionFixture.h"

#include <QTest>

using Totalizers::CalculaTotais;

namespace {

struct Entry
{
    QString category;
    QString rate;
    QString value;
};

} // namespace

Q_DECLARE_METATYPE(QList<Entry>)

class TestTotalizers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }

    void grossSalesFollowTheRows_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("sum");
        QTest::newRow("two rows") << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"100"_s},
            {u"Isento ICMS"_s, u"0,00"_s, u"23,45"_s}}
                                  << u"123,45"_s;
        QTest::newRow("0,1 and 0,2") << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"0,1"_s},
            {u"Isento ICMS"_s, u"0,00"_s, u"0,2"_s}}
                                     << u"0,3"_s;
        QTest::newRow("thousands point typed")
            << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"1.234,50"_s}} << u"1234,5"_s;
        QTest::newRow("non-fiscal row left out")
            << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"100"_s}, {u"OPNF"_s, u"0,00"_s, u"50"_s}} << u"100"_s;
        QTest::newRow("adjustments count")
            << QList<Entry>{{u"Tributado ICMS"_s, u"18,00"_s, u"100"_s}, {u"Desconto ICMS"_s, u"0,00"_s, u"5"_s}}
            << u"105"_s;
        QTest::newRow("row without category counts") << QList<Entry>{{QString(), u"0,00"_s, u"7"_s}} << u"7"_s;
        QTest::newRow("empty value reads 0")
            << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"12"_s}, {u"Isento ICMS"_s, u"0,00"_s, QString()}}
            << u"12"_s;
    }
    void grossSalesFollowTheRows()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, sum);
        ReductionFixture r;
        for (const Entry &e : entries)
            r.add(e.category, e.rate, e.value);
        QCOMPARE(r.rows.recordCount(), entries.size());
        QCOMPARE(r.totals.TotalGeral, sum);
        QCOMPARE(r.fields.texts.value(u"ed_VendaBruta"_s), sum);
    }

    void noRowsSumToZero()
    {
        ReductionFixture r;
        QCOMPARE(Totalizers::TotalTot(r.fields, r.rows, r.totals), u"0"_s);
        QCOMPARE(r.totals.TotalGeral, u"0"_s);
        QCOMPARE(r.fields.texts.value(u"ed_VendaBruta"_s), u"0"_s);
    }

    void nonFiscalRowDoesNotSumAgain()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"100"_s);
        r.fields.texts.insert(u"ed_VendaBruta"_s, u"99,00"_s); // typed by hand after unlocking
        r.add(u"OPNF"_s, u"0,00"_s, u"50"_s);
        QCOMPARE(r.labels(), (QStringList{u"OPNF"_s, u"Isento ICMS"_s}));
        QCOMPARE(r.fields.texts.value(u"ed_VendaBruta"_s), u"99,00"_s);
        QCOMPARE(r.totals.TotalGeral, u"100"_s);
    }

    void rateRule_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("added");
        QTest::newRow("taxed ICMS without rate") << u"Tributado ICMS"_s << u"0,00"_s << false;
        QTest::newRow("taxed ISSQN without rate") << u"Tributado ISSQN"_s << u"0"_s << false;
        QTest::newRow("taxed with rate") << u"Tributado ICMS"_s << u"18,00"_s << true;
        QTest::newRow("exempt without rate") << u"Isento ICMS"_s << u"0,00"_s << true;
        QTest::newRow("exempt keeps a typed rate") << u"Isento ICMS"_s << u"18,00"_s << true;
        QTest::newRow("no category") << QString() << u"0,00"_s << true;
    }
    void rateRule()
    {
        QFETCH(QString, category);
        QFETCH(QString, rate);
        QFETCH(bool, added);
        ReductionFixture r;
        r.fields.texts.insert(u"Label21"_s, u"earlier message"_s);
        r.add(category, rate, u"10"_s);
        QCOMPARE(r.rows.recordCount(), added ? 1 : 0);
        if (added) {
            QCOMPARE(r.rows.text(u"Totalizador"), category);
            QCOMPARE(r.rows.text(u"Aliquota"), rate);
            QCOMPARE(r.fields.texts.value(u"Label21"_s), QString());
        } else {
            QCOMPARE(r.fields.texts.value(u"Label21"_s), Totalizers::RateRequiredMessage.toString());
            QCOMPARE(r.fields.texts.value(u"ed_valor"_s), u"10"_s); // nothing was reset
        }
    }

    void addResetsTheEntryControls()
    {
        ReductionFixture r;
        r.add(u"Tributado ICMS"_s, u"18,00"_s, u"1.234.567,89"_s);
        QCOMPARE(r.rows.number(u"valor"), 1234567.89);
        QCOMPARE(r.fields.focus, u"Cb_TotParcial"_s);
        QCOMPARE(r.fields.texts.value(u"Cb_TotParcial"_s), u"Tributado ICMS"_s);
        QCOMPARE(r.fields.texts.value(u"ed_aliq"_s), u"0,00"_s);
        QCOMPARE(r.fields.texts.value(u"ed_valor"_s), u"0,00"_s);
    }

    void rateIsCutToItsField()
    {
        ReductionFixture r;
        r.add(u"Tributado ICMS"_s, u"100,00"_s, u"1"_s);
        QCOMPARE(r.rows.text(u"Aliquota"), u"100,0"_s);
    }

    void unreadableRateAddsNothing()
    {
        ReductionFixture r;
        r.fields.texts.insert(u"Label21"_s, u"earlier message"_s);
        QVERIFY_THROWS_EXCEPTION(ConversionError, r.add(u"Isento ICMS"_s, QString(), u"10"_s));
        QCOMPARE(r.rows.recordCount(), 0);
        QCOMPARE(r.fields.texts.value(u"Label21"_s), u"earlier message"_s);
    }

    // A value the table refuses must leave the list as it was; no half-made row
    // may be stored by the next add.
    void unreadableValueLeavesTheListAsItWas()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"100"_s);
        try {
            r.add(u"Desconto ICMS"_s, u"0,00"_s, u"abc"_s);
            QFAIL("no error raised");
        } catch (const TableError &error) {
            QCOMPARE(error.message(), u"'abc' is not a valid floating point value for field 'valor'"_s);
        }
        QVERIFY(!r.rows.isInserting());
        QCOMPARE(r.labels(), QStringList{u"Isento ICMS"_s});

        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"5"_s);
        QCOMPARE(r.labels(), (QStringList{u"Isento ISSQN"_s, u"Isento ICMS"_s}));
        QCOMPARE(r.totals.TotalGeral, u"105"_s);
    }

    void rowOrder()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"1"_s);
        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"2"_s);
        r.add(u"OPNF"_s, u"0,00"_s, u"3"_s);
        QCOMPARE(r.labels(), (QStringList{u"OPNF"_s, u"Isento ISSQN"_s, u"Isento ICMS"_s}));

        // A click on a row: the next row lands just before it.
        r.rows.setCurrentRow(1);
        r.add(u"Desconto ICMS"_s, u"0,00"_s, u"4"_s);
        QCOMPARE(r.labels(), (QStringList{u"OPNF"_s, u"Desconto ICMS"_s, u"Isento ISSQN"_s, u"Isento ICMS"_s}));

        // The export's totals leave the last row current: the next row lands before it.
        CalculaTotais(r.rows, r.totals);
        r.add(u"Acrescimo ICMS"_s, u"0,00"_s, u"5"_s);
        QCOMPARE(r.labels(),
            (QStringList{u"OPNF"_s, u"Desconto ICMS"_s, u"Isento ISSQN"_s, u"Acrescimo ICMS"_s, u"Isento ICMS"_s}));
    }

    void deleteSumsAgain()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"100"_s);
        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"20"_s);
        r.fields.texts.insert(u"Label21"_s, u"earlier message"_s);
        Totalizers::deleteCommand(r.fields, r.rows, r.totals);
        QCOMPARE(r.labels(), QStringList{u"Isento ICMS"_s});
        QCOMPARE(r.totals.TotalGeral, u"100"_s);
        QCOMPARE(r.fields.texts.value(u"Label21"_s), u"earlier message"_s);

        Totalizers::deleteCommand(r.fields, r.rows, r.totals);
        QCOMPARE(r.rows.recordCount(), 0);
        QCOMPARE(r.totals.TotalGeral, u"0"_s);
        QCOMPARE(r.fields.texts.value(u"ed_VendaBruta"_s), u"0"_s);

        r.totals.TotalGeral = u"untouched"_s;
        QVERIFY_THROWS_EXCEPTION(TableError, Totalizers::deleteCommand(r.fields, r.rows, r.totals));
        QCOMPARE(r.totals.TotalGeral, u"untouched"_s);
    }

    void adjustmentTotals()
    {
        ReductionFixture r;
        const QList<Entry> entries{
            {u"Desconto ICMS"_s, u"0,00"_s, u"1,5"_s},
            {u"Tributado ICMS"_s, u"18,00"_s, u"100"_s},
            {u"Desconto ICMS"_s, u"0,00"_s, u"2"_s},
            {u"Cancelamento ICMS"_s, u"0,00"_s, u"3"_s},
            {u"Acrescimo ICMS"_s, u"0,00"_s, u"4"_s},
            {u"Cancelamento ISSQN"_s, u"0,00"_s, u"5"_s},
            {u"Desconto ISSQN"_s, u"0,00"_s, u"6"_s},
            {u"Acrescimo ISSQN"_s, u"0,00"_s, u"7"_s},
            {u"Acrescimo ISSQN"_s, u"0,00"_s, u"0,25"_s},
        };
        for (const Entry &e : entries)
            r.add(e.category, e.rate, e.value);

        for (const int current : {0, 4}) {
            r.rows.setCurrentRow(current);
            CalculaTotais(r.rows, r.totals);
            QCOMPARE(r.totals.DescontoIcms, 3.5);
            QCOMPARE(r.totals.CancelamentoICMS, 3.0);
            QCOMPARE(r.totals.AcrescimoIcms, 4.0);
            QCOMPARE(r.totals.CancelamentoIss, 5.0);
            QCOMPARE(r.totals.DescontoIss, 6.0);
            QCOMPARE(r.totals.AcrescimoIss, 7.25);
            QCOMPARE(r.rows.currentRow(), r.rows.recordCount() - 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestTotalizers)
#include "tst_totalizers.moc"
