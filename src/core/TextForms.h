#pragma once

#include "core/Money.h"
#include "core/Rate.h"
#include "core/Refusal.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// Text forms of amounts, dates and times: the forms a box shows and reads, and the
// forms the document writes. Amounts are read into Money here and written from it
// here, and nowhere else. The forms are those of Portuguese (Brazil), which the
// program makes the locale of the process at start.
namespace TextForms {

// Makes Portuguese (Brazil) the default locale of the process. Called at start,
// before any widget exists, by every front door of the program.
void useProgramLocale();

// Removes every "." (the thousands points of the locale form).
QString TiraPonto(const QString &v);

// Removes the first "." and then turns the first "," into "."; makes the
// decimal-point form of the document from a text without thousands points.
QString TiraPontoeColocaVirgula(const QString &valor);

// Who gives an amount, which decides what the one grammar lets pass besides its
// strict form. The strict form is digits, with thousands points only between groups
// of three ("98.765"), then optionally a decimal comma and one or two digits; at most
// 15 significant digits. A box of the window meets the operator's habits: blanks
// around the amount, a sign, and more decimals, rounded half away from zero to the
// cent ("2,675" is 2,68). An option of the command line takes the strict form alone,
// as a script gives exactly the amount it means.
enum class AmountSource { Box, Option };

// The largest amount the grammar reads: fifteen significant digits, in cents.
inline constexpr Money LargestAmount = Money::fromCents(999'999'999'999'999);

// An amount read by the one grammar; a refusal with the conversion sentence for any
// other text. A point that is no thousands point ("1500.50", "1.5") is refused, so a
// point typed as the decimal sign never makes an amount a hundred times larger.
Outcome<Money> readAmount(QStringView text, AmountSource source);

// The text of an amount box: empty when the box is, else an amount as a box reads it.
Outcome<std::optional<Money>> readBoxAmount(QStringView text);

// "'<text>' não é um valor numérico válido.", and how to write it where a point
// stands out of place; "'<text>' passa dos 15 dígitos de um valor." for a text of
// the amount's form with more digits than an amount holds.
QString conversionErrorMessage(QStringView text);

// "#,##0.00": thousands points, at least one integer digit, two decimals;
// 123456789 cents give "1.234.567,89", a negative amount starts with "-".
QString FormatAmount(Money amount);

// The reformat of an amount box that the operator leaves: read as a box reads it and
// written back as "#,##0.00"; an empty text stays empty.
Outcome<QString> reformatAmount(const QString &text);

// The general number text of an amount: no thousands points, no trailing zeros of
// the fraction and no comma without one. 1234,50 gives "1234,5", 100 gives "100".
QString generalNumberText(Money amount);

// The document's amount: the general number text with a decimal point, "1234.5".
QString documentAmount(Money amount);

// The document's amount with both decimals, as a box shows it without its points
// and with a decimal point: "1234567.80".
QString documentAmountTwoDecimals(Money amount);

// The form of a rate in the list of totalizers, "18,00": as "#,##0.00", with the
// integral digits the rate came with ("05,00"), and no longer than the five
// characters that the list's rates have always held (100 % is "100,0").
QString rateText(Rate rate);

// The document's rate: the list's form with a decimal point, "05.00".
QString documentRate(Rate rate);

// "YYYY-MM-DD".
QString IsoDate(const QDate &date);
// The locale's short date with every "/" removed: 26 July 2018 gives "26072018".
QString ShortDateDigits(const QDate &date);

// True when v reads as a time of day: hour, optionally ":" minutes, optionally ":"
// seconds and milliseconds after the decimal separator, an optional AM/PM marker;
// blanks before each number and at the end are allowed. Never throws.
bool ValidaHora(const QString &v);

} // namespace TextForms
