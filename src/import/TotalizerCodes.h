#pragma once

#include "core/Rate.h"

#include <QString>
#include <QStringView>

// The partial totalizer codes of E13 lines, the public table: "T1800" or "01T1800"
// (ICMS at 18,00 %; older printers leave out the totalizer's number, "01"), "S0500"
// or "02S0500" (ISSQN at 5,00 %), "F1", "I1", "N1" and their ISSQN forms "FS1", "IS1",
// "NS1", "OPNF", the cancellations, discounts and surcharges of sales "Can-T", "DT",
// "AT", "Can-S", "DS", "AS", those of non-fiscal operations "Can-O", "DO", "AO", and
// "IOF".
namespace TotalizerCodes {

// A code without the blanks and control characters at its ends.
QStringView trimmedCode(QStringView v);

// The category label of a totalizer code, trimmed first ("01T1800" and "T1800" give
// "Tributado ICMS", "N1" "Não icidencia"); the empty text for a code outside the
// table, a taxed code at rate 0000 ("T0000", "01S0000") among them.
QString RetornaTotalizadorCorretoImportado(QStringView v);

// The rate of a taxed code, its four digits in hundredths, written with two
// integral digits ("01T1800" and "T1800" give 18,00, "S0500" 05,00); no rate for
// every other code.
Rate rateOf(QStringView v);

// The rate of a code as the list shows it ("18,00", "05,00"); "0,00" for a code
// without one.
QString RetornaAliquota(QStringView v);

} // namespace TotalizerCodes
