#pragma once

#include "core/MemTable.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <QVarLengthArray>

#include <functional>
#include <utility>

class FieldAccess;
class QIODevice;

// Reads the fiscal memory text file of an ECF: its E12 lines (one per Z reduction)
// and E13 lines (the partial totalizers of each reduction) are staged in
// cds_import_E12 and cdsTemp, from which the operator picks one reduction.
//
// The file is the fixed-column layout of the fiscal memory standard: a line's record
// type is its first three characters, numeric fields are zero-filled digits and
// amounts carry two implied decimals. A detail download holds hundreds of MB of
// other records, so the file is read in blocks and only the lines of the four
// types read are decoded and kept, each up to the last column read.
namespace FiscalMemoryReader {

// The window's height once a file has been read: room for the grid of reductions.
// It keeps its width, so the buttons at its right edge (close, delete, export) stay
// in view.
inline constexpr int ChooserWindowHeight = 742;

// The hidden box that keeps the brand of the last E01 line read.
inline constexpr QStringView BrandBox = u"Edit1";

// The columns read end here; the rest of a line is passed over.
inline constexpr qsizetype ReadWidth = 101;

// The file is read this much at a time: a block stays in the processor's cache
// while its lines are cut.
inline constexpr qsizetype DefaultBlockSize = 256 * 1024;

// The fields of cds_import_E12 (one row per reduction) and cdsTemp (one row per
// partial totalizer), in table order. A staged totalizer keeps its code, trimmed:
// two codes can share a category ("F1" and "F2") and still be two totalizers.
QList<FieldDef> e12Fields();
QList<FieldDef> tempFields();

enum class Progress { Continue, Cancel };

struct ReadOptions
{
    qsizetype blockSize = DefaultBlockSize;
    // Told the share of the file read (0 to 1) after each block; Cancel stops the
    // import, which then stages nothing.
    std::function<Progress(double share)> progress = {};
};

// What an import did; the window enlarges itself and shows the grid when the file
// held at least one line, even if none of them was a reduction.
struct ImportSummary
{
    qsizetype lineCount = 0;
    qsizetype reductions = 0; // rows added to cds_import_E12
    qsizetype totalizers = 0; // rows of cdsTemp added or replaced
    qsizetype replacedReductions = 0; // rows of earlier imports that a reduction read again replaced
    bool cancelled = false;

    bool showsChooser() const { return lineCount > 0 && !cancelled; }
};

// The record types the import reads.
enum class Record { E01, E10, E12, E13 };

// Cuts a fiscal memory file into lines as its bytes arrive, in blocks of any size,
// and hands on the lines of the types read, decoded up to ReadWidth characters.
// Other lines are passed over without being decoded or kept.
//
// A UTF-8, UTF-16 LE or UTF-16 BE byte-order mark selects that encoding (tested in
// this order; the mark is not part of the text), any other file is Windows-1252.
// The text ends at its first NUL. Lines are cut at CR LF, lone CR and lone LF; a
// last line without a break is a line, a break at the very end adds no empty line.
class LineReader
{
public:
    // number: the line's place in the file, from 1; text: valid during the call.
    using Sink = std::function<void(qsizetype number, Record type, QStringView text)>;

    explicit LineReader(Sink sink);

    // False once the text has ended at a NUL: the rest of the file need not be read.
    bool feed(QByteArrayView bytes);
    // The end of the file.
    void finish();
    qsizetype lineCount() const { return m_lines; }

private:
    enum class Encoding { Undecided, Windows1252, Utf8, Utf16LE, Utf16BE };
    enum class LineState { Untyped, Read, Skipped };

    void chooseEncoding();
    void consume(QByteArrayView bytes);
    template <typename Unit> void cut(const Unit *begin, const Unit *end);
    template <typename Unit> void take(const Unit *begin, const Unit *end);
    void endLine();
    void endText();
    bool isUtf16() const { return m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE; }

    Sink m_sink;
    Encoding m_encoding = Encoding::Undecided;
    QByteArray m_start; // the first bytes, until they show whether a mark is there
    QStringDecoder m_utf8;
    // UTF-16: the first byte of a unit whose second byte is in the next block.
    int m_halfUnit = -1;
    QList<char16_t> m_units;

    qsizetype m_lines = 0;
    bool m_ended = false;
    bool m_afterCr = false;
    bool m_lineStarted = false;
    LineState m_state = LineState::Untyped;
    Record m_type = Record::E01;
    // The start of the current line: bytes (Windows-1252, UTF-8) or UTF-16 units.
    QVarLengthArray<char, 4 * ReadWidth> m_headBytes;
    QVarLengthArray<char16_t, ReadWidth> m_headUnits;
    QString m_text;
};

// Windows-1252 as Windows decodes it: Latin-1 but for 0x80 to 0x9F, whose five
// undefined bytes stand for the control characters of the same number.
QString fromWindows1252(QByteArrayView bytes);

// Stages a file read from a device open for reading, in blocks. Every line is
// checked before anything is staged: an E13 value that is not 13 digits throws
// ReducaoError naming the line and the text found, and a cancel returns a summary
// marked cancelled; either way the tables and the brand box stay as they were.
//
// A reduction is its serial number and CRZ, a totalizer the serial number, CRZ and
// code; the last line read wins, within the file and over earlier imports:
// - a reduction whose E12 line the file holds replaces that reduction's row and
//   all its totalizer rows staged before;
// - an E13 line whose reduction has no E12 line in the file replaces, in place,
//   the staged totalizer with its code, if any, and is added otherwise.
// Rows added go each before the current row of its table, so they stand in the
// reverse order of their lines ahead of the rows kept, with the first row current.
// Writes the brand of the file's last E01 line into the hidden brand box. An
// attached grid sees one reset per table.
ImportSummary stage(QIODevice &source, MemTable &cds_import_E12, MemTable &cdsTemp, FieldAccess &fields,
    const ReadOptions &options = {});

// Stages the file at path. Throws ReducaoError naming the file and the system's
// reason when it cannot be opened or read.
ImportSummary importFile(const QString &path, MemTable &cds_import_E12, MemTable &cdsTemp, FieldAccess &fields,
    const ReadOptions &options = {});

// The import command. cds_import_E12 is closed and opened again, which makes its
// first row current, before the file is chosen, also when the choice is cancelled.
// chooseFile returns the chosen path, or an empty text when the operator cancels;
// a cancel reads nothing and reports no lines.
ImportSummary importCommand(FieldAccess &fields, MemTable &cds_import_E12, MemTable &cdsTemp,
    const std::function<QString()> &chooseFile, const ReadOptions &options = {});

// "20180726" gives "2018-07-26"; shorter input gives shorter pieces, the empty text "--".
QString FormataData(QStringView v);

// The category label of a totalizer code, trimmed of blanks and control characters
// ("01T1800" gives "Tributado ICMS", "N1" "Não icidencia"); the empty text for an
// unknown code.
QString RetornaTotalizadorCorretoImportado(QStringView v);

// The rate of a taxed code, its four digits with a decimal comma ("01T1800" gives
// "18,00"); "0,00" for every other code.
QString RetornaAliquota(QStringView v);

// The cdsTemp rows of each reduction, so that a choice costs what its reduction
// holds rather than a walk over every staged totalizer. It lives as a child of the
// table and follows it: any change to the table's rows makes it stale, and the
// next look-up builds it again.
class TotalizerIndex : public QObject
{
    Q_OBJECT

public:
    // The index of a table of staged totalizers, made on first use.
    static TotalizerIndex &of(MemTable &cdsTemp);

    // The rows of one reduction's totalizers, in table order.
    QList<int> rows(const QString &serial, const QString &crz);
    // Builds the index now if the table changed since it was last built.
    void refresh();

private:
    explicit TotalizerIndex(MemTable &table);

    MemTable &m_table;
    QHash<std::pair<QString, QString>, QList<int>> m_rows;
    bool m_stale = true;
};

} // namespace FiscalMemoryReader
