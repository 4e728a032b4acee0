// How the in-memory table grows: rows added one by one before the current row, as
// the file import stages its totalizers, and one copy of the whole table.
#include "core/MemTable.h"
#include "import/StagedFile.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void fill(MemTable &table, int rows)
{
    for (int i = 0; i < rows; ++i) {
        table.insert();
        table.setText(TotalizerField::Totalizador, u"Tributado ICMS"_s);
        table.setText(TotalizerField::Aliquota, u"18,00"_s);
        table.setMoney(TotalizerField::valor, Money::fromCents(10000 + i));
        table.setText(TotalizerField::nfabricacao, u"BE0123456789012345"_s);
        table.setText(TotalizerField::crz, u"000123"_s);
        table.post();
    }
}

} // namespace

class BenchMemTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void sizes_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("10000") << 10'000;
        QTest::newRow("100000") << 100'000;
        QTest::newRow("1000000") << 1'000'000;
    }

    void insertBeforeCurrent_data() { sizes_data(); }
    void insertBeforeCurrent()
    {
        QFETCH(int, rows);
        QBENCHMARK
        {
            MemTable table(u"t"_s, fieldDefs(TotalizerFields));
            table.open();
            fill(table, rows);
        }
    }

    // The same inserts, with the last row current: each new row lands just before it.
    void insertBeforeLast_data() { sizes_data(); }
    void insertBeforeLast()
    {
        QFETCH(int, rows);
        QBENCHMARK
        {
            MemTable table(u"t"_s, fieldDefs(TotalizerFields));
            table.open();
            fill(table, 1);
            fill(table, rows - 1);
        }
    }

    void copy_data() { sizes_data(); }
    void copy()
    {
        QFETCH(int, rows);
        MemTable source(u"s"_s, fieldDefs(TotalizerFields));
        source.open();
        fill(source, rows);
        MemTable target(u"t"_s, fieldDefs(TotalizerFields));
        QBENCHMARK
        {
            target.copyFrom(source);
        }
        QCOMPARE(target.recordCount(), rows);
    }
};

QTEST_GUILESS_MAIN(BenchMemTable)
#include "bench_memtable.moc"
