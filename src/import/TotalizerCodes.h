#pragma once

#include <QString>
#include <QStringView>

// The partial totalizer codes of E13 lines: "01T1800" (ICMS at 18,00 %), "02S0500"
// (ISSQN at 5,00 %), "F1", "I1", "N1" and their ISSQN forms "FS1", "IS1", "NS1",
// "OPNF", and the cancellations, discounts and surcharges "Can-T", "DT", "AT",
// "Can-S", "DS", "AS".
namespace TotalizerCodes {

// A code without the blanks and control characters at its ends.
QStringView trimmedCode(QStringView v);

// The category label of a totalizer code, trimmed first ("01T1800" gives
// "Tributado ICMS", "N1" "Não icidencia"); the empty text for an unknown code.
QString RetornaTotalizadorCorretoImportado(QStringView v);

// The rate of a taxed code, its four digits with a decimal comma ("01T1800" gives
// "18,00"); "0,00" for every other code.
QString RetornaAliquota(QStringView v);

} // namespace TotalizerCodes
