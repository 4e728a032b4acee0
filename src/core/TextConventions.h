#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Text forms of numbers, dates and times. Every conversion follows the process's
// default QLocale, which the program sets to Portuguese (Brazil) at start, so the
// forms are the same whatever the system is set to; the forms named in the
// comments are those of Portuguese (Brazil).
namespace TextForms {

// Makes Portuguese (Brazil) the default locale of the process. Called at start,
// before any widget exists, by every front door of the program.
void useProgramLocale();

// Removes every "." (the thousands points of the locale form) before a text is read.
QString TiraPonto(const QString &v);

// Removes the first "." and then turns the first "," into "."; makes the
// decimal-point form of the document from a text without thousands points.
QString TiraPontoeColocaVirgula(const QString &valor);

// General number text: at most 15 significant digits, fixed notation for 0 and for
// magnitudes from 0.0001 up to below 10^15, exponent form otherwise ("1E15",
// "1,5E-5"), no trailing zeros, no thousands separator. 1234.5 gives "1234,5".
QString FloatToText(double v);

// "#,##0.00": thousands separators, at least one integer digit, two decimals.
// 1234.5 gives "1.234,50". The decimal the value stands for is rounded half away
// from zero: 2.675 gives "2,68", -2.675 "-2,68".
QString FormatAmount(double v);

// The reformat of an amount box that the operator leaves: every "." removed, read
// as a number, written back as "#,##0.00"; an empty text stays empty. Throws
// ConversionError for a text that is not a number.
QString ReformatAmountText(const QString &text);

// An amount written in the Brazilian form, strictly: digits, with thousands points
// only between groups of three ("98.765"), then optionally a decimal comma and one
// or two digits; at most 15 significant digits, which a double holds exactly. Its
// value in cents; nothing for any other text (a point elsewhere, a sign, an
// exponent, blanks, the empty text), so that no reading guesses what was meant.
std::optional<qint64> brazilianAmountCents(QStringView text);

// Cents in the form "#,##0.00" with the Brazilian separators: 123456789 gives
// "1.234.567,89", a negative amount starts with "-".
QString centsText(qint64 cents);

// Reads a number: the locale's decimal separator, no thousands separators,
// optional sign and exponent, blanks around it allowed.
std::optional<double> TryTextToFloat(const QString &text);
// As TryTextToFloat; throws ConversionError "'<text>' não é um valor numérico válido.".
double TextToFloat(const QString &text);
QString conversionErrorMessage(const QString &text);

// "YYYY-MM-DD".
QString IsoDate(const QDate &date);
// The locale's short date with every "/" removed: 26 July 2018 gives "26072018".
QString ShortDateDigits(const QDate &date);

// True when v reads as a time of day: hour, optionally ":" minutes, optionally ":"
// seconds and milliseconds after the decimal separator, an optional AM/PM marker;
// blanks before each number and at the end are allowed. Never throws.
bool ValidaHora(const QString &v);

} // namespace TextForms
