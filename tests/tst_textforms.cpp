/*
 * Checks the conversions between amounts, rates, dates, times and their texts, mostly with tables
 * of input and expected output. Amounts are whole cents in a qint64 on the way in and out, so no
 * expected value depends on binary fractions. Reading and writing are tied together: whatever
 * readAmount accepts is formatted by FormatAmount and read again, and has to give the same cents.
 * A refusal is compared by its message too, which conversionErrorMessage builds from the refused
 * text.
 */
#include "core/TextForms.h"
#include "support/Locale.h"

#include <QTest>

#include <limits>
#include <utility>

using namespace TextForms;
using namespace Qt::StringLiterals;

namespace {
// Marks a refusal in a column of cents. It cannot be mistaken for an amount that was read, since
// readAmount takes no more than 15 significant digits and this number has 19.
constexpr qint64 kRefused = std::numeric_limits<qint64>::min();
}

class TestTextForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts use a decimal comma and points between thousands, so the locale is fixed
    // once before the first test runs, whatever the machine is set to.
    void initTestCase() { pinBrazilianLocale(); }

    void tiraPonto_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands points") << u"1.234.567,89"_s << u"1234567,89"_s;
        QTest::newRow("no point") << u"1234,5"_s << u"1234,5"_s;
        QTest::newRow("empty") << QString() << QString();
        // An empty and a null QString compare as equal, so this row accepts either.
        QTest::newRow("only points") << u"..."_s << QString();
    }
    void tiraPonto()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TiraPonto(input), expected);
    }

    // Unlike TiraPonto, which drops every point, this conversion touches one point and one comma
    // at most.
    void tiraPontoeColocaVirgula_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The row also holds the order of the two steps: were the comma turned first, 1234,5 would
        // become 1234.5, lose that point as the first one, and end as 12345.
        QTest::newRow("decimal comma") << u"1234,5"_s << u"1234.5"_s;
        QTest::newRow("zero") << u"0,00"_s << u"0.00"_s;
        QTest::newRow("integer") << u"100"_s << u"100"_s;
        QTest::newRow("one thousands point") << u"1.234,56"_s << u"1234.56"_s;
        // The point after the 1 goes, which gives 1234.567,89; then the comma turns and the second
        // group point stays, so the result has two points.
        QTest::newRow("only the first point goes") << u"1.234.567,89"_s << u"1234.567.89"_s;
        QTest::newRow("only the first comma turns") << u"1,2,3"_s << u"1.2,3"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void tiraPontoeColocaVirgula()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TiraPontoeColocaVirgula(input), expected);
    }

    // The general number text of the sums and the document's two amount forms.
    void amountTexts_data()
    {
        // Four forms of the same cents. The general and the document form drop trailing zeros and
        // differ in the decimal sign; the shown and the two-decimal form keep both decimals, and
        // only the shown one groups the thousands.
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("shown"); // "#,##0.00"
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("twoDecimals");
        QTest::newRow("two decimals") << qint64(12345) << u"123,45"_s << u"123,45"_s << u"123.45"_s << u"123.45"_s;
        QTest::newRow("integer") << qint64(10000) << u"100"_s << u"100,00"_s << u"100"_s << u"100.00"_s;
        QTest::newRow("trailing zero dropped")
            << qint64(123450) << u"1234,5"_s << u"1.234,50"_s << u"1234.5"_s << u"1234.50"_s;
        QTest::newRow("zero") << qint64(0) << u"0"_s << u"0,00"_s << u"0"_s << u"0.00"_s;
        QTest::newRow("below one") << qint64(5) << u"0,05"_s << u"0,05"_s << u"0.05"_s << u"0.05"_s;
        QTest::newRow("negative") << qint64(-325) << u"-3,25"_s << u"-3,25"_s << u"-3.25"_s << u"-3.25"_s;
        // The integral part of -50 cents is 0, which carries no sign, so the minus has to come
        // from the whole amount; taken from -50 / 100 it would be lost.
        QTest::newRow("negative below one") << qint64(-50) << u"-0,5"_s << u"-0,50"_s << u"-0.5"_s << u"-0.50"_s;
        QTest::newRow("millions") << qint64(123456789) << u"1234567,89"_s << u"1.234.567,89"_s << u"1234567.89"_s
                                  << u"1234567.89"_s;
        // The longest amount that readAmount accepts: each of its digits has to survive in all
        // four forms, without rounding or an exponent.
        QTest::newRow("15 digits") << qint64(999999999999999) << u"9999999999999,99"_s << u"9.999.999.999.999,99"_s
                                   << u"9999999999999.99"_s << u"9999999999999.99"_s;
        QTest::newRow("a thousand") << qint64(100000) << u"1000"_s << u"1.000,00"_s << u"1000"_s << u"1000.00"_s;
        QTest::newRow("negative thousands")
            << qint64(-123456) << u"-1234,56"_s << u"-1.234,56"_s << u"-1234.56"_s << u"-1234.56"_s;
        // The smallest qint64 has no positive counterpart, so a form that simply negated the
        // amount would overflow here.
        QTest::newRow("smallest amount") << std::numeric_limits<qint64>::min() << u"-92233720368547758,08"_s
                                         << u"-92.233.720.368.547.758,08"_s << u"-92233720368547758.08"_s
                                         << u"-92233720368547758.08"_s;
    }
    void amountTexts()
    {
        QFETCH(qint64, cents);
        const Money amount = Money::fromCents(cents);
        // QTEST compares with the named column of the current row, so the expected texts need no
        // QFETCH of their own.
        QTEST(generalNumberText(amount), "general");
        QTEST(FormatAmount(amount), "shown");
        QTEST(documentAmount(amount), "document");
        QTEST(documentAmountTwoDecimals(amount), "twoDecimals");
    }

    // A rate as the list shows it and the document writes it: in the form it came
    // in (the printer's codes give two integral digits), never longer than the five
    // characters the list's rates have always held.
    void rateForms_data()
    {
        QTest::addColumn<qint64>("hundredths");
        // The least number of digits before the comma, filled up with zeros: 500 hundredths give
        // 5,00 with 1 and 05,00 with 2. A longer integral part is not shortened to it, as 10000
        // with 1 shows.
        QTest::addColumn<int>("integralDigits");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("document");
        QTest::newRow("typed") << qint64(500) << 1 << u"5,00"_s << u"5.00"_s;
        QTest::newRow("from a code") << qint64(500) << 2 << u"05,00"_s << u"05.00"_s;
        QTest::newRow("two digits from a code") << qint64(1800) << 2 << u"18,00"_s << u"18.00"_s;
        QTest::newRow("none") << qint64(0) << 1 << u"0,00"_s << u"0.00"_s;
        QTest::newRow("zero from a code") << qint64(0) << 2 << u"00,00"_s << u"00.00"_s;
        // 10000 hundredths are 100,00, six characters; the first five are kept, 100,0.
        QTest::newRow("100 % cut to five characters") << qint64(10000) << 1 << u"100,0"_s << u"100.0"_s;
        // The full text 1.234,50 is cut to 1.234, where the point separates thousands. The
        // document's form is therefore 1234, with neither that point nor a decimal sign left
        // hanging at its end.
        QTest::newRow("thousands cut to five characters") << qint64(123450) << 1 << u"1.234"_s << u"1234"_s;
    }
    void rateForms()
    {
        QFETCH(qint64, hundredths);
        QFETCH(int, integralDigits);
        const Rate rate = Rate::fromHundredths(hundredths, integralDigits);
        QTEST(rateText(rate), "shown");
        QTEST(documentRate(rate), "document");
    }

    // The one grammar of an amount, as a box of the window and as an option of the
    // command line read it: the same structure of digits, points and comma; a box
    // also takes blanks around, a sign and more decimals, rounded half away from zero.
    void readAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("box"); // cents; kRefused: refused
        QTest::addColumn<qint64>("option");
        QTest::newRow("decimal comma") << u"98765,43"_s << qint64(9876543) << qint64(9876543);
        QTest::newRow("thousands points") << u"98.765,43"_s << qint64(9876543) << qint64(9876543);
        QTest::newRow("millions") << u"1.234.567,89"_s << qint64(123456789) << qint64(123456789);
        QTest::newRow("one decimal") << u"1,5"_s << qint64(150) << qint64(150);
        QTest::newRow("integer") << u"100"_s << qint64(10000) << qint64(10000);
        // A point with exactly three digits after it groups thousands, so this is 1234 and not 1
        // and a fraction. "1.5" further down has no such group and is refused.
        QTest::newRow("points without decimals") << u"1.234"_s << qint64(123400) << qint64(123400);
        QTest::newRow("zero") << u"0"_s << qint64(0) << qint64(0);
        QTest::newRow("15 significant digits")
            << u"9.999.999.999.999,99"_s << qint64(999999999999999) << qint64(999999999999999);
        // 18 digits are typed, but counting starts at the first 1, which leaves 13 before the
        // comma and 2 after it: 15, just within the limit.
        QTest::newRow("leading zeros are not significant")
            << u"0001234567890123,45"_s << qint64(123456789012345) << qint64(123456789012345);
        // 123.4 cents round to 123 for a box, while an option refuses a third decimal outright and
        // never rounds.
        QTest::newRow("three decimals") << u"1,234"_s << qint64(123) << kRefused;
        // 267.5 cents go up to 268. The double nearest to 2.675 lies slightly below it, so the
        // rounding has to work on the typed digits to be sure of this result.
        QTest::newRow("half cent up") << u"2,675"_s << qint64(268) << kRefused;
        // Half a cent goes away from zero on both sides: -267.5 becomes -268, not -267.
        QTest::newRow("half cent up, negative") << u"-2,675"_s << qint64(-268) << kRefused;
        QTest::newRow("below half a cent") << u"0,0049"_s << qint64(0) << kRefused;
        // 99999.5 cents become 100000, so the carry runs through all the nines and the amount
        // gains a digit.
        QTest::newRow("carry into a new digit") << u"999,995"_s << qint64(100000) << kRefused;
        QTest::newRow("sign") << u"-3"_s << qint64(-300) << kRefused;
        QTest::newRow("plus sign") << u"+5"_s << qint64(500) << kRefused;
        QTest::newRow("blanks around") << u" 12,5 "_s << qint64(1250) << kRefused;
        QTest::newRow("16 significant digits") << u"99.999.999.999.999,99"_s << kRefused << kRefused;
        // In cents this would round to 1000000000000000, which has 16 digits; the limit holds for
        // the rounded amount as well.
        QTest::newRow("rounds up to 16 digits") << u"9.999.999.999.999,999"_s << kRefused << kRefused;
        QTest::newRow("decimal point") << u"1500.50"_s << kRefused << kRefused;
        QTest::newRow("point of one decimal") << u"1.5"_s << kRefused << kRefused;
        QTest::newRow("point in a group of four") << u"1234.567"_s << kRefused << kRefused;
        QTest::newRow("points anywhere") << u"1.2.3"_s << kRefused << kRefused;
        QTest::newRow("point after the comma") << u"1,234.5"_s << kRefused << kRefused;
        QTest::newRow("comma without decimals") << u"5,"_s << kRefused << kRefused;
        QTest::newRow("no integer digit") << u",50"_s << kRefused << kRefused;
        QTest::newRow("two commas") << u"12,50,3"_s << kRefused << kRefused;
        QTest::newRow("exponent") << u"1e5"_s << kRefused << kRefused;
        QTest::newRow("letters") << u"abc"_s << kRefused << kRefused;
        // U+0665 is the Arabic-Indic five, which QChar::isDigit accepts; the grammar takes only
        // the digits 0 to 9.
        QTest::newRow("other digits") << u"\u0665"_s << kRefused << kRefused;
        QTest::newRow("sign alone") << u"-"_s << kRefused << kRefused;
        // Reading needs an amount, so an empty text is refused here, while reformatAmount lets it
        // pass as empty.
        QTest::newRow("empty") << QString() << kRefused << kRefused;
    }
    void readAmount()
    {
        QFETCH(QString, text);
        QFETCH(qint64, box);
        QFETCH(qint64, option);
        // Both sources read the same text within one row, so a difference between box and option
        // is always one the two columns spell out.
        for (const auto &[source, expected] :
            {std::pair{AmountSource::Box, box}, std::pair{AmountSource::Option, option}}) {
            // The prefix is needed: inside the class the plain name finds this test method, which
            // hides the function of the namespace.
            const Outcome<Money> read = TextForms::readAmount(text, source);
            QCOMPARE(read ? read->cents() : kRefused, expected);
            // The message does not depend on the source: a text that only the option refuses, such
            // as 1,234, is still reported with the sentence for that text.
            if (!read)
                QCOMPARE(read.refusal().message, conversionErrorMessage(text));
            else // what a box shows reads back as the same amount
                QCOMPARE(TextForms::readAmount(FormatAmount(*read), source)->cents(), expected);
        }
    }

    // Three sentences are told apart: the plain one, the one with advice when a point stands where
    // a decimal comma belongs, and the one for too many digits. The advice repeats the user's own
    // number in the accepted form, 1500.50 as 1.500,50.
    void conversionSentence()
    {
        QCOMPARE(conversionErrorMessage(u"12,50,3"), u"'12,50,3' não é um valor numérico válido."_s);
        QCOMPARE(conversionErrorMessage(u"1500.50"),
            u"'1500.50' não é um valor numérico válido. Use a vírgula antes dos centavos e o ponto só entre grupos "
            u"de três dígitos, como em 1.500,50."_s);
        // Points in their places, too many digits: no advice about points.
        QCOMPARE(conversionErrorMessage(u"10.000.000.000.000,00"),
            u"'10.000.000.000.000,00' passa dos 15 dígitos de um valor."_s);
        // The grouping is right and there are 13 digits before the comma and 3 after it, 16 in
        // all, so the sentence speaks of the digits and not of the third decimal.
        QCOMPARE(conversionErrorMessage(u"9.999.999.999.999,999"),
            u"'9.999.999.999.999,999' passa dos 15 dígitos de um valor."_s);
    }

    void reformatAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // empty with a typed text: refused
        QTest::newRow("typed thousands points") << u"1.234,5"_s << u"1.234,50"_s;
        // The output is itself valid input and comes back unchanged, so a box can be reformatted
        // any number of times.
        QTest::newRow("reformatted again") << u"1.234,50"_s << u"1.234,50"_s;
        QTest::newRow("empty stays empty") << QString() << QString();
        QTest::newRow("typed half cent") << u"2,675"_s << u"2,68"_s;
        QTest::newRow("zero") << u"0"_s << u"0,00"_s;
        QTest::newRow("a point as the decimal sign") << u"1500.50"_s << QString();
        QTest::newRow("points anywhere") << u"1.2.3"_s << QString();
    }
    void reformatAmount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const Outcome<QString> text = TextForms::reformatAmount(typed);
        QCOMPARE(text ? *text : QString(), expected);
        // A refusal and an empty result both compare as an empty text above, so ok() is what
        // separates them: it has to be true for an empty input or a row that expects a text, and
        // false otherwise.
        QCOMPARE(text.ok(), typed.isEmpty() || !expected.isEmpty());
    }

    void money()
    {
        QCOMPARE(10_cents + 25_cents, 35_cents);
        // A difference may go below zero: 10 less 25 is -15 cents, neither clamped nor refused.
        QCOMPARE(10_cents - 25_cents, -(15_cents));
        QVERIFY((-(1_cents)).isNegative());
        QVERIFY(Money().isZero());
        QVERIFY(99_cents < 100_cents);
    }

    void dates()
    {
        const QDate date(2018, 7, 26);
        QCOMPARE(IsoDate(date), u"2018-07-26"_s);
        // Day, month and year without separators, the reverse order of the ISO form.
        QCOMPARE(ShortDateDigits(date), u"26072018"_s);
        QCOMPARE(IsoDate(QDate(2019, 1, 2)), u"2019-01-02"_s);
        // Day and month keep their leading zero; without separators 212019 could not be split
        // again.
        QCOMPARE(ShortDateDigits(QDate(2019, 1, 2)), u"02012019"_s);
        // Years of other than four digits, and no date.
        QCOMPARE(IsoDate(QDate(999, 12, 31)), u"0999-12-31"_s);
        // An invalid date gives an empty text, so a caller has to expect one.
        QCOMPARE(IsoDate(QDate()), QString());
    }

    void validaHora_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("last second of the day") << u"23:59:59"_s << true;
        // The hours run from 0 to 23, so midnight is 00:00:00 and the row with 24 fails.
        QTest::newRow("midnight") << u"00:00:00"_s << true;
        QTest::newRow("hour 24") << u"24:00:00"_s << false;
        QTest::newRow("minute 60") << u"12:60:00"_s << false;
        QTest::newRow("second 60") << u"12:00:60"_s << false;
        QTest::newRow("hour 25") << u"25:00:00"_s << false;
        QTest::newRow("blank mask") << u"  :  :  "_s << false;
        // A colon promises a number after it, so blanks in the seconds make the time invalid,
        // whereas leaving out the colon as well, as in 14:05, is accepted.
        QTest::newRow("seconds blank") << u"14:05:  "_s << false;
        // Blanks before or after the digit of a group are skipped, so a mask that is only partly
        // filled still reads as 9:05:00.
        QTest::newRow("one-digit hour of the mask") << u" 9:05:00"_s << true;
        QTest::newRow("one-digit groups") << u"1 :2 :3 "_s << true;
        QTest::newRow("hour only") << u"14"_s << true;
        QTest::newRow("hour and minutes") << u"14:05"_s << true;
        QTest::newRow("colon without number") << u"14:"_s << false;
        // Milliseconds follow a comma and end at 999; 1000 in the next row is out of range.
        QTest::newRow("milliseconds") << u"14:05:00,250"_s << true;
        QTest::newRow("milliseconds out of range") << u"14:05:00,1000"_s << false;
        QTest::newRow("PM marker") << u"2:05:00 PM"_s << true;
        QTest::newRow("leading AM marker") << u"AM 11:05"_s << true;
        // With a marker the hour is one of a 12-hour clock, 1 to 12, so 13 with PM and 0 with AM
        // both fail although each is a valid hour without it.
        QTest::newRow("PM with hour 13") << u"13:00 PM"_s << false;
        QTest::newRow("AM with hour 0") << u"0:00 AM"_s << false;
        QTest::newRow("trailing blanks") << u"14:05:00   "_s << true;
        QTest::newRow("trailing text") << u"14:05:00x"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("letters") << u"ab:cd:ef"_s << false;
    }
    void validaHora()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(ValidaHora(text), valid);
    }
};

QTEST_GUILESS_MAIN(TestTextForms)
#include "tst_textforms.moc"
