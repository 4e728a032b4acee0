/*
 * Checks where totalizer rows land in their list, which of them count in the gross sales, and
 * which rates, values and categories an add or a cell edit accepts. The row order is tested on a
 * bare TotalizerList. The money and rate rules mostly run through a ReductionFixture, which takes
 * texts as the entry boxes hold them and adds them to its reduction, whose rows, sums and refusals
 * are then compared. Tests with a _data partner run once per table row and build a new list or
 * fixture each time, so no rows carry over from one case to the next.
 */
#include "core/Reduction.h"
#include "core/TotalizerList.h"
#include "core/Totalizers.h"
#include "support/Locale.h"
#include "support/ReductionFixture.h"

#include <QTest>

namespace {

// One add as the operator would type it. The fields stay texts so that the reading of commas,
// thousands points and emptied boxes is tested together with the sum.
struct Entry
{
    QString category;
    QString rate;
    QString value;
};

// The list's categories, "|" between rows, and its current row: "C|B|A @0".
QString shown(const TotalizerList &list)
{
    QStringList labels;
    for (const TotalizerRow &row : list.rows())
        labels << row.category;
    // An empty list joins to an empty text and has -1 as its current row, so it shows as " @-1",
    // with the blank in front.
    return labels.join(u'|') + u" @"_s + QString::number(list.current());
}

} // namespace

// Lets a table column hold a list of entries. The macro specialises a Qt template, so it has to
// stand at global scope, after the unnamed namespace that defines Entry.
Q_DECLARE_METATYPE(QList<Entry>)

class TestTotalizers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test and its table. The texts below are written with a decimal
    // comma and thousands points, so they hold only under this locale.
    void initTestCase() { pinBrazilianLocale(); }

    // Where rows go and which is current: steps "+X" (add a row X), "@n" (the
    // operator picks row n), "-n" (row n removed).
    void rowOrder_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("list");
        QTest::newRow("empty") << QString() << u" @-1"_s;
        QTest::newRow("added rows stand newest first") << u"+A +B +C"_s << u"C|B|A @0"_s;
        // With C|B|A and row 2 picked, D takes index 2 and pushes A down to 3. The added row
        // becomes the current one, hence @2.
        QTest::newRow("a picked row: the next goes before it") << u"+A +B +C @2 +D"_s << u"C|B|D|A @2"_s;
        // Both 2, one past the end of B|A, and -1 are ignored. Row 0 stays current, so C still
        // goes in at the top.
        QTest::newRow("a row the list lacks is not picked") << u"+A +B @2 @-1 +C"_s << u"C|B|A @0"_s;
        // Row 0 was current before the removal, yet the result is @1: the current row moves to the
        // place of the removed one, where A now stands.
        QTest::newRow("removed: the following row is current") << u"+A +B +C -1"_s << u"C|A @1"_s;
        QTest::newRow("removed the last: the new last is current") << u"+A +B +C @2 -2"_s << u"C|B @1"_s;
        QTest::newRow("removed the only row") << u"+A -0"_s << u" @-1"_s;
        QTest::newRow("added after a removal goes before the following row") << u"+A +B +C -0 +D"_s << u"D|B|A @0"_s;
    }
    void rowOrder()
    {
        QFETCH(QString, steps);
        TotalizerList list;
        // Skipping empty parts makes the empty text mean no steps. Otherwise it would yield one
        // empty step, which would reach the last branch below and ask for row 0 to be removed.
        for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
            // Only the first character is cut off, so "@-1" keeps its sign and picks -1, while
            // "-1" removes row 1.
            const QString operand = step.mid(1);
            if (step.startsWith(u'+'))
                list.insert({operand, Rate(), std::nullopt});
            else if (step.startsWith(u'@'))
                list.setCurrent(operand.toInt());
            else
                list.remove(operand.toInt());
        }
        QTEST(shown(list), "list");
    }

    // A list made of given rows keeps their order and starts at the first.
    void listOfGivenRows()
    {
        const TotalizerList list({{u"A"_s, Rate(), std::nullopt}, {u"B"_s, Rate(), std::nullopt}});
        QCOMPARE(shown(list), u"A|B @0"_s);
        // The insertion row is that of the current row, so the next row added would go before A.
        QCOMPARE(list.insertionRow(), 0);
    }

    void grossSalesFollowTheRows_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        // The expected sum is in the form TotalGeral gives: decimal comma, no thousands points and
        // no trailing zeros, so 1.234,50 comes back as 1234,5.
        QTest::addColumn<QString>("sum");
        QTest::newRow("two rows") << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"100"_s},
            {u"Isento ICMS"_s, u"0,00"_s, u"23,45"_s}}
                                  << u"123,45"_s;
        // Binary floating point would make this 0.30000000000000004. Counted in cents it is 10 +
        // 20 = 30, exactly 0,3.
        QTest::newRow("0,1 and 0,2") << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"0,1"_s},
            {u"Isento ICMS"_s, u"0,00"_s, u"0,2"_s}}
                                     << u"0,3"_s;
        QTest::newRow("thousands point typed")
            << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"1.234,50"_s}} << u"1234,5"_s;
        QTest::newRow("non-fiscal row left out")
            << QList<Entry>{{u"Isento ICMS"_s, u"0,00"_s, u"100"_s}, {u"OPNF"_s, u"0,00"_s, u"50"_s}} << u"100"_s;
        // A discount is added to the gross sales, not taken off them: 100 + 5 = 105.
        QTest::newRow("adjustments count")
            << QList<Entry>{{u"Tributado ICMS"_s, u"18,00"_s, u"100"_s}, {u"Desconto ICMS"_s, u"0,00"_s, u"5"_s}}
            << u"105"_s;
        // The taxed rows already hold the surcharges; the printed Z's rows typed as
        // they stand give its gross sales.
        QTest::newRow("surcharges left out")
            << QList<Entry>{{u"Tributado ICMS"_s, u"18,00"_s, u"100"_s}, {u"Acrescimo ICMS"_s, u"0,00"_s, u"4"_s},
                   {u"Tributado ISSQN"_s, u"5,00"_s, u"50"_s}, {u"Acrescimo ISSQN"_s, u"0,00"_s, u"0,91"_s}}
            << u"150"_s;
        QTest::newRow("non-fiscal adjustments and IOF left out") << QList<Entry>{
            {u"Isento ICMS"_s, u"0,00"_s, u"100"_s}, {u"Cancelamento Não Fiscal"_s, u"0,00"_s, u"1"_s},
            {u"Desconto Não Fiscal"_s, u"0,00"_s, u"2"_s}, {u"Acrescimo Não Fiscal"_s, u"0,00"_s, u"3"_s},
            {u"IOF"_s, u"0,00"_s, u"0,5"_s}} << u"100"_s;
        // The rule names the categories it leaves out, so a row whose category is still empty
        // counts like a sale.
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
        // Makes sure that no entry was refused. A refused row could otherwise go unnoticed where
        // it would not have counted in the sum anyway.
        QCOMPARE(r.reduction.rows().size(), entries.size());
        QCOMPARE(r.reduction.TotalGeral(), sum);
        // The header has to agree with the rows even when the last add brought no new sum, as with
        // OPNF added after a row of 100.
        QCOMPARE(r.header.vendaBruta, r.reduction.grossSales());
    }

    // A day without sales: an empty list sums to zero, which zero gross sales agree with.
    void noRowsSumToZero()
    {
        ReductionFixture r;
        QCOMPARE(r.reduction.grossSales(), Money());
        // Zero is written as "0", not as an empty text, unlike a row without a value.
        QCOMPARE(r.reduction.TotalGeral(), u"0"_s);
    }

    void nonFiscalRowDoesNotSumAgain()
    {
        ReductionFixture r;
        QCOMPARE(r.add(u"Isento ICMS"_s, u"0,00"_s, u"100"_s)->grossSales, 10000_cents);
        const Outcome<Added> outcome = r.add(u"OPNF"_s, u"0,00"_s, u"50"_s);
        QVERIFY(outcome.ok());
        // No value here means that the sum was left alone. That differs from a sum of zero, which
        // would be a Money of 0.
        QCOMPARE(outcome->grossSales, std::nullopt);
        // The row is still stored, and before the older one; only the summing is skipped.
        QCOMPARE(r.labels(), (QStringList{u"OPNF"_s, u"Isento ICMS"_s}));
        QCOMPARE(r.reduction.TotalGeral(), u"100"_s);
    }

    // The rate rule of an add, in the entry boxes' texts: a taxed row needs a rate
    // from 0,01 to 99,99 (what a printer's code writes), an empty box being no rate;
    // any other row is stored with none, whatever its rate box still shows.
    void rateRule_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("refusal");
        const QString required = Totalizers::RateRequiredMessage.toString();
        // The refusal quotes the rate as it was read and rounded to two decimals, not the typed
        // text, so 180 is quoted as 180,00 and 99,995 as 100,00.
        const auto range = [](const QString &rate) {
            return u"O campo Alíquota aceita de 0,01 a 99,99; \"%1\" não foi aceito."_s.arg(rate);
        };
        QTest::newRow("taxed ICMS without rate") << u"Tributado ICMS"_s << u"0,00"_s << QString() << required;
        QTest::newRow("taxed ISSQN without rate") << u"Tributado ISSQN"_s << u"0"_s << QString() << required;
        QTest::newRow("taxed with its box emptied") << u"Tributado ICMS"_s << QString() << QString() << required;
        QTest::newRow("taxed with blanks alone") << u"Tributado ISSQN"_s << u"  "_s << QString() << required;
        QTest::newRow("taxed with rate") << u"Tributado ICMS"_s << u"18,00"_s << u"18,00"_s << QString();
        QTest::newRow("the smallest rate") << u"Tributado ICMS"_s << u"0,01"_s << u"0,01"_s << QString();
        QTest::newRow("the largest rate") << u"Tributado ISSQN"_s << u"99,99"_s << u"99,99"_s << QString();
        // Rounding comes before the rule: 0,005 becomes 0,01 and is taken, while 0,004 in the next
        // case becomes 0,00 and counts as no rate at all.
        QTest::newRow("rounded up to the smallest") << u"Tributado ICMS"_s << u"0,005"_s << u"0,01"_s << QString();
        QTest::newRow("rounded down to zero") << u"Tributado ICMS"_s << u"0,004"_s << QString() << required;
        QTest::newRow("180 %") << u"Tributado ICMS"_s << u"180"_s << QString() << range(u"180,00"_s);
        QTest::newRow("100 %") << u"Tributado ISSQN"_s << u"100,00"_s << QString() << range(u"100,00"_s);
        QTest::newRow("rounded up past the largest")
            << u"Tributado ICMS"_s << u"99,995"_s << QString() << range(u"100,00"_s);
        // A negative rate is not zero, so it gets the sentence about the range and not the one
        // about a required rate.
        QTest::newRow("negative") << u"Tributado ICMS"_s << u"-5"_s << QString() << range(u"-5,00"_s);
        QTest::newRow("exempt without rate") << u"Isento ICMS"_s << u"0,00"_s << u"0,00"_s << QString();
        QTest::newRow("exempt with a rate left in its box") << u"Isento ICMS"_s << u"18,00"_s << u"0,00"_s << QString();
        // The range is not checked for a category that takes no rate. 180 is dropped and 0,00
        // stored, where a taxed row would be refused.
        QTest::newRow("exempt with 180 left in its box") << u"Isento ICMS"_s << u"180"_s << u"0,00"_s << QString();
        QTest::newRow("non-fiscal after a taxed ISSQN rate") << u"OPNF"_s << u"5,00"_s << u"0,00"_s << QString();
        QTest::newRow("exempt with its box emptied") << u"Isento ISSQN"_s << QString() << u"0,00"_s << QString();
        QTest::newRow("no category") << QString() << u"7,00"_s << u"0,00"_s << QString();
    }
    void rateRule()
    {
        QFETCH(QString, category);
        QFETCH(QString, rate);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        ReductionFixture r;
        const Outcome<Added> outcome = r.add(category, rate, u"10"_s);
        QCOMPARE(outcome ? QString() : outcome.refusal().message, refusal);
        // A refused add must leave the list empty, so a rate that fails the rule cannot leave half
        // a row behind.
        QCOMPARE(r.reduction.rows().size(), stored.isEmpty() ? 0 : 1);
        if (!stored.isEmpty()) {
            QCOMPARE(r.reduction.rows().first().category, category);
            QCOMPARE(TextForms::rateText(r.reduction.rows().first().rate), stored);
        }
    }

    void thousandsPointsOfTheValueAreRead()
    {
        ReductionFixture r;
        const Outcome<Added> outcome = r.add(u"Tributado ICMS"_s, u"18,00"_s, u"1.234.567,89"_s);
        QCOMPARE(r.reduction.rows().first().value, 123456789_cents);
        // The points only group the digits: 1.234.567,89 is 123456789 cents, and the outcome
        // carries that as the new sum.
        QCOMPARE(outcome->grossSales, 123456789_cents);
        QCOMPARE(r.reduction.TotalGeral(), u"1234567,89"_s);
    }

    // The entry boxes are read before anything is added: a text that is no amount
    // is refused with the conversion sentence, the rate only where it is read.
    void entryBoxes_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("rate of a taxed row no number")
            << u"Tributado ICMS"_s << u"18%"_s << u"10"_s << u"'18%' não é um valor numérico válido."_s;
        // Reading the boxes passes this entry, because an emptied rate is a missing rate and not a
        // bad number. The refusal comes later, when the add applies the rate rule.
        QTest::newRow("emptied rate of a taxed row: no rate, for the rate rule")
            << u"Tributado ICMS"_s << QString() << u"10"_s << QString();
        // The category decides whether the rate box is looked at, so even "x" does no harm in a
        // row that takes no rate.
        QTest::newRow("rate of an exempt row is not read") << u"Isento ICMS"_s << u"x"_s << u"10"_s << QString();
        QTest::newRow("value no number") << u"Desconto ICMS"_s << u"0,00"_s << u"abc"_s
                                         << u"'abc' não é um valor numérico válido."_s;
        QTest::newRow("empty value") << u"Isento ICMS"_s << u"0,00"_s << QString() << QString();
    }
    void entryBoxes()
    {
        QFETCH(QString, category);
        QFETCH(QString, rate);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        const Outcome<TotalizerEntry> entry = TotalizerEntry::fromBoxes(category, rate, value);
        QCOMPARE(entry ? QString() : entry.refusal().message, refusal);
        // An emptied value box gives an entry without a value, which is kept apart from a value of
        // zero although both add nothing to the sum.
        if (entry)
            QCOMPARE(entry->value.has_value(), !value.isEmpty());
    }

    // The list's commands keep its order; the sums read the rows and move nothing.
    void commandsKeepTheRowOrder()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"1"_s);
        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"2"_s);
        r.add(u"OPNF"_s, u"0,00"_s, u"3"_s);
        // The list is now OPNF|Isento ISSQN|Isento ICMS. With row 1 picked, the discount goes in
        // at index 1 and becomes current there.
        r.reduction.setCurrentRow(1);
        r.add(u"Desconto ICMS"_s, u"0,00"_s, u"4"_s);
        QCOMPARE(shown(r.reduction.totalizers()), u"OPNF|Desconto ICMS|Isento ISSQN|Isento ICMS @1"_s);
        // The results are not used. The two sums run between two adds because a sum that moved the
        // current row would send the next add to another place.
        r.reduction.CalculaTotais();
        r.reduction.grossSales();
        r.add(u"Acrescimo ICMS"_s, u"0,00"_s, u"5"_s);
        QCOMPARE(shown(r.reduction.totalizers()), u"OPNF|Acrescimo ICMS|Desconto ICMS|Isento ISSQN|Isento ICMS @1"_s);
    }

    void deleteSumsAgain()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"100"_s);
        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"20"_s);
        // The row added last is the current one, so this removes Isento ISSQN and its 20 and
        // leaves 10000 cents.
        QCOMPARE(*r.reduction.deleteRow(), 10000_cents);
        QCOMPARE(r.labels(), QStringList{u"Isento ICMS"_s});
        QCOMPARE(r.reduction.TotalGeral(), u"100"_s);

        // Removing the last row succeeds with a sum of zero. Only the delete after it, with no row
        // left, is a refusal, so callers must not take zero for a failure.
        QCOMPARE(*r.reduction.deleteRow(), Money());
        QVERIFY(r.reduction.rows().isEmpty());

        // A delete on the empty list is refused.
        const Outcome<Money> refused = r.reduction.deleteRow();
        QVERIFY(!refused);
        QCOMPARE(refused.refusal().message, Reduction::NoRowToDelete.toString());
    }

    // The list's cells keep the rules of the entry boxes and the sums.
    void listCells_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("text"); // a category, or an amount as a box reads it
        QTest::addColumn<QString>("row"); // category|rate|value after the edit; empty: refused
        // The other row holds 10 and the edited one starts at 100, so the sum stays at 110 unless
        // the value changes or the category stops counting. For instance, a value of 1.234,5 gives
        // 1244,5.
        QTest::addColumn<QString>("sum");
        using C = Totalizers::Cell;
        QTest::newRow("value with thousands points")
            << int(C::Value) << u"1.234,5"_s << u"Tributado ICMS|18,00|1234,5"_s << u"1244,5"_s;
        QTest::newRow("value emptied") << int(C::Value) << QString() << u"Tributado ICMS|18,00|"_s << u"10"_s;
        QTest::newRow("rate as its box takes it") << int(C::Rate) << u"7"_s << u"Tributado ICMS|7,00|100"_s << u"110"_s;
        QTest::newRow("zero rate of a taxed row") << int(C::Rate) << u"0"_s << QString() << u"110"_s;
        QTest::newRow("rate emptied") << int(C::Rate) << QString() << QString() << u"110"_s;
        QTest::newRow("rate of 180 %") << int(C::Rate) << u"180"_s << QString() << u"110"_s;
        QTest::newRow("the largest rate") << int(C::Rate) << u"99,99"_s << u"Tributado ICMS|99,99|100"_s << u"110"_s;
        QTest::newRow("a category without a rate")
            << int(C::Category) << u"Isento ICMS"_s << u"Isento ICMS|0,00|100"_s << u"110"_s;
        QTest::newRow("a non-fiscal category") << int(C::Category) << u"OPNF"_s << u"OPNF|0,00|100"_s << u"10"_s;
        QTest::newRow("a surcharge") << int(C::Category) << u"Acrescimo ICMS"_s << u"Acrescimo ICMS|0,00|100"_s
                                     << u"10"_s;
        QTest::newRow("a non-fiscal cancellation")
            << int(C::Category) << u"Cancelamento Não Fiscal"_s << u"Cancelamento Não Fiscal|0,00|100"_s << u"10"_s;
        // The row already has a rate, so the change from one taxed category to another keeps 18,00
        // and asks for none.
        QTest::newRow("another taxed category")
            << int(C::Category) << u"Tributado ISSQN"_s << u"Tributado ISSQN|18,00|100"_s << u"110"_s;
        // The text has to be a whole category. The beginning of one, as here, is refused.
        QTest::newRow("a text outside the categories") << int(C::Category) << u"Tributado"_s << QString() << u"110"_s;
    }
    void listCells()
    {
        using C = Totalizers::Cell;
        QFETCH(int, cell);
        QFETCH(QString, text);
        QFETCH(QString, row);
        QFETCH(QString, sum);
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        r.add(u"Tributado ICMS"_s, u"18,00"_s, u"100"_s); // row 0
        // Row 0 is taxed at this point, so its rate is open for editing too. This has to be asked
        // before the edit, which may give it a category without a rate.
        QVERIFY(r.reduction.isCellEditable(0, C(cell)));
        // Rate and value texts are read first and the result is used at once, so the table may
        // hold only texts that can be read. The refusals seen here come from the rules, not from
        // the conversion.
        const Outcome<Money> edited = C(cell) == C::Category ? r.reduction.setRowCategory(0, text)
            : C(cell) == C::Rate                             ? r.reduction.setRowRate(0, *Totalizers::readRate(text))
                                 : r.reduction.setRowValue(0, *TextForms::readBoxAmount(text));
        QCOMPARE(edited.ok(), !row.isEmpty());
        QCOMPARE(listRows(r.reduction.rows()).first(), row.isEmpty() ? u"Tributado ICMS|18,00|100"_s : row);
        QCOMPARE(r.reduction.TotalGeral(), sum);
        // A successful edit hands back the new sum, so a caller need not ask for it again; a
        // refused one has no sum to read.
        if (edited)
            QCOMPARE(*edited, r.reduction.grossSales());
    }

    // A row changed to a taxed category needs a rate by the rate rule: its own where
    // it has one, else the one given with the change. Nothing changes where it is
    // refused.
    void categoryThatNeedsARate_data()
    {
        QTest::addColumn<QString>("row"); // category|rate|value before
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("rate"); // given with the change, as the cell reads it; none: not given
        QTest::addColumn<QString>("after"); // empty: refused
        QTest::addColumn<QString>("refusal");
        const QString required = Totalizers::RateRequiredMessage.toString();
        const QString exempt = u"Isento ICMS|0,00|10"_s;
        QTest::newRow("exempt to taxed, no rate given")
            << exempt << u"Tributado ICMS"_s << QString() << QString() << required;
        QTest::newRow("exempt to taxed, its rate emptied")
            << exempt << u"Tributado ICMS"_s << u""_s << QString() << required;
        QTest::newRow("exempt to taxed at 0,00") << exempt << u"Tributado ICMS"_s << u"0,00"_s << QString() << required;
        QTest::newRow("exempt to taxed at 180")
            << exempt << u"Tributado ISSQN"_s << u"180"_s << QString()
            << u"O campo Alíquota aceita de 0,01 a 99,99; \"180,00\" não foi aceito."_s;
        QTest::newRow("exempt to taxed at 18")
            << exempt << u"Tributado ICMS"_s << u"18"_s << u"Tributado ICMS|18,00|10"_s << QString();
        // No rate is given with the change and none is needed: the row's own 7,00 serves the new
        // category.
        QTest::newRow("taxed to taxed keeps its rate") << u"Tributado ICMS|7,00|10"_s << u"Tributado ISSQN"_s
                                                       << QString() << u"Tributado ISSQN|7,00|10"_s << QString();
        QTest::newRow("taxed to exempt drops its rate")
            << u"Tributado ICMS|7,00|10"_s << u"Isento ICMS"_s << QString() << exempt << QString();
    }
    void categoryThatNeedsARate()
    {
        QFETCH(QString, row);
        QFETCH(QString, category);
        QFETCH(QString, rate);
        QFETCH(QString, after);
        QFETCH(QString, refusal);
        const QStringList before = row.split(u'|');
        ReductionFixture r;
        QVERIFY(r.add(before.at(0), before.at(1), before.at(2)).ok());
        const TotalizerRow was = r.reduction.rows().first();
        // A rate is asked for only on the way from an untaxed to a taxed category: true for Isento
        // ICMS to Tributado ICMS, false for Tributado ICMS to Tributado ISSQN.
        QCOMPARE(
            Totalizers::needsRate(was, category), Totalizers::isTaxed(category) && !Totalizers::isTaxed(was.category));
        // The test is for a null text, not an empty one. QString() means that no rate came with
        // the change, while u""_s is a cell that was emptied and is read like any other text.
        const std::optional<Rate> given = rate.isNull() ? std::nullopt : std::optional(*Totalizers::readRate(rate));
        const Outcome<Money> changed = r.reduction.setRowCategory(0, category, given);
        QCOMPARE(changed ? QString() : changed.refusal().message, refusal);
        // After a refusal the row must be the one from before in all three parts, so the category
        // may not change ahead of the missing rate.
        QCOMPARE(listRows(r.reduction.rows()).first(), after.isEmpty() ? row : after);
    }

    // Only a taxed row's rate can be changed, and only rows the list has.
    void listCellsThatCannotChange()
    {
        using C = Totalizers::Cell;
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        QVERIFY(!r.reduction.isCellEditable(0, C::Rate));
        QVERIFY(!r.reduction.setRowRate(0, Rate::fromHundredths(500)));
        QCOMPARE(r.reduction.rows().first().rate, Rate());
        // The list has one row, so index 1 is the first one past its end.
        QVERIFY(!r.reduction.isCellEditable(1, C::Value));
        QVERIFY(!r.reduction.setRowValue(1, 500_cents));
    }

    void deletingAListRowSumsAgain()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        r.add(u"Acrescimo ISSQN"_s, u"0,00"_s, u"1"_s);
        r.add(u"Isento ISSQN"_s, u"0,00"_s, u"5"_s);
        // The index picks the row here, not the current row. Row 2 is Isento ICMS, the oldest; of
        // the rest only the 5 counts, as the surcharge of 1 is left out.
        QCOMPARE(*r.reduction.deleteListRow(2), 500_cents);
        QCOMPARE(r.labels(), (QStringList{u"Isento ISSQN"_s, u"Acrescimo ISSQN"_s}));
        QCOMPARE(r.reduction.TotalGeral(), u"5"_s);
    }

    // A reduction taken from a file replaces the list, in the order given.
    void replacedRows()
    {
        ReductionFixture r;
        r.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        const QList<TotalizerRow> rows{{u"Tributado ICMS"_s, Rate::fromHundredths(1800, 2), 1000_cents},
            {u"OPNF"_s, Rate(), 50_cents}, {u"Desconto ICMS"_s, Rate(), std::nullopt}};
        r.reduction.replaceRows(rows);
        // Adding these rows one by one would turn their order round, since each goes before the
        // current one. Replacing keeps it.
        QCOMPARE(r.reduction.rows(), rows);
        QCOMPARE(r.reduction.totalizers().current(), 0);
        // Only the taxed row adds to the sum: OPNF is left out and the discount has no value.
        QCOMPARE(r.reduction.grossSales(), 1000_cents);
    }

    void adjustmentTotals()
    {
        ReductionFixture r;
        // Some categories stand twice, so that a total has to add up its rows and not keep just
        // one: the ICMS discounts give 1,5 + 2 = 3,50. The taxed row and IOF belong to none of the
        // nine totals.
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

        // The totals are taken twice, with the first row current and then one in the middle. They
        // must neither depend on the current row nor grow from one call to the next.
        for (const int current : {0, 4}) {
            r.reduction.setCurrentRow(current);
            const AdjustmentTotals totals = r.reduction.CalculaTotais();
            QCOMPARE(totals.DescontoIcms, 350_cents);
            QCOMPARE(totals.CancelamentoICMS, 300_cents);
            QCOMPARE(totals.AcrescimoIcms, 400_cents);
            QCOMPARE(totals.CancelamentoIss, 500_cents);
            QCOMPARE(totals.DescontoIss, 600_cents);
            QCOMPARE(totals.AcrescimoIss, 725_cents);
            QCOMPARE(totals.CancelamentoNf, 800_cents);
            QCOMPARE(totals.DescontoNf, 900_cents);
            QCOMPARE(totals.AcrescimoNf, 1050_cents);
            QCOMPARE(r.reduction.totalizers().current(), current);
        }
    }

    // Records of any kind sum by the same rule, through what each says of its
    // category and its amount, as the staged totalizers of an import do.
    void grossSalesOfOtherRecords()
    {
        // Shares no type with TotalizerRow, so the sum can reach the category and the amount only
        // through the two member pointers it is given. The amount is a plain Money here, where a
        // list row's value may be missing.
        struct Record
        {
            QString label;
            Money cents;
        };
        const QList<Record> records{{u"Tributado ICMS"_s, 10000_cents}, {u"Acrescimo ICMS"_s, 400_cents},
            {u"OPNF"_s, 5000_cents}, {u"Desconto ICMS"_s, 500_cents}};
        // The surcharge of 400 and the non-fiscal 5000 are left out, and the discount counts:
        // 10000 + 500 = 10500.
        QCOMPARE(Totalizers::grossSales(records, &Record::label, &Record::cents), 10500_cents);
    }
};

// Makes a main with a QCoreApplication, which is enough as no window is opened. The include after
// it brings in the meta-object code of the class above and carries the name of this source file,
// so the two must be renamed together.
QTEST_GUILESS_MAIN(TestTotalizers)
#include "tst_totalizers.moc"
