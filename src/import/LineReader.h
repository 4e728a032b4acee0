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
// this order; the mark is not part of the text). A file without a mark is UTF-8 when
// its text holds characters outside ASCII and every one of them is well-formed
// UTF-8, and Windows-1252 otherwise.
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

    explicit LineReader(Sink sink);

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
    enum class Encoding { Undecided, Unmarked, Windows1252, Utf8, Utf16LE, Utf16BE };
    enum class LineState { Untyped, Read, Skipped };

    void chooseEncoding();
    void consume(QByteArrayView bytes);
    // clean: where the first NUL or CR without its LF may be, at or after begin.
    template <typename Unit> void cut(const Unit *begin, const Unit *end, const Unit *clean);
    template <typename Unit> void take(const Unit *begin, const Unit *end);
    template <typename Unit> void countAfterEnd(const Unit *begin, const Unit *end);
    void endLine();
    void endText();
    void readUnmarked(QByteArrayView bytes);
    void send(qsizetype number, Record type, QByteArrayView bytes, Encoding encoding);
    void sendDeferred(Encoding encoding);
    void checkUtf8(const uchar *from, const uchar *end);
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
    QVarLengthArray<char, 4 * ReadWidth> m_headBytes;
    QVarLengthArray<char16_t, ReadWidth> m_headUnits;
    QString m_text;

    // A file without a mark: what its bytes have shown of UTF-8 so far, and the
    // lines kept until its encoding is known.
    bool m_nonAscii = false;
    bool m_textEndSeen = false; // the NUL after which nothing counts
    bool m_utf8Valid = true;
    int m_utf8Need = 0; // continuation bytes still due
    uchar m_utf8Low = 0x80; // the range of the next continuation byte
    uchar m_utf8High = 0xBF;
    struct DeferredLine
    {
        qsizetype number;
        Record type;
        QByteArray bytes;
    };
    QList<DeferredLine> m_deferred;
};
