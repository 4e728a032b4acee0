#pragma once

#include "core/ReductionHeader.h"
#include "core/Refusal.h"

#include <QStringView>

#include <array>
#include <optional>

// Rules on header values that both doors apply where a value comes in, with the
// same sentences: the window where a box is typed or pasted into, or shown a
// reduction; the command line where an option is read; and the export's checks.
namespace HeaderRules {

// The counters of a reduction and the printer's numbers: the user number, CRO, CRZ,
// the first and last COO and the ECF number. They are digits, kept as given
// (leading zeros count), and the document writes them so.
inline constexpr std::array<HeaderField, 6> Counters{
    HeaderField::CodUser,
    HeaderField::Cro,
    HeaderField::Crz,
    HeaderField::CooInicial,
    HeaderField::CooFinal,
    HeaderField::NEcf,
};
bool isCounter(HeaderField field);

// A text given for a counter: digits only. The refusal names the value as the
// window's label does and quotes the text. An empty text passes: the required-field
// check tells of it.
std::optional<Refusal> refusedCounterText(HeaderField field, QStringView text);

// The COO is a six-digit counter that starts again at 000001 after 999999.
inline constexpr int LastCoo = 999999;

// A last COO below the first is refused, with the last COO highlighted, unless the
// counter turned over between them: read as a turnover, the day holds fewer
// documents than the two numbers lie apart. COOs that are not both digits are not
// compared.
std::optional<Refusal> refusedCooRange(const ReductionHeader &header);

// A date of the header (the reduction's, or its issue date) outside the dates a
// reduction can carry, refused with the value highlighted. An invalid date is no
// date given, and passes.
std::optional<Refusal> refusedDates(const ReductionHeader &header);

} // namespace HeaderRules
