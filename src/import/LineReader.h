#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <QVarLengthArray>

#include <functional>

// Reading the lines of a fiscal memory text file. A line's record type is its first
// three characters; a detail download holds hundreds of MB of lines of types that
// are not read, so those are passed over without being decoded or kept.
// Cuts a fiscal memory file into lines as its bytes arrive, in blocks of any size,
// and hands on the lines of the types read, decoded up to ReadWidth characters.
// Other lines are passed over without being decoded or kept.
//
// A UTF-8, UTF-16 LE or UTF-16 BE byte-order mark selects that encoding (tested in
// this order; the mark is not part of the text). In a file without a mark the
// lines read tell the encoding, each by the columns read (its first ReadWidth
// characters): a line with characters outside ASCII, each of them well-formed
// UTF-8, is UTF-8, and a line with bytes that are not is Windows-1252, one byte a
// character. Bytes anywhere else, in lines of other types or past the columns read,
// change nothing. Lines read in both encodings, or a line of UTF-8 characters and
// other bytes, have no one reading: feed() or finish() throws FileContentError
// naming the line that shows it and the one that showed the other encoding, after
// the lines before it were handed on.
// The text ends at its first NUL. Lines are cut at CR LF, lone CR and lone LF; a
// last line without a break is a line, a break at the very end adds no empty line.
// The lines after the one a NUL ends are counted, not read, so that a file cut
// short by a NUL can be told from one that ends there.
class LineReader
{
public:
    // The columns read end here; the rest of a line is passed over.
    static constexpr qsizetype ReadWidth = 101;

    // The record types the import reads.
    enum class Record { E01, E10, E12, E13 };

    // number: the line's place in the file, from 1; text: valid during the call.
    using Sink = std::function<void(qsizetype number, Record type, QStringView text)>;

    // How a block of an 8-bit file is looked over for its first NUL or CR without
    // an LF, before which each line costs one search for its LF: 16 or 32 bytes at
    // a time, or one.
    enum class Scan { Plain, Sse2, Avx2 };
    // The scans this processor runs, the plainest first; the last is the fastest.
    static QList<Scan> scans();

    // A scan the processor does not run is replaced by the fastest it does.
    explicit LineReader(Sink sink, Scan scan = scans().constLast());

    void feed(QByteArrayView bytes);
    // The end of the file.
    void finish();
    // The lines of the text.
    qsizetype lineCount() const { return m_lines; }
    // The line on which a NUL ended the text, 0 when none did; the file's lines after
    // it, which were not read.
    qsizetype textEndLine() const { return m_textEndLine; }
    qsizetype linesAfterTextEnd() const { return m_linesAfter; }

    // Windows-1252 as Windows decodes it: Latin-1 but for 0x80 to 0x9F, whose five
    // undefined bytes stand for the control characters of the same number.
    static QString fromWindows1252(QByteArrayView bytes);

private:
    // Undecided until the first bytes show whether a mark is there.
    enum class Encoding { Undecided, Unmarked, Utf8, Utf16LE, Utf16BE };
    enum class LineState { Untyped, Read, Skipped };
    // What the columns read of a line of a file without a mark are in.
    enum class Bytes { Ascii, Utf8, Windows1252, Mixed };

    void chooseEncoding();
    void consume(QByteArrayView bytes);
    // clean: where the first NUL or CR without its LF may be, at or after begin.
    template <typename Unit> void cut(const Unit *begin, const Unit *end, const Unit *clean);
    template <typename Unit> void take(const Unit *begin, const Unit *end);
    template <typename Unit> void countAfterEnd(const Unit *begin, const Unit *end);
    void endLine();
    void deliver(QByteArrayView bytes);
    void endText();
    void readUnmarked(QByteArrayView bytes);
    static Bytes columnsRead(QByteArrayView bytes);
    // in: Ascii, Utf8 or Windows1252.
    void send(QByteArrayView bytes, Bytes in);
    bool isUtf16() const { return m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE; }

    Sink m_sink;
    const char *(*m_scan)(const char *from, const char *end);
    Encoding m_encoding = Encoding::Undecided;
    QByteArray m_start; // the first bytes, until they show whether a mark is there
    QStringDecoder m_utf8;
    // UTF-16: the first byte of a unit whose second byte is in the next block.
    int m_halfUnit = -1;
    QList<char16_t> m_units;

    qsizetype m_lines = 0;
    bool m_ended = false;
    // After the text's end: the line of the NUL, whether its break has come, whether
    // a line after it has begun, and the lines after it.
    qsizetype m_textEndLine = 0;
    bool m_pastEndLine = false;
    bool m_afterLineOpen = false;
    qsizetype m_linesAfter = 0;
    bool m_afterCr = false;
    bool m_lineStarted = false;
    LineState m_state = LineState::Untyped;
    Record m_type = Record::E01;
    // The start of the current line: bytes (Windows-1252, UTF-8) or UTF-16 units.
    // An 8-bit line keeps the bytes of ReadWidth characters of UTF-8, which hold as
    // many of Windows-1252 or more.
    static constexpr qsizetype HeadBytes = 4 * ReadWidth;
    QVarLengthArray<char, HeadBytes> m_headBytes;
    QVarLengthArray<char16_t, ReadWidth> m_headUnits;
    QString m_text;

    // A file without a mark: the encoding its lines read so far are in (Ascii while
    // none has shown one), and the first line that showed it.
    Bytes m_shown = Bytes::Ascii;
    qsizetype m_shownBy = 0;
};
