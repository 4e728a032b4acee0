/*
 * Checks the list of totalizer rows behind a reduction: how rows are added, edited, deleted or
 * replaced, and how gross sales and adjustment totals follow from them. A check that needs a list
 * builds its own ReductionFixture, which ties together the rows, the reduction and the header, so
 * no rows carry over to the next check. Entries go in as text, as the entry boxes would hold them,
 * and come out as cents or as stored text. The current row is shared state that matters for order:
 * a new row lands just before it, deleteRow removes it, and CalculaTotais moves it. Operations
 * that can be refused return an Outcome, and a refused edit leaves its row unchanged.
 */
#include "core/Reduction.h"
#include "core/Totalizers.h"
#include "support/Locale.h"
#include "support/ReductionFixture.h"

#include <QTest>

namespace {

// One row as it would be typed. The fields stay text so that the rate and the value pass through
// the same reading as the boxes' contents.
struct Entry
{
    QString category;
    QString rate;
    // Written with a decimal comma and perhaps thousands points; empty means that no value was
    // typed, which is not the same as a typed zero.
    QString value;
};

} // namespace

// Lets the list travel through a QTest column, which stores its values by meta-type. The macro
// specializes a Qt template, so it has to stand at global scope, after Entry and ahead of the
// first column that uses it.
Q_DECLARE_METATYPE(QList<Entry>)

class TestTotalizers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fixtures below are built after this has run, so their texts are read and written under
    // the pinned locale.
    void initTestCase() { pinBrazilianLocale(); }

    // Taxed and exempt rows count towards gross sales, as does Desconto ICMS. OPNF, the
    // surcharges, the Não Fiscal adjustments and IOF do not.
    void grossSalesFollowTheRows_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("sum");
        QTest::newRow("two rows") << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"100"_s},
            {u"Isento ICMS"_s, u"0,00"_s, u"23,45"_s}}
                                  << u"123,45"_s;
        // Summed in cents this is 10 + 20 = 30, so no binary remainder can show up in the text.
        QTest::newRow("0,1 and 0,2") << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"0,1"_s},
            {u"Isento ICMS"_s, u"0,00"_s, u"0,2"_s}}
                                     << u"0,3"_s;
        // The value is typed with grouping, while TotalGeral gives the general form, without a
        // thousands point or trailing zero.
        QTest::newRow("thousands point typed")
            << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"1.234,50"_s}} << u"1234,5"_s;
        QTest::newRow("non-fiscal row left out")
            << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"100"_s}, {u"OPNF"_s, u"0,00"_s, u"50"_s}} << u"100"_s;
        // The Desconto ICMS row is added, not subtracted: 100 + 5 gives 105.
        QTest::newRow("adjustments count")
            << QList<Entry>{{u"Tributado ICMS"_s, u"18,00"_s, u"100"_s}, {u"Desconto ICMS"_s, u"0,00"_s, u"5"_s}}
            << u"105"_s;
        // The taxed rows already hold the surcharges; the printed Z's rows typed as
        // they stand give its gross sales.
        QTest::newRow("surcharges left out")
            << QList<Entry>{{u"Tributado ICMS"_s, u"18,00"_s, u"100"_s}, {u"Acrescimo ICMS"_s, u"0,00"_s, u"4"_s},
                   {u"Tributado ISSQN"_s, u"5,00"_s, u"50"_s}, {u"Acrescimo ISSQN"_s, u"0,00"_s, u"0,91"_s}}
            << u"150"_s;
        // Counting the four extra rows would give 106,5, so a single one let in by mistake changes
        // the sum.
        QTest::newRow("non-fiscal adjustments and IOF left out") << QList<Entry>{
            {u"Isento ICMS"_s, u"0,00"_s, u"100"_s}, {u"Cancelamento Não Fiscal"_s, u"0,00"_s, u"1"_s},
            {u"Desconto Não Fiscal"_s, u"0,00"_s, u"2"_s}, {u"Acrescimo Não Fiscal"_s, u"0,00"_s, u"3"_s},
            {u"IOF"_s, u"0,00"_s, u"0,5"_s}} << u"100"_s;
        // Leaving rows out works by naming the categories that do not count, so a row with none is
        // summed.
        QTest::newRow("row without category counts") << QList<Entry>{{QString(), u"0,00"_s, u"7"_s}} << u"7"_s;
        // A row without a value is still stored, as the record count confirms, and adds nothing to
        // the sum.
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
        // The rows left out of the sum must be in the list all the same; an add that was refused
        // would otherwise look like a row that does not count.
        QCOMPARE(r.rows.recordCount(), entries.size());
        QCOMPARE(r.reduction.TotalGeral(), sum);
        // The header keeps its own copy of the gross sales, and adding rows has to keep it equal
        // to the sum computed from the list.
        QCOMPARE(r.header.vendaBruta, r.reduction.grossSales());
    }

    // A day without sales: an empty list sums to zero, which zero gross sales agree with.
    void noRowsSumToZero()
    {
        ReductionFixture r;
        QCOMPARE(r.reduction.grossSales(), Money());
        // The general form of zero is a plain 0, neither 0,00 nor an empty text.
        QCOMPARE(r.reduction.TotalGeral(), u"0"_s);
    }

    // An add reports the new gross sales only when it summed again. An OPNF row cannot change
    // them, so the add succeeds without a figure.
    void nonFiscalRowDoesNotSumAgain()
    {
        ReductionFixture r;
        QCOMPARE(r.add(u"Isento ICMS"_s, u"0,00"_s, u"100"_s)->grossSales, 10000_cents);
        const Outcome<Added> outcome = r.add(u"OPNF"_s, u"0,00"_s, u"50"_s);
        QVERIFY(outcome.ok());
        // nullopt means that nothing was summed. Zero would be wrong here, since the sales still
        // stand at 100.
        QCOMPARE(outcome->grossSales, std::nullopt);
        // The later row comes first, because each new row lands before the current one.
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
        // The rate is judged as a number, so 0 is refused just like 0,00.
        QTest::newRow("taxed ISSQN without rate") << u"Tributado ISSQN"_s << u"0"_s << QString();
        QTest::newRow("taxed with rate") << u"Tributado ICMS"_s << u"18,00"_s << u"18,00"_s;
        QTest::newRow("exempt without rate") << u"Isento ICMS"_s << u"0,00"_s << u"0,00"_s;
        // The 18,00 left over from an earlier entry is discarded and 0,00 stored, so an exempt row
        // cannot carry a rate.
        QTest::newRow("exempt with a rate left in its box") << u"Isento ICMS"_s << u"18,00"_s << u"0,00"_s;
        QTest::newRow("non-fiscal after a taxed ISSQN rate") << u"OPNF"_s << u"5,00"_s << u"0,00"_s;
        // An empty rate box would be refused for a taxed category; here it is not read at all.
        QTest::newRow("exempt with its box emptied") << u"Isento ISSQN"_s << QString() << u"0,00"_s;
        QTest::newRow("no category") << QString() << u"7,00"_s << u"0,00"_s;
    }
    void rateRule()
    {
        QFETCH(QString, category);
        QFETCH(QString, rate);
        QFETCH(QString, stored);
        ReductionFixture r;
        const Outcome<Added> outcome = r.add(category, rate, u"10"_s);
        // The expected rate serves as the flag too: a stored row has at least 0,00, so an empty
        // text can only mean a refusal.
        QCOMPARE(outcome.ok(), !stored.isEmpty());
        // A refused add must leave nothing behind, not even a row without its rate.
        QCOMPARE(r.rows.recordCount(), stored.isEmpty() ? 0 : 1);
        if (!stored.isEmpty()) {
            QCOMPARE(r.rows.text(Totalizers::ListField::Totalizador), category);
            QCOMPARE(r.rows.text(Totalizers::ListField::Aliquota), stored);
        } else {
            QCOMPARE(outcome.refusal().message, Totalizers::RateRequiredMessage.toString());
        }
    }

    void thousandsPointsOfTheValueAreRead()
    {
        ReductionFixture r;
        const Outcome<Added> outcome = r.add(u"Tributado ICMS"_s, u"18,00"_s, u"1.234.567,89"_s);
        // Grouping is gone once the value is stored: 1.234.567,89 is held as 123456789 cents.
        QCOMPARE(r.rows.money(Totalizers::ListField::valor), 123456789_cents);
        QCOMPARE(outcome->grossSales, 123456789_cents);
        QCOMPARE(r.reduction.TotalGeral(), u"1234567,89"_s);
    }

    // The rate is stored as text in a field of limited width, and a longer text is cut, not
    // refused.
    void rateIsCutToItsField()
    {
        ReductionFixture r;
        r.add(u"Tributado ICMS"_s, u"100,00"_s, u"1"_s);
        // 100,00 has six characters and five are kept, so the last zero is lost. A rate such as
        // 18,00 fits exactly.
        QCOMPARE(r.rows.text(Totalizers::ListField::Aliquota), u"100,0"_s);
    }

    // The entry boxes are read before anything is added: a text that is no amount
    // is refused with the conversion sentence, the rate only where it is read.
    void entryBoxes_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal");
        // The rate of a taxed row is read, and an empty text is no number; the sentence then
        // quotes nothing between its quotes.
        QTest::newRow("emptied rate of a taxed row")
            << u"Tributado ICMS"_s << QString() << u"10"_s << u"'' não é um valor numérico válido."_s;
        // Even a text that is no number passes, since the category decides whether the rate box is
        // looked at.
        QTest::newRow("rate of an exempt row is not read") << u"Isento ICMS"_s << u"x"_s << u"10"_s << QString();
        QTest::newRow("value no number") << u"Desconto ICMS"_s << u"0,00"_s << u"abc"_s
                                         << u"'abc' não é um valor numérico válido."_s;
        // The value box may be empty, unlike the rate box of a taxed row.
        QTest::newRow("empty value") << u"Isento ICMS"_s << u"0,00"_s << QString() << QString();
    }
    void entryBoxes()
    {
        QFETCH(QString, category);
        QFETCH(QString, rate);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        const Outcome<TotalizerEntry> entry = TotalizerEntry::fromBoxes(category, rate, value);
        // An accepted entry gives an empty string, so one comparison checks both that a refusal
        // happened and what it says.
        QCOMPARE(entry ? QString() : entry.refusal().message, refusal);
        // An empty box has to become an entry without a value. Reading it as zero would lose the
        // difference between nothing typed and 0,00.
        if (entry)
            QCOMPARE(entry->value.has_value(), !value.isEmpty());
    }

    // Follows the current row through adds, a click and the totals, since it decides where the
    // next row goes.
    void rowOrder()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"1"_s);
        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"2"_s);
        r.add(u"OPNF"_s, u"0,00"_s, u"3"_s);
        // Each added row lands before the current one and becomes current itself, so rows typed
        // one after another stand in reverse order.
        QCOMPARE(r.labels(), (QStringList{u"OPNF"_s, u"Isento ISSQN"_s, u"Isento ICMS"_s}));

        // A click on a row: the next row lands just before it.
        r.rows.setCurrentRow(1);
        // Row 1 is Isento ISSQN, so the new row takes index 1 and moves it to index 2.
        r.add(u"Desconto ICMS"_s, u"0,00"_s, u"4"_s);
        QCOMPARE(r.labels(), (QStringList{u"OPNF"_s, u"Desconto ICMS"_s, u"Isento ISSQN"_s, u"Isento ICMS"_s}));

        // The export's totals leave the last row current: the next row lands before it.
        r.reduction.CalculaTotais();
        // Isento ICMS is last and current now, so the new row comes fourth of five and not at the
        // top.
        r.add(u"Acrescimo ICMS"_s, u"0,00"_s, u"5"_s);
        QCOMPARE(r.labels(),
            (QStringList{u"OPNF"_s, u"Desconto ICMS"_s, u"Isento ISSQN"_s, u"Acrescimo ICMS"_s, u"Isento ICMS"_s}));
    }

    void deleteSumsAgain()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"100"_s);
        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"20"_s);
        // The row added last is current and is the one deleted: 20 leaves the list, and the 100
        // that remain are 10000 cents.
        QCOMPARE(*r.reduction.deleteRow(), 10000_cents);
        QCOMPARE(r.labels(), QStringList{u"Isento ICMS"_s});
        QCOMPARE(r.reduction.TotalGeral(), u"100"_s);

        // The remaining row has become current by itself, so a second delete needs no selection.
        // It empties the list and the sum falls to zero.
        QCOMPARE(*r.reduction.deleteRow(), Money());
        QCOMPARE(r.rows.recordCount(), 0);

        // A delete on the empty list is refused.
        const Outcome<Money> refused = r.reduction.deleteRow();
        // With no current row there is nothing to remove, so the Outcome holds the NoRowToDelete
        // message in place of a sum.
        QVERIFY(!refused);
        QCOMPARE(refused.refusal().message, Reduction::NoRowToDelete.toString());
    }

    // The list's cells keep the rules of the entry boxes and the sums.
    void listCells_data()
    {
        // The enum is stored as an int, a type QTest columns take without further declaration, and
        // cast back in the check.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text"); // a category, or an amount as a box reads it
        QTest::addColumn<QString>("row"); // Totalizador|Aliquota|valor after the edit; empty: refused
        QTest::addColumn<QString>("sum");
        using F = Totalizers::ListField;
        // The check starts from 100 in the edited row and 10 in another that stays, so the new sum
        // is 1234,5 + 10 = 1244,5.
        QTest::newRow("value with thousands points")
            << int(F::valor) << u"1.234,5"_s << u"Tributado ICMS|18,00|1234,5"_s << u"1244,5"_s;
        // The cell ends up empty, not 0,00, and the row adds nothing, which leaves the 10 of the
        // other row.
        QTest::newRow("value emptied") << int(F::valor) << QString() << u"Tributado ICMS|18,00|"_s << u"10"_s;
        // The typed 7 is stored in the two-decimal form 7,00. A rate does not enter the gross
        // sales, so the sum stays at 110.
        QTest::newRow("rate as its box takes it")
            << int(F::Aliquota) << u"7"_s << u"Tributado ICMS|7,00|100"_s << u"110"_s;
        // The rule for adding a taxed row holds for edits too: a zero rate is refused and 18,00
        // stays.
        QTest::newRow("zero rate of a taxed row") << int(F::Aliquota) << u"0"_s << QString() << u"110"_s;
        // Moving from a taxed to an exempt category clears the rate to 0,00, while the value goes
        // on counting.
        QTest::newRow("a category without a rate")
            << int(F::Totalizador) << u"Isento ICMS"_s << u"Isento ICMS|0,00|100"_s << u"110"_s;
        // The value of 100 stays in the row but leaves the sum, so a change of category has to sum
        // again.
        QTest::newRow("a non-fiscal category") << int(F::Totalizador) << u"OPNF"_s << u"OPNF|0,00|100"_s << u"10"_s;
        QTest::newRow("a surcharge") << int(F::Totalizador) << u"Acrescimo ICMS"_s << u"Acrescimo ICMS|0,00|100"_s
                                     << u"10"_s;
        QTest::newRow("a non-fiscal cancellation")
            << int(F::Totalizador) << u"Cancelamento Não Fiscal"_s << u"Cancelamento Não Fiscal|0,00|100"_s << u"10"_s;
        // Both categories are taxed, so the rate of 18,00 is kept.
        QTest::newRow("another taxed category")
            << int(F::Totalizador) << u"Tributado ISSQN"_s << u"Tributado ISSQN|18,00|100"_s << u"110"_s;
        // A cell takes only a full category name; the common beginning of two names is refused.
        QTest::newRow("a text outside the categories")
            << int(F::Totalizador) << u"Tributado"_s << QString() << u"110"_s;
    }
    void listCells()
    {
        using F = Totalizers::ListField;
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, row);
        QFETCH(QString, sum);
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        r.add(u"Tributado ICMS"_s, u"18,00"_s, u"100"_s); // row 0
        // Row 0 is taxed, which makes its rate editable along with its category and value, so this
        // holds for each field in the table.
        QVERIFY(r.reduction.isListCellEditable(0, F(field)));
        // Each field has its own setter. The value branch dereferences the box reading without a
        // test, so value rows of the table must hold a text that readBoxAmount accepts, the empty
        // one included.
        const Outcome<Money> edited = F(field) == F::Totalizador ? r.reduction.setRowCategory(0, text)
            : F(field) == F::Aliquota                            ? r.reduction.setRowRate(0, amount(text))
                                      : r.reduction.setRowValue(0, *TextForms::readBoxAmount(text));
        QCOMPARE(edited.ok(), !row.isEmpty());
        // Joining the three cells shows side effects as well, such as a rate cleared by a new
        // category. An empty value leaves the last bar with nothing after it.
        const QString shown
            = QStringList{r.rows.textAt(0, F::Totalizador), r.rows.textAt(0, F::Aliquota), r.rows.textAt(0, F::valor)}
                  .join(u'|');
        // After a refusal the row has to show what it held before the edit, in all three cells.
        QCOMPARE(shown, row.isEmpty() ? u"Tributado ICMS|18,00|100"_s : row);
        QCOMPARE(r.reduction.TotalGeral(), sum);
        if (edited)
            QCOMPARE(*edited, r.reduction.grossSales());
    }

    // Only a taxed row's rate can be changed; the copy's own fields never.
    void listCellsThatCannotChange()
    {
        using F = Totalizers::ListField;
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        QVERIFY(!r.reduction.isListCellEditable(0, F::Aliquota));
        // The setter refuses by itself, so the rule holds even for a caller that did not ask
        // isListCellEditable first.
        QVERIFY(!r.reduction.setRowRate(0, 500_cents));
        QCOMPARE(r.rows.textAt(0, F::Aliquota), u"0,00"_s);
        QVERIFY(!r.reduction.isListCellEditable(0, F::nfabricacao));
        // The list has one row, so index 1 is just past its end and has to be refused, not read.
        QVERIFY(!r.reduction.isListCellEditable(1, F::valor));
        QVERIFY(!r.reduction.setRowValue(1, 500_cents));
    }

    void deletingAListRowSumsAgain()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        r.add(u"Acrescimo ISSQN"_s, u"0,00"_s, u"1"_s);
        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"5"_s);
        // The list stands as Isento ISSQN, Acrescimo ISSQN, Isento ICMS, so index 2 removes the
        // 10. Of the rest only the 5 counts, because the surcharge is left out: 500 cents.
        QCOMPARE(*r.reduction.deleteListRow(2), 500_cents);
        QCOMPARE(r.labels(), (QStringList{u"Isento ISSQN"_s, u"Acrescimo ISSQN"_s}));
        QCOMPARE(r.reduction.TotalGeral(), u"5"_s);
    }

    // A reduction taken from a file replaces the list, in the order given.
    void replacedRows()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        const QList<TotalizerRow> rows{{u"Tributado ICMS"_s, u"18,00"_s, 1000_cents}, {u"OPNF"_s, u"0,00"_s, 50_cents},
            {u"Desconto ICMS"_s, u"0,00"_s, std::nullopt}};
        r.reduction.replaceRows(rows);
        // The rows come back as given, the missing value still missing. Adding them one by one
        // would have reversed their order, and the row from before must be gone.
        QCOMPARE(r.reduction.rows(), rows);
        QCOMPARE(r.rows.currentRow(), 0);
        // Only the taxed row contributes: OPNF does not count and Desconto ICMS has no value.
        QCOMPARE(r.reduction.grossSales(), 1000_cents);
    }

    void adjustmentTotals()
    {
        ReductionFixture r;
        // Three of the nine totals come from two rows each: 1,5 + 2 for Desconto ICMS, 7 + 0,25
        // for Acrescimo ISSQN and 10 + 0,5 for Acrescimo Não Fiscal. The taxed row and IOF belong
        // to none of them.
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
            {u"Cancelamento Não Fiscal"_s, u"0,00"_s, u"8"_s},
            {u"Desconto Não Fiscal"_s, u"0,00"_s, u"9"_s},
            {u"Acrescimo Não Fiscal"_s, u"0,00"_s, u"10"_s},
            {u"Acrescimo Não Fiscal"_s, u"0,00"_s, u"0,5"_s},
            {u"IOF"_s, u"0,00"_s, u"11"_s},
        };
        for (const Entry &e : entries)
            r.add(e.category, e.rate, e.value);

        // Two starting rows show that the totals do not depend on the current one. The second pass
        // also shows that they start from zero, since otherwise each figure would have doubled.
        for (const int current : {0, 4}) {
            r.rows.setCurrentRow(current);
            r.reduction.CalculaTotais();
            const AdjustmentTotals &totals = r.reduction.adjustments();
            QCOMPARE(totals.DescontoIcms, 350_cents);
            QCOMPARE(totals.CancelamentoICMS, 300_cents);
            QCOMPARE(totals.AcrescimoIcms, 400_cents);
            QCOMPARE(totals.CancelamentoIss, 500_cents);
            QCOMPARE(totals.DescontoIss, 600_cents);
            QCOMPARE(totals.AcrescimoIss, 725_cents);
            QCOMPARE(totals.CancelamentoNf, 800_cents);
            QCOMPARE(totals.DescontoNf, 900_cents);
            QCOMPARE(totals.AcrescimoNf, 1050_cents);
            // The walk ends on the last row and the current row is not put back; rowOrder relies
            // on this for where the next row lands.
            QCOMPARE(r.rows.currentRow(), r.rows.recordCount() - 1);
        }
    }
};

// These checks need no window system either, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestTotalizers)
#include "tst_totalizers.moc"
