#pragma once

#include "core/MemTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

class FieldAccess;

// Reads the fiscal memory text file of an ECF: its E12 lines (one per Z reduction)
// and E13 lines (the partial totalizers of each reduction) are staged in
// cds_import_E12 and cdsTemp, from which the operator picks one reduction.
//
// The file is the fixed-column layout of the fiscal memory standard: a line's record
// type is its first three characters, numeric fields are zero-filled digits and
// amounts carry two implied decimals.
namespace FiscalMemoryReader {

// The window's size once a file has been read: room for the grid of reductions.
inline constexpr int ChooserWindowWidth = 880;
inline constexpr int ChooserWindowHeight = 742;

// The hidden box that keeps the brand of the last E01 line read.
inline constexpr QStringView BrandBox = u"Edit1";

// The fields of cds_import_E12 (one row per reduction) and cdsTemp (one row per
// partial totalizer), in table order.
QList<FieldDef> e12Fields();
QList<FieldDef> tempFields();

// What an import did; the window enlarges itself and shows the grid when the file
// held at least one line, even if none of them was a reduction.
struct ImportSummary
{
    qsizetype lineCount = 0;
    qsizetype reductions = 0; // rows added to cds_import_E12
    qsizetype totalizers = 0; // rows added to cdsTemp
    qsizetype replacedReductions = 0; // rows of earlier imports that a reduction read again replaced

    bool showsChooser() const { return lineCount > 0; }
};

// The whole file's bytes. Throws ReducaoError naming the file and the system's reason.
QByteArray readFile(const QString &path);

// The file's text: a UTF-8, UTF-16 LE or UTF-16 BE byte-order mark selects that
// encoding (tested in this order; the mark is not part of the text), any other file
// is Windows-1252. The text ends at its first NUL.
QString decode(const QByteArray &bytes);

// The lines of a text, cut at CR LF, lone CR and lone LF. A last line without a
// break is a line; a break at the very end adds no empty line.
QList<QStringView> splitLines(QStringView text);

// Stages a file. Its lines are checked first, so a file with an error stages
// nothing: an E13 value that is not 13 digits throws ReducaoError naming the line
// and the text found. Then removes every row that earlier imports staged for a reduction (serial
// number and CRZ) this file holds, and adds the file's rows, each before the current
// row of its table, so they stand in the reverse order of their lines ahead of the
// rows kept, with the first row current. Writes the brand of the file's last E01
// line into the hidden brand box. An attached grid sees one reset per table.
ImportSummary stage(const QByteArray &bytes, MemTable &cds_import_E12, MemTable &cdsTemp, FieldAccess &fields);

// The import command. cds_import_E12 is closed and opened again, which makes its
// first row current, before the file is chosen, also when the choice is cancelled.
// chooseFile returns the chosen path, or an empty text when the operator cancels;
// a cancel reads nothing and reports no lines.
ImportSummary importCommand(
    FieldAccess &fields, MemTable &cds_import_E12, MemTable &cdsTemp, const std::function<QString()> &chooseFile);

// "20180726" gives "2018-07-26"; shorter input gives shorter pieces, the empty text "--".
QString FormataData(QStringView v);

// The category label of a totalizer code, trimmed of blanks and control characters
// ("01T1800" gives "Tributado ICMS", "N1" "Não icidencia"); the empty text for an
// unknown code.
QString RetornaTotalizadorCorretoImportado(QStringView v);

// The rate of a taxed code, its four digits with a decimal comma ("01T1800" gives
// "18,00"); "0,00" for every other code.
QString RetornaAliquota(QStringView v);

} // namespace FiscalMemoryReader
