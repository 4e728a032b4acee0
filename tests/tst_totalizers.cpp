#include "core/Errors.h"
#include "core/Reduction.h"
#include "core/Totalizers.h"
#include "support/Locale.h"
#include "support/ReductionFixture.h"

#include <QTest>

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
        QCOMPARE(r.reduction.TotalGeral(), sum);
        QCOMPARE(r.reduction.TotalTot(), sum);
    }

    void noRowsSumToZero()
    {
        ReductionFixture r;
        QVERIFY(r.reduction.TotalGeral().isEmpty());
        QCOMPARE(r.reduction.TotalTot(), u"0"_s);
        QCOMPARE(r.reduction.TotalGeral(), u"0"_s);
    }

    void nonFiscalRowDoesNotSumAgain()
    {
        ReductionFixture r;
        QCOMPARE(r.add(u"Isento ICMS"_s, u"0,00"_s, u"100"_s).grossSales, u"100"_s);
        const AddOutcome outcome = r.add(u"OPNF"_s, u"0,00"_s, u"50"_s);
        QVERIFY(outcome.added);
        QCOMPARE(outcome.grossSales, std::nullopt);
        QCOMPARE(r.labels(), (QStringList{u"OPNF"_s, u"Isento ICMS"_s}));
        QCOMPARE(r.reduction.TotalGeral(), u"100"_s);
    }

    // A taxed row needs a rate other than zero; any other row is stored with none,
    // whatever its rate box still shows.
    void rateRule_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("taxed ICMS without rate") << u"Tributado ICMS"_s << u"0,00"_s << QString();
        QTest::newRow("taxed ISSQN without rate") << u"Tributado ISSQN"_s << u"0"_s << QString();
        QTest::newRow("taxed with rate") << u"Tributado ICMS"_s << u"18,00"_s << u"18,00"_s;
        QTest::newRow("exempt without rate") << u"Isento ICMS"_s << u"0,00"_s << u"0,00"_s;
        QTest::newRow("exempt with a rate left in its box") << u"Isento ICMS"_s << u"18,00"_s << u"0,00"_s;
        QTest::newRow("non-fiscal after a taxed ISSQN rate") << u"OPNF"_s << u"5,00"_s << u"0,00"_s;
        QTest::newRow("exempt with its box emptied") << u"Isento ISSQN"_s << QString() << u"0,00"_s;
        QTest::newRow("no category") << QString() << u"7,00"_s << u"0,00"_s;
    }
    void rateRule()
    {
        QFETCH(QString, category);
        QFETCH(QString, rate);
        QFETCH(QString, stored);
        ReductionFixture r;
        const AddOutcome outcome = r.add(category, rate, u"10"_s);
        QCOMPARE(outcome.added, !stored.isEmpty());
        QCOMPARE(r.rows.recordCount(), stored.isEmpty() ? 0 : 1);
        if (!stored.isEmpty()) {
            QCOMPARE(r.rows.text(u"Totalizador"), category);
            QCOMPARE(r.rows.text(u"Aliquota"), stored);
            QCOMPARE(outcome.refusal, QString());
        } else {
            QCOMPARE(outcome.refusal, Totalizers::RateRequiredMessage.toString());
            QVERIFY(r.reduction.TotalGeral().isEmpty()); // nothing was summed
        }
    }

    void thousandsPointsOfTheValueAreRemoved()
    {
        ReductionFixture r;
        const AddOutcome outcome = r.add(u"Tributado ICMS"_s, u"18,00"_s, u"1.234.567,89"_s);
        QCOMPARE(r.rows.number(u"valor"), 1234567.89);
        QCOMPARE(outcome.grossSales, u"1234567,89"_s);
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
        QVERIFY_THROWS_EXCEPTION(ConversionError, r.add(u"Tributado ICMS"_s, QString(), u"10"_s));
        QCOMPARE(r.rows.recordCount(), 0);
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
            QCOMPARE(error.message(), u"'abc' não é um valor numérico válido para o campo 'valor'."_s);
        }
        QVERIFY(!r.rows.isInserting());
        QCOMPARE(r.labels(), QStringList{u"Isento ICMS"_s});

        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"5"_s);
        QCOMPARE(r.labels(), (QStringList{u"Isento ISSQN"_s, u"Isento ICMS"_s}));
        QCOMPARE(r.reduction.TotalGeral(), u"105"_s);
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
        r.reduction.CalculaTotais();
        r.add(u"Acrescimo ICMS"_s, u"0,00"_s, u"5"_s);
        QCOMPARE(r.labels(),
            (QStringList{u"OPNF"_s, u"Desconto ICMS"_s, u"Isento ISSQN"_s, u"Acrescimo ICMS"_s, u"Isento ICMS"_s}));
    }

    void deleteSumsAgain()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"100"_s);
        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"20"_s);
        QCOMPARE(r.reduction.deleteRow(), u"100"_s);
        QCOMPARE(r.labels(), QStringList{u"Isento ICMS"_s});
        QCOMPARE(r.reduction.TotalGeral(), u"100"_s);

        QCOMPARE(r.reduction.deleteRow(), u"0"_s);
        QCOMPARE(r.rows.recordCount(), 0);
        QCOMPARE(r.reduction.TotalGeral(), u"0"_s);

        // A delete on the empty list fails before anything is summed.
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"7"_s);
        r.rows.deleteCurrent(); // the list is empty, the last sum stays
        QVERIFY_THROWS_EXCEPTION(TableError, r.reduction.deleteRow());
        QCOMPARE(r.reduction.TotalGeral(), u"7"_s);
    }

    // The list's cells keep the rules of the entry boxes and the sums.
    void listCells_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("row"); // Totalizador|Aliquota|valor after the edit; empty: refused
        QTest::addColumn<QString>("sum");
        QTest::newRow("value with thousands points")
            << u"valor"_s << u"1.234,5"_s << u"Tributado ICMS|18,00|1234,5"_s << u"1244,5"_s;
        QTest::newRow("value no number") << u"valor"_s << u"abc"_s << QString() << u"110"_s;
        QTest::newRow("value emptied") << u"valor"_s << QString() << u"Tributado ICMS|18,00|"_s << u"10"_s;
        QTest::newRow("rate as its box takes it")
            << u"Aliquota"_s << u"7"_s << u"Tributado ICMS|7,00|100"_s << u"110"_s;
        QTest::newRow("zero rate of a taxed row") << u"Aliquota"_s << u"0"_s << QString() << u"110"_s;
        QTest::newRow("rate no number") << u"Aliquota"_s << u"x"_s << QString() << u"110"_s;
        QTest::newRow("a category without a rate")
            << u"Totalizador"_s << u"Isento ICMS"_s << u"Isento ICMS|0,00|100"_s << u"110"_s;
        QTest::newRow("a non-fiscal category") << u"Totalizador"_s << u"OPNF"_s << u"OPNF|0,00|100"_s << u"10"_s;
        QTest::newRow("another taxed category")
            << u"Totalizador"_s << u"Tributado ISSQN"_s << u"Tributado ISSQN|18,00|100"_s << u"110"_s;
        QTest::newRow("a text outside the categories") << u"Totalizador"_s << u"Tributado"_s << QString() << u"110"_s;
    }
    void listCells()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, row);
        QFETCH(QString, sum);
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        r.add(u"Tributado ICMS"_s, u"18,00"_s, u"100"_s); // row 0
        const int index = r.rows.field(field);
        QVERIFY(r.reduction.isListCellEditable(0, index));
        const QString before = r.labels().constFirst();
        try {
            QCOMPARE(r.reduction.setListCell(0, index, text), sum);
            QVERIFY2(!row.isEmpty(), "not refused");
        } catch (const ReducaoError &) {
            QVERIFY2(row.isEmpty(), "refused");
        }
        const QString shown = QStringList{r.rows.textAt(0, 0), r.rows.textAt(0, 1), r.rows.textAt(0, 2)}.join(u'|');
        QCOMPARE(shown, row.isEmpty() ? u"Tributado ICMS|18,00|100"_s : row);
        QCOMPARE(r.reduction.TotalGeral(), sum);
    }

    // Only a taxed row's rate can be changed; the copy's own fields never.
    void listCellsThatCannotChange()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        const int rate = r.rows.field(u"Aliquota");
        QVERIFY(!r.reduction.isListCellEditable(0, rate));
        QVERIFY_THROWS_EXCEPTION(ReducaoError, r.reduction.setListCell(0, rate, u"5"_s));
        QCOMPARE(r.rows.textAt(0, rate), u"0,00"_s);
        QVERIFY(!r.reduction.isListCellEditable(0, r.rows.field(u"nfabricacao")));
        QVERIFY(!r.reduction.isListCellEditable(1, r.rows.field(u"valor")));
    }

    void deletingAListRowSumsAgain()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"5"_s);
        QCOMPARE(r.reduction.deleteListRow(1), u"5"_s);
        QCOMPARE(r.labels(), QStringList{u"Isento ISSQN"_s});
        QCOMPARE(r.reduction.TotalGeral(), u"5"_s);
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
            r.reduction.CalculaTotais();
            const AdjustmentTotals &totals = r.reduction.adjustments();
            QCOMPARE(totals.DescontoIcms, 3.5);
            QCOMPARE(totals.CancelamentoICMS, 3.0);
            QCOMPARE(totals.AcrescimoIcms, 4.0);
            QCOMPARE(totals.CancelamentoIss, 5.0);
            QCOMPARE(totals.DescontoIss, 6.0);
            QCOMPARE(totals.AcrescimoIss, 7.25);
            QCOMPARE(r.rows.currentRow(), r.rows.recordCount() - 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestTotalizers)
#include "tst_totalizers.moc"
