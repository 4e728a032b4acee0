#pragma once

#include "core/Money.h"
#include "import/LineReader.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>

// The columns of the records read, 1-based start and length as the fiscal memory
// standard numbers them. Numeric fields are zero-filled digits; amounts carry two
// implied decimals.
namespace RecordLayout {

struct Column
{
    qsizetype start;
    qsizetype length;
};

namespace E01 {
inline constexpr Column Brand{32, 20};
}
namespace E10 {
inline constexpr Column Serial{4, 20};
inline constexpr Column FirstCoo{59, 6};
inline constexpr Column LastCoo{65, 6};
} // namespace E10
namespace E12 {
inline constexpr Column Serial{4, 20};
inline constexpr Column AdditionalMemory{24, 1}; // its letter, or a blank
inline constexpr Column Model{25, 20};
inline constexpr Column User{45, 2};
inline constexpr Column Crz{47, 6};
inline constexpr Column Coo{53, 6}; // of the Z reduction itself, the day's last document
inline constexpr Column Cro{59, 6};
inline constexpr Column Date{65, 8};
inline constexpr Column IssueDate{73, 8};
inline constexpr Column IssueTime{81, 6};
inline constexpr Column GrossSales{87, 14};
inline constexpr Column IssqnDiscount{101, 1}; // "S" or "N": whether discounts apply to ISSQN items
} // namespace E12
namespace E13 {
inline constexpr Column Serial{4, 20};
inline constexpr Column Crz{47, 6};
inline constexpr Column Code{53, 7};
inline constexpr Column Value{60, 13};
} // namespace E13

static_assert(E12::IssqnDiscount.start + E12::IssqnDiscount.length - 1 <= LineReader::ReadWidth);

// A field of a line; a line shorter than the field gives the characters that
// exist, possibly none. Taken for every field of every line read, so written out
// for the compiler to inline.
inline QStringView field(QStringView line, Column column)
{
    const qsizetype from = column.start - 1;
    if (from >= line.size())
        return {};
    return QStringView(line.data() + from, std::min(column.length, line.size() - from));
}

// An amount field: exactly the column's digits, with two implied decimals; nothing
// for any other text.
std::optional<Money> impliedCents(QStringView digits, Column column);

// A character field without the blanks that pad it: the file fills a text shorter
// than its column with blanks on the right.
QStringView unpadded(QStringView text);
QString unpadded(QString text);

// A numeric field as the standard writes it, right-aligned and zero-filled; digits
// padded with blanks instead ("   123") are the same number. Nothing for any other
// text, and for a field the line cuts short.
std::optional<qint64> number(QStringView field, Column column);

// Eight digits, year, month and day, of a day of the calendar; an invalid date for
// any other text.
QDate date(QStringView yyyymmdd);

// "20180726" gives "2018-07-26"; shorter input gives shorter pieces, the empty text "--".
QString FormataData(QStringView v);

} // namespace RecordLayout
