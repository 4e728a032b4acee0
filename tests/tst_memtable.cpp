/*
 * Checks an in-memory table and the item model laid over it by running short scripts of table
 * calls and comparing rows, current row, values and error sentences. Tests build their own table
 * from the shared field list, open it where rows are needed, and fill it mostly through add, which
 * inserts before the current row, so labels added as A, B, C read back as C, B, A. Writes go to
 * the row that insert opened until post stores it or cancel drops it. Failures are compared as
 * whole sentences, and the model tests watch the signals that table changes cause.
 */
#include "core/Errors.h"
#include "core/MemTable.h"
#include "core/MemTableModel.h"
#include "support/Locale.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The enumerators number the columns in the order of Fields, so F::valor is column 2, the number
// findField must give for that name. Reorder the two together.
enum class F { Totalizador, Aliquota, valor };
// For the text fields the number is the length that written text is cut to: "100,00" in Aliquota
// keeps five characters, "100,0".
constexpr std::array<FieldDeclaration, 3> Fields{{
    {u"Totalizador", FieldKind::AnsiText, 20},
    {u"Aliquota", FieldKind::AnsiText, 5},
    {u"valor", FieldKind::Money, 0},
}};

// Gives a fresh list per call, so a test may append a field of its own, as
// copyReplacesRowsAndFields does.
QList<FieldDef> rowFields()
{
    return fieldDefs(Fields);
}

// Adds a row the way every command does: insert, fill, post.
void add(MemTable &table, const QString &label, const QString &value = {})
{
    // insert opens a row at the current position and the two writes below go to that row, so the
    // order matters. Leaving out value writes a null string, which makes the amount empty rather
    // than refused.
    table.insert();
    table.setText(F::Totalizador, label);
    table.setText(F::valor, value);
    table.post();
}

// Reads by row number instead of walking with first and next, so the current row stays where the
// test put it.
QStringList labels(const MemTable &table)
{
    QStringList result;
    for (int row = 0; row < table.recordCount(); ++row)
        result << table.textAt(row, F::Totalizador);
    return result;
}

// The sentence of what an operation threw; empty when it threw nothing.
QString errorOf(const std::function<void()> &operation)
{
    // An operation that threw an empty sentence would look like success here, so callers compare
    // with the full text they expect.
    return guard(operation).value_or(QString());
}

} // namespace

class TestMemTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the tests. Amounts such as "1.234,5" need the comma as decimal
    // sign, whatever the machine's own locale is.
    void initTestCase() { pinBrazilianLocale(); }

    void newRowsLandBeforeTheCurrentRow()
    {
        MemTable table(u"Cds_Aliq"_s, rowFields());
        table.open();
        add(table, u"A"_s);
        add(table, u"B"_s);
        add(table, u"C"_s);
        QCOMPARE(labels(table), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
        QCOMPARE(table.currentRow(), 0);

        // Row 2 holds A. D takes number 2 and pushes A to 3, so the current row keeps its number
        // but is now D.
        table.setCurrentRow(2);
        add(table, u"D"_s);
        QCOMPARE(labels(table), (QStringList{u"C"_s, u"B"_s, u"D"_s, u"A"_s}));
        QCOMPARE(table.currentRow(), 2);
        QCOMPARE(table.text(F::Totalizador), u"D"_s);
    }

    void cancelDiscardsTheOpenRow()
    {
        MemTable table(u"t"_s, rowFields());
        table.open();
        add(table, u"A"_s);
        table.insert();
        table.setText(F::Totalizador, u"B"_s);
        // The open row can be read back before it is posted.
        QCOMPARE(table.text(F::Totalizador), u"B"_s);
        table.cancel();
        QCOMPARE(labels(table), QStringList{u"A"_s});
        QCOMPARE(table.text(F::Totalizador), u"A"_s);
    }

    void insertStoresARowStillOpen()
    {
        MemTable table(u"t"_s, rowFields());
        table.open();
        table.insert();
        table.setText(F::Totalizador, u"A"_s);
        // The second insert posts the open row A first, then puts B before it; A must not be lost
        // for want of a post.
        table.insert();
        table.setText(F::Totalizador, u"B"_s);
        table.post();
        QCOMPARE(labels(table), (QStringList{u"B"_s, u"A"_s}));
    }

    void deleteMovesToTheFollowingRow_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<int>("currentAfter");
        // The rows are C, B, A when the delete runs. Deleting row 0 or 1 lets the following row
        // move up into the same number; after row 2 there is none, so the current row steps back
        // to 1.
        QTest::newRow("first row") << 0 << QStringList{u"B"_s, u"A"_s} << 0;
        QTest::newRow("middle row") << 1 << QStringList{u"C"_s, u"A"_s} << 1;
        QTest::newRow("last row") << 2 << QStringList{u"C"_s, u"B"_s} << 1;
    }
    void deleteMovesToTheFollowingRow()
    {
        QFETCH(int, current);
        QFETCH(QStringList, remaining);
        QFETCH(int, currentAfter);
        MemTable table(u"t"_s, rowFields());
        table.open();
        for (const auto &label : {u"A"_s, u"B"_s, u"C"_s})
            add(table, label);
        table.setCurrentRow(current);
        table.deleteCurrent();
        QCOMPARE(labels(table), remaining);
        QCOMPARE(table.currentRow(), currentAfter);
    }

    void deleteOnAnEmptyTableFails()
    {
        MemTable table(u"Cds_Aliq"_s, rowFields());
        table.open();
        QCOMPARE(errorOf([&] { table.deleteCurrent(); }), u"Cds_Aliq: a tabela não tem linhas."_s);

        add(table, u"A"_s);
        table.deleteCurrent();
        QCOMPARE(table.recordCount(), 0);
        // With no rows left there is no current row, which reads as -1 rather than 0.
        QCOMPARE(table.currentRow(), -1);
    }

    void deleteDiscardsTheOpenRow()
    {
        MemTable table(u"t"_s, rowFields());
        table.open();
        add(table, u"A"_s);
        table.insert();
        // The delete takes back the blank row just opened, not the stored A behind it.
        table.deleteCurrent();
        QCOMPARE(labels(table), QStringList{u"A"_s});
        QVERIFY(!table.isInserting());
    }

    void closeAndReopenKeepRows()
    {
        MemTable table(u"cds_import_E12"_s, rowFields());
        table.open();
        for (const auto &label : {u"A"_s, u"B"_s, u"C"_s})
            add(table, label);
        table.setCurrentRow(2);
        table.close();
        // Closing keeps the rows but refuses navigation. The sentence begins with the table's
        // name, so a user can tell which table failed.
        QCOMPARE(errorOf([&] { table.first(); }), u"cds_import_E12: a tabela está fechada."_s);
        table.open();
        QCOMPARE(labels(table), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
        // Row 2 was current before the close; opening again starts from the first row.
        QCOMPARE(table.currentRow(), 0);
    }

    void walkVisitsRowsInOrderAndEndsOnTheLast()
    {
        MemTable table(u"t"_s, rowFields());
        table.open();
        // An empty table is at its end at once, so a first/next loop over it runs zero times.
        QVERIFY(table.eof());
        for (const auto &label : {u"A"_s, u"B"_s, u"C"_s})
            add(table, label);
        QStringList seen;
        for (table.first(); !table.eof(); table.next())
            seen << table.text(F::Totalizador);
        QCOMPARE(seen, (QStringList{u"C"_s, u"B"_s, u"A"_s}));
        // The step that sets eof leaves the current row on the last one, number 2, not past it.
        QCOMPARE(table.currentRow(), 2);
    }

    void fieldsByNameIgnoreCase()
    {
        MemTable table(u"t"_s, rowFields());
        // The table is not open yet: fields are known from construction on.
        QCOMPARE(table.findField(u"VALOR"), 2);
        QCOMPARE(table.findField(u"totalizador"), 0);
        QCOMPARE(errorOf([&] { table.field(u"crz"); }), u"t: o campo 'crz' não existe."_s);
    }

    void valuesConvert_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        // The thousands point is dropped on the way in and the text reads back without it:
        // "1.234,5" becomes "1234,5", which is 123450 cents.
        QTest::newRow("amount as a box reads it") << int(F::valor) << u"1.234,5"_s << u"1234,5"_s << qint64(123450);
        QTest::newRow("empty amount reads 0") << int(F::valor) << QString() << QString() << qint64(0);
        QTest::newRow("text cut to its size") << int(F::Aliquota) << u"100,00"_s << u"100,0"_s << qint64(0);
        // The first 20 characters end in the blank after ISSQN, and that blank stays: the text is
        // cut, not trimmed.
        QTest::newRow("long label cut to 20")
            << int(F::Totalizador) << u"Não Icidencia ISSQN extra"_s << u"Não Icidencia ISSQN "_s << qint64(0);
    }
    void valuesConvert()
    {
        QFETCH(int, field);
        QFETCH(QString, written);
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        MemTable table(u"t"_s, rowFields());
        table.open();
        table.insert();
        table.setText(field, written);
        table.post();
        QCOMPARE(table.text(field), text);
        // The cents column counts for the amount field alone; the zeros in the text rows are not
        // compared.
        if (F(field) == F::valor)
            QCOMPARE(table.money(field), Money::fromCents(cents));
    }

    void badAmountIsRefusedWithTheFieldName()
    {
        MemTable table(u"t"_s, rowFields());
        table.open();
        table.insert();
        QCOMPARE(errorOf([&] { table.setText(F::valor, u"1.2.3"_s); }),
            u"'1.2.3' não é um valor numérico válido para o campo 'valor'."_s);
        // A refused write leaves the field unset, with neither a zero nor part of the number in
        // it.
        QVERIFY(table.value(F::valor).isNull());
    }

    void emptyTableReadsEmpty()
    {
        MemTable table(u"t"_s, rowFields());
        table.open();
        // Reading without a row gives empty values, while deleteCurrent on the same table throws.
        QCOMPARE(table.text(F::Totalizador), QString());
        QCOMPARE(table.money(F::valor), Money());
    }

    void copyReplacesRowsAndFields()
    {
        // The source has a fourth field, number 3, and the copy starts with three fields and a row
        // of its own, so the test sees both fields and rows replaced.
        MemTable source(u"Cds_Aliq"_s, rowFields() << FieldDef{u"crz"_s, FieldKind::WideText, 10});
        source.open();
        for (const auto &label : {u"A"_s, u"B"_s, u"C"_s})
            add(source, label);
        source.setCurrentRow(2);

        MemTable copy(u"Cds"_s, rowFields());
        copy.open();
        add(copy, u"old"_s);
        copy.copyFrom(source);
        QCOMPARE(labels(copy), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
        // The copy starts on its first row although the source stands on row 2, and the source
        // does not move.
        QCOMPARE(copy.currentRow(), 0);
        QCOMPARE(copy.findField(u"crz"), 3);
        QCOMPARE(source.currentRow(), 2);

        // The copy is independent of its source.
        copy.setText(F::Totalizador, u"X"_s);
        QCOMPARE(labels(source), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
    }

    void modelFollowsTheTable()
    {
        MemTable table(u"Cds_Aliq"_s, rowFields());
        table.open();
        // Model columns follow this list, not the table's fields: model column 1 shows valor,
        // which is field 2.
        MemTableModel model(&table,
            {MemTableModel::column(F::Totalizador, u"Totalizador"_s),
                MemTableModel::column(F::valor, u"Valor"_s, true)});
        // Checks the model's signals and indexes at each change and reports a broken rule as a
        // failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        add(table, u"A"_s, u"1234,5"_s);
        add(table, u"B"_s, u"2"_s);
        table.setCurrentRow(1);
        add(table, u"C"_s);
        // B lands before A, then C before A, which is current: the order is B, C, A, so the amount
        // of A is looked for in row 2.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0, 0).data().toString(), u"B"_s);
        // The amount in the locale's own currency form.
        QCOMPARE(model.index(2, 1).data().toString(), QLocale().toCurrencyString(1234.5));
        // C was added without an amount, so its cell is blank and not a currency text for zero.
        QCOMPARE(model.index(1, 1).data().toString(), QString());

        QVERIFY(model.setData(model.index(0, 1), u"7,5"_s));
        QCOMPARE(table.moneyAt(0, F::valor), 750_cents);

        QSignalSpy refused(&model, &MemTableModel::editRefused);
        // The table's refusal does not leave setData as an exception: it returns false and tells
        // the view through one editRefused signal.
        QVERIFY(!model.setData(model.index(0, 1), u"abc"_s));
        QCOMPARE(refused.count(), 1);

        QVERIFY(model.removeRows(2, 1));
        QCOMPARE(labels(table), (QStringList{u"B"_s, u"C"_s}));

        table.emptyTable();
        QCOMPARE(model.rowCount(), 0);
    }

    void batchReportsOneReset()
    {
        MemTable table(u"t"_s, rowFields());
        table.open();
        MemTableModel model(&table, {MemTableModel::column(F::Totalizador, u"Totalizador"_s)});
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Until endBatch the model holds back its row signals, then sends one reset, so 100 added
        // rows cost a view one refresh.
        table.beginBatch();
        for (int i = 0; i < 100; ++i)
            add(table, QString::number(i));
        table.endBatch();
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 100);
        // The last row added, 99, is on top because new rows land before the current one.
        QCOMPARE(model.index(0, 0).data().toString(), u"99"_s);
    }
};

// Item models need no screen, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
