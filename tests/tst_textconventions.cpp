/*
 * Checks how TextForms functions turn text, doubles and cents into one another under Brazilian
 * conventions, and how they write dates and judge clock times. Most checks are a pair of slots:
 * the one ending in _data fills a table of named rows, and Qt Test runs its namesake once for each
 * row. The two halves meet only through column names and types, so a renamed or retyped column
 * must change in both. The locale is pinned before the first table runs, and no data passes from
 * one check to another. A refusal shows as an empty optional, a false result or a raised
 * ConversionError, depending on the function.
 */
#include "core/Errors.h"
#include "core/TextConventions.h"
#include "support/Locale.h"

#include <QTest>

using namespace TextForms;
using namespace Qt::StringLiterals;

// Qt Test finds the checks through the meta-object, so they have to be private slots; a plain
// private method would compile and never run.
class TestTextConventions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot of this name once, before the first check, so the pin is in place for
    // each row below.
    void initTestCase() { pinBrazilianLocale(); }

    // Points go wherever they stand and the comma stays, so a text made of points alone comes out
    // empty.
    void tiraPonto_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands points") << u"1.234.567,89"_s << u"1234567,89"_s;
        QTest::newRow("no point") << u"1234,5"_s << u"1234,5"_s;
        // QString compares a null and an empty string as equal, so this row accepts either one
        // from the function.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only points") << u"..."_s << QString();
    }
    void tiraPonto()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TiraPonto(input), expected);
    }

    // At most one point is dropped and at most one comma turned, the first of each, so the result
    // is a readable number only for texts with no more than one thousands point.
    void tiraPontoeColocaVirgula_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // This row fixes the order of the two steps. Were the comma turned first, 1234,5 would
        // become 1234.5 and the new point would then be the first one to drop, leaving 12345.
        QTest::newRow("decimal comma") << u"1234,5"_s << u"1234.5"_s;
        QTest::newRow("zero") << u"0,00"_s << u"0.00"_s;
        QTest::newRow("integer") << u"100"_s << u"100"_s;
        QTest::newRow("one thousands point") << u"1.234,56"_s << u"1234.56"_s;
        // The point after 1 goes, the one after 234 stays and the comma becomes a second point.
        // The result 1234.567.89 is no number, and this row holds the function to exactly that.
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

    // The text carries at most 15 significant digits, no grouping and no trailing zeros. Values
    // from 0.0001 up to just under 10^15 are written out in full; beyond either end the exponent
    // form takes over.
    void floatToText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two decimals") << 123.45 << u"123,45"_s;
        QTest::newRow("integer") << 100.0 << u"100"_s;
        QTest::newRow("trailing zero dropped") << 1234.50 << u"1234,5"_s;
        // In binary the sum is 0.30000000000000004; cutting it to 15 significant digits is what
        // brings back 0,3.
        QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << u"0,3"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
        QTest::newRow("negative") << -3.25 << u"-3,25"_s;
        QTest::newRow("no grouping") << 1234567.89 << u"1234567,89"_s;
        QTest::newRow("smallest fixed") << 0.0001 << u"0,0001"_s;
        // The exponent has neither a padding zero nor, as 1E15 below shows, a plus sign, unlike
        // what printf would write.
        QTest::newRow("below fixed range") << 0.00001 << u"1E-5"_s;
        QTest::newRow("small with fraction") << 0.000015 << u"1,5E-5"_s;
        QTest::newRow("largest fixed") << 999999999999999.0 << u"999999999999999"_s;
        QTest::newRow("10^15") << 1e15 << u"1E15"_s;
        // The value has 16 digits and rounds to 10^15 at 15 digits. The form must therefore be
        // chosen after rounding; judged by the unrounded value it would still be written in full.
        QTest::newRow("rounds up into exponent form") << 999999999999999.9 << u"1E15"_s;
        // Seven digits stand before the comma, which leaves eight after it: 891234567 is rounded
        // to 89123457.
        QTest::newRow("15 significant digits") << 1234567.891234567 << u"1234567,89123457"_s;
        QTest::newRow("negative exponent form") << -2.5e20 << u"-2,5E20"_s;
    }
    void floatToText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FloatToText(value), expected);
    }

    // Unlike FloatToText, this form groups by thousands, has two decimals even for whole numbers
    // and has no exponent form.
    void formatAmount_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouping and two decimals") << 1234.5 << u"1.234,50"_s;
        QTest::newRow("zero") << 0.0 << u"0,00"_s;
        QTest::newRow("negative") << -3.0 << u"-3,00"_s;
        QTest::newRow("millions") << 1234567.891 << u"1.234.567,89"_s;
        QTest::newRow("below one") << 0.5 << u"0,50"_s;
        // The sign has to be decided after rounding: -0.001 has no cents left, and a sign taken
        // from the input would show -0,00.
        QTest::newRow("rounds to zero without a sign") << -0.001 << u"0,00"_s;
        // Money rounds the decimal that was typed, half away from zero, not the
        // binary value just below it.
        QTest::newRow("2,675 half up") << 2.675 << u"2,68"_s;
        QTest::newRow("0,015 half up") << 0.015 << u"0,02"_s;
        QTest::newRow("-2,675 half away from zero") << -2.675 << u"-2,68"_s;
        // The nearest double may lie on either side of a typed half cent, so rounding has to work
        // on the decimal digits: 1234,565 gives 1234,57, and then the grouping.
        QTest::newRow("1234,565 half up") << 1234.565 << u"1.234,57"_s;
        QTest::newRow("0,005 half up to a cent") << 0.005 << u"0,01"_s;
        QTest::newRow("0,0049 down") << 0.0049 << u"0,00"_s;
        // Rounding turns three integer digits into four, so the thousands point can be placed only
        // after it.
        QTest::newRow("carry into a new digit") << 999.995 << u"1.000,00"_s;
        QTest::newRow("sum of 0,1 and 0,2") << 0.1 + 0.2 << u"0,30"_s;
        // This is 10^22 cents, while a qint64 ends near 9.2 × 10^18, so the function cannot go
        // through a 64-bit count of cents.
        QTest::newRow("beyond 15 digits") << 1e20 << u"100.000.000.000.000.000.000,00"_s;
        // The literal is the same double as 0.015 above and has to give the same text.
        QTest::newRow("exponent form read back") << 1.5e-2 << u"0,02"_s;
    }
    void formatAmount()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatAmount(value), expected);
    }

    // An empty box stays empty instead of turning into 0,00, and a text already in the final form
    // comes back unchanged, so reformatting twice does no harm.
    void reformatAmountText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("typed thousands points") << u"1.234,5"_s << u"1.234,50"_s;
        QTest::newRow("reformatted again") << u"1.234,50"_s << u"1.234,50"_s;
        QTest::newRow("empty stays empty") << QString() << QString();
        QTest::newRow("typed half cent") << u"2,675"_s << u"2,68"_s;
        QTest::newRow("negative half cent") << u"-2,675"_s << u"-2,68"_s;
        // Points are dropped before the number is read, so 1.2.3 becomes 123. The stricter
        // brazilianAmountCents below refuses the same text.
        QTest::newRow("points anywhere") << u"1.2.3"_s << u"123,00"_s;
    }
    void reformatAmountText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(ReformatAmountText(typed), expected);
    }

    // Only the Brazilian form is read, in cents, and it reads back through centsText
    // as the amount boxes write it; anything a reading would have to guess is refused.
    void brazilianAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents"); // -1: refused
        QTest::newRow("decimal comma") << u"98765,43"_s << qint64(9876543);
        QTest::newRow("thousands points") << u"98.765,43"_s << qint64(9876543);
        QTest::newRow("millions") << u"1.234.567,89"_s << qint64(123456789);
        QTest::newRow("one decimal") << u"1,5"_s << qint64(150);
        QTest::newRow("integer") << u"100"_s << qint64(10000);
        // A point followed by exactly three digits separates thousands, so this is 1234 whole
        // units, or 123400 cents, and not 1,234.
        QTest::newRow("points without decimals") << u"1.234"_s << qint64(123400);
        QTest::newRow("zero") << u"0"_s << qint64(0);
        // Thirteen integer digits and two decimals make 15, the most that is accepted; one more
        // integer digit, two rows below, is refused.
        QTest::newRow("15 significant digits") << u"9.999.999.999.999,99"_s << qint64(999999999999999);
        // The three zeros in front do not count towards the limit, which leaves 13 + 2 = 15
        // digits.
        QTest::newRow("leading zeros are not significant") << u"0001234567890123,45"_s << qint64(123456789012345);
        QTest::newRow("16 significant digits") << u"99.999.999.999.999,99"_s << qint64(-1);
        QTest::newRow("decimal point") << u"1234567.89"_s << qint64(-1);
        QTest::newRow("point in a group of four") << u"1234.567"_s << qint64(-1);
        QTest::newRow("points anywhere") << u"1.2.3"_s << qint64(-1);
        QTest::newRow("point after the comma") << u"1,234.5"_s << qint64(-1);
        // A third decimal is refused here instead of being rounded, and the comma is not taken for
        // a thousands mark.
        QTest::newRow("three decimals") << u"1,234"_s << qint64(-1);
        QTest::newRow("comma without decimals") << u"5,"_s << qint64(-1);
        QTest::newRow("no integer digit") << u",50"_s << qint64(-1);
        QTest::newRow("two commas") << u"1,2,3"_s << qint64(-1);
        QTest::newRow("sign") << u"-5"_s << qint64(-1);
        QTest::newRow("plus sign") << u"+5"_s << qint64(-1);
        QTest::newRow("exponent") << u"1e5"_s << qint64(-1);
        QTest::newRow("blank") << u" 5"_s << qint64(-1);
        // U+0665 is a digit to Unicode, and QChar::isDigit accepts it, so the reading has to
        // compare against 0 to 9 itself.
        QTest::newRow("other digits") << u"\u0665"_s << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }
    void brazilianAmount()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        const std::optional<qint64> read = brazilianAmountCents(text);
        // -1 can stand for a refusal because a sign is refused, so no accepted text gives negative
        // cents. Zero stays a proper result.
        QCOMPARE(read.value_or(-1), cents);
        // 98765,43 is read as 9876543 cents and written as 98.765,43, which the reformatting has
        // to leave as it is.
        if (read)
            QCOMPARE(ReformatAmountText(centsText(*read)), centsText(*read));
    }

    void centsTextForms()
    {
        QCOMPARE(centsText(0), u"0,00"_s);
        // Five cents need two padding zeros, one for the tens of cents and one before the comma.
        QCOMPARE(centsText(5), u"0,05"_s);
        QCOMPARE(centsText(123456789), u"1.234.567,89"_s);
        QCOMPARE(centsText(100000), u"1.000,00"_s);
        // In C++ both -150 / 100 and -150 % 100 are negative, so the sign has to be written once
        // and the remainder without it.
        QCOMPARE(centsText(-150), u"-1,50"_s);
        QCOMPARE(centsText(999999999999999), u"9.999.999.999.999,99"_s);
    }

    // Refused rows fill the expected column with 0.0 only because each column needs a value; the
    // check does not compare it.
    void textToFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal comma") << u"1234,5"_s << true << 1234.5;
        QTest::newRow("integer") << u"18"_s << true << 18.0;
        QTest::newRow("negative") << u"-3"_s << true << -3.0;
        QTest::newRow("blanks around") << u" 12,5 "_s << true << 12.5;
        // The exponent form is accepted because FloatToText writes it: 1E15 has to read back as
        // the same number.
        QTest::newRow("exponent") << u"1E15"_s << true << 1e15;
        // Thousands points have to be dropped first. TiraPonto makes 1234,5 out of this text, and
        // that is accepted as in the first row.
        QTest::newRow("thousands point refused") << u"1.234,5"_s << false << 0.0;
        QTest::newRow("decimal point refused") << u"1.5"_s << false << 0.0;
        QTest::newRow("two commas") << u"1,2,3"_s << false << 0.0;
        QTest::newRow("letters") << u"abc"_s << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("infinity") << u"inf"_s << false << 0.0;
        QTest::newRow("not a number") << u"nan"_s << false << 0.0;
    }
    void textToFloat()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        if (valid) {
            QCOMPARE(TextToFloat(text), expected);
            return;
        }
        // The same text goes through both entry points: TryTextToFloat reports the refusal in its
        // result, TextToFloat by raising.
        QVERIFY(!TryTextToFloat(text));
        try {
            TextToFloat(text);
            // Reached only when TextToFloat returned normally; without this line a conversion that
            // stopped raising would pass unnoticed.
            QFAIL("no error raised");
        } catch (const ConversionError &error) {
            // The message quotes the text exactly as it was passed, so the empty row expects two
            // quotes with nothing between them.
            QCOMPARE(error.message(), u"'"_s + text + u"' não é um valor numérico válido."_s);
        }
    }

    void dates()
    {
        const QDate date(2018, 7, 26);
        QCOMPARE(IsoDate(date), u"2018-07-26"_s);
        QCOMPARE(ShortDateDigits(date), u"26072018"_s);
        // Day and month are both below ten and differ, so a lost padding zero or a swapped order
        // would show.
        QCOMPARE(IsoDate(QDate(2019, 1, 2)), u"2019-01-02"_s);
        QCOMPARE(ShortDateDigits(QDate(2019, 1, 2)), u"02012019"_s);
    }

    // Minutes and seconds may be left out, but a colon promises a number: 14:05 is valid, while
    // 14: and a mask with blank seconds are not.
    void validaHora_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("last second of the day") << u"23:59:59"_s << true;
        QTest::newRow("midnight") << u"00:00:00"_s << true;
        QTest::newRow("hour 24") << u"24:00:00"_s << false;
        QTest::newRow("minute 60") << u"12:60:00"_s << false;
        QTest::newRow("second 60") << u"12:00:60"_s << false;
        QTest::newRow("hour 25") << u"25:00:00"_s << false;
        QTest::newRow("blank mask") << u"  :  :  "_s << false;
        QTest::newRow("seconds blank") << u"14:05:  "_s << false;
        // Blanks before or after the digits of a group are skipped, so a mask filled with
        // one-digit numbers still counts as a time.
        QTest::newRow("one-digit hour of the mask") << u" 9:05:00"_s << true;
        QTest::newRow("one-digit groups") << u"1 :2 :3 "_s << true;
        QTest::newRow("hour only") << u"14"_s << true;
        QTest::newRow("hour and minutes") << u"14:05"_s << true;
        QTest::newRow("colon without number") << u"14:"_s << false;
        // Milliseconds follow a comma and end at 999, so 250 passes and 1000 in the next row does
        // not.
        QTest::newRow("milliseconds") << u"14:05:00,250"_s << true;
        QTest::newRow("milliseconds out of range") << u"14:05:00,1000"_s << false;
        // With a marker, before or after the time, the hour runs from 1 to 12; hour 13 with PM and
        // hour 0 with AM are refused below.
        QTest::newRow("PM marker") << u"2:05:00 PM"_s << true;
        QTest::newRow("leading AM marker") << u"AM 11:05"_s << true;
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

// The guiless main creates a QCoreApplication, so the checks run without a display. The moc file
// is included below because a class with Q_OBJECT defined in a source file needs its meta-object
// code in the same unit.
QTEST_GUILESS_MAIN(TestTextConventions)
#include "tst_textconventions.moc"
