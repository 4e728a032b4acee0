#include "import/LineReader.h"

#include "core/Errors.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <type_traits>

using namespace Qt::StringLiterals;

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define LINEREADER_SSE2 1
#if defined(__GNUC__) || defined(__clang__)
#define LINEREADER_AVX2 1
#endif
#endif

namespace {

using Record = LineReader::Record;

// 0x80 to 0x9F; the five bytes the code page leaves undefined stand for the
// control characters of the same number.
constexpr std::array<char16_t, 32> Windows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

char16_t windows1252(uchar byte)
{
    return byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : char16_t(byte);
}

std::optional<Record> recordType(char16_t a, char16_t b, char16_t c)
{
    if (a != u'E')
        return std::nullopt;
    if (b == u'0' && c == u'1')
        return Record::E01;
    if (b != u'1')
        return std::nullopt;
    switch (c) {
    case u'0':
        return Record::E10;
    case u'2':
        return Record::E12;
    case u'3':
        return Record::E13;
    default:
        return std::nullopt;
    }
}

// The first NUL or CR that is not followed by an LF in a block of an 8-bit file,
// the end when there is none: before it every line ends in LF or CR LF. It is the
// one pass over every byte besides the search for each line's LF, so it is made
// with the processor's vectors where they are there. Each byte is looked at with
// the one after it, which must be in the block: the last byte is always looked at
// one at a time.
const char *scanPlain(const char *from, const char *const end)
{
    for (; from != end; ++from) {
        if (*from == '\0' || (*from == '\r' && (from + 1 == end || from[1] != '\n')))
            return from;
    }
    return end;
}

#ifdef LINEREADER_SSE2
const char *scanSse2(const char *from, const char *const end)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - from > 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 1));
        const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(bytes, cr));
        const unsigned stops = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, zero), loneCr)));
        if (stops != 0)
            return from + std::countr_zero(stops);
        from += 16;
    }
    return scanPlain(from, end);
}
#endif

#ifdef LINEREADER_AVX2
__attribute__((target("avx2"))) const char *scanAvx2(const char *from, const char *const end)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    // Two vectors a turn, one test for both; the turn with a stop is looked at again
    // a vector at a time.
    while (end - from > 64) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 32));
        const __m256i firstNext = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 1));
        const __m256i secondNext = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 33));
        const __m256i crs = _mm256_or_si256(
            _mm256_andnot_si256(_mm256_cmpeq_epi8(firstNext, lf), _mm256_cmpeq_epi8(first, cr)),
            _mm256_andnot_si256(_mm256_cmpeq_epi8(secondNext, lf), _mm256_cmpeq_epi8(second, cr)));
        const __m256i nuls = _mm256_cmpeq_epi8(_mm256_min_epu8(first, second), zero);
        const __m256i stops = _mm256_or_si256(crs, nuls);
        if (!_mm256_testz_si256(stops, stops))
            break;
        from += 64;
    }
    while (end - from > 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 1));
        const __m256i loneCr = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(bytes, cr));
        const unsigned stops = unsigned(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, zero), loneCr)));
        if (stops != 0)
            return from + std::countr_zero(stops);
        from += 32;
    }
    return scanPlain(from, end);
}
#endif

using ScanFunction = const char *(*)(const char *, const char *);

ScanFunction scanFunction(LineReader::Scan scan)
{
#ifdef LINEREADER_AVX2
    if (scan == LineReader::Scan::Avx2)
        return scanAvx2;
#endif
#ifdef LINEREADER_SSE2
    if (scan == LineReader::Scan::Sse2)
        return scanSse2;
#endif
    return scanPlain;
}

// The next CR, LF or NUL at or after a place in a block: the end of a line, or of
// the text. Nearly every byte of a detail download is passed over here: the places
// of the next CR, LF and NUL in the block are remembered until the cut passes
// them, so each is searched once, at the speed of memchr.
template <typename Unit> class Breaks;

template <> class Breaks<char>
{
public:
    Breaks(const char *begin, const char *end)
        : m_end(end)
    {
        for (std::size_t i = 0; i < Stops.size(); ++i)
            m_found[i] = find(begin, Stops[i]);
    }

    const char *next(const char *from)
    {
        for (std::size_t i = 0; i < Stops.size(); ++i) {
            if (m_found[i] < from)
                m_found[i] = find(from, Stops[i]);
        }
        return *std::min_element(m_found.begin(), m_found.end());
    }

private:
    const char *find(const char *from, char c) const
    {
        const void *found = std::memchr(from, c, std::size_t(m_end - from));
        return found ? static_cast<const char *>(found) : m_end;
    }

    static constexpr std::array<char, 3> Stops{'\r', '\n', '\0'};
    const char *m_end;
    std::array<const char *, 3> m_found;
};

template <> class Breaks<char16_t>
{
public:
    Breaks(const char16_t *, const char16_t *end)
        : m_end(end)
    { }

    const char16_t *next(const char16_t *from) const
    {
        return std::find_if(from, m_end, [](char16_t unit) { return unit == u'\r' || unit == u'\n' || unit == u'\0'; });
    }

private:
    const char16_t *m_end;
};

template <typename Unit> const Unit *findLf(const Unit *from, const Unit *end)
{
    if constexpr (std::is_same_v<Unit, char>)
        return static_cast<const char *>(std::memchr(from, '\n', std::size_t(end - from)));
    else {
        const Unit *const found = std::find(from, end, Unit('\n'));
        return found != end ? found : nullptr;
    }
}

// Where the start of the current line is kept: bytes of an 8-bit file, units of a
// UTF-16 one.
template <typename Unit, typename Bytes, typename Units> auto &keptStart(Bytes &bytes, Units &units)
{
    if constexpr (std::is_same_v<Unit, char>)
        return bytes;
    else
        return units;
}

// The bytes of the UTF-8 sequence a byte leads, 0 for a byte that leads none.
int utf8SequenceLength(uchar lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether the bytes from at on complete a well-formed sequence of length bytes led
// by lead. After some leads the next byte's range is narrower: no overlong form, no
// surrogate, nothing above U+10FFFF.
bool completesUtf8(uchar lead, int length, const uchar *at, const uchar *end)
{
    if (end - at < length - 1)
        return false;
    const uchar low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const uchar high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    return at[0] >= low && at[0] <= high
        && std::all_of(at + 1, at + length - 1, [](uchar c) { return c >= 0x80 && c <= 0xBF; });
}

// Whether the bytes are all below 0x80.
bool isAscii(const uchar *at, const uchar *const end)
{
#ifdef LINEREADER_SSE2
    __m128i any = _mm_setzero_si128();
    for (; end - at >= 16; at += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)));
    if (_mm_movemask_epi8(any) != 0)
        return false;
#endif
    quint64 word = 0;
    for (; end - at >= qsizetype(sizeof word); at += sizeof word)
        word |= qFromUnaligned<quint64>(at);
    for (; at != end; ++at)
        word |= *at;
    return (word & 0x8080'8080'8080'8080) == 0;
}

// ASCII bytes as the UTF-16 units of the same characters.
void widenAscii(const char *at, const char *const end, char16_t *out)
{
#ifdef LINEREADER_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; end - at >= 16; at += 16, out += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; at != end; ++at)
        *out++ = char16_t(uchar(*at));
}

QString mixedLineMessage(qsizetype line)
{
    return u"Linha %1 do arquivo: caracteres em UTF-8 e bytes que não são UTF-8 na mesma linha. O arquivo "
           u"mistura codificações e não pode ser lido."_s.arg(line);
}

QString mixedFileMessage(qsizetype line, qsizetype shownBy, bool shownUtf8)
{
    return (shownUtf8 ? u"Linha %1 do arquivo: bytes que não são UTF-8, num arquivo cuja linha %2 está em UTF-8. O "
                        u"arquivo mistura codificações e não pode ser lido."_s
                      : u"Linha %1 do arquivo: caracteres em UTF-8, num arquivo cuja linha %2 tem bytes que não "
                        u"são UTF-8. O arquivo mistura codificações e não pode ser lido."_s)
        .arg(line)
        .arg(shownBy);
}

QString notMarkedUtf8Message(qsizetype line)
{
    return u"Linha %1 do arquivo: bytes que não são UTF-8, num arquivo marcado como UTF-8. O arquivo mistura "
           u"codificações e não pode ser lido."_s.arg(line);
}

} // namespace

QString LineReader::fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char byte : bytes)
        *out++ = windows1252(uchar(byte));
    return text;
}

QList<LineReader::Scan> LineReader::scans()
{
    QList<Scan> scans{Scan::Plain};
#ifdef LINEREADER_SSE2
    scans << Scan::Sse2;
#endif
#ifdef LINEREADER_AVX2
    // Asked before any constructor has run too, as a list of scans built at start may.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }();
    if (avx2)
        scans << Scan::Avx2;
#endif
    return scans;
}

LineReader::LineReader(Sink sink, Scan scan)
    : m_sink(std::move(sink))
{
    const QList<Scan> runnable = scans();
    m_scan = scanFunction(runnable.contains(scan) ? scan : runnable.constLast());
}

void LineReader::feed(QByteArrayView bytes)
{
    if (m_encoding == Encoding::Undecided) {
        const qsizetype taken = std::min(3 - m_start.size(), bytes.size());
        m_start.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (m_start.size() < 3)
            return;
        chooseEncoding();
    }
    consume(bytes);
}

void LineReader::finish()
{
    if (m_encoding == Encoding::Undecided)
        chooseEncoding();
    if (m_ended) {
        if (m_afterLineOpen || (m_pastEndLine && m_halfUnit >= 0))
            ++m_linesAfter;
        m_afterLineOpen = false;
        m_halfUnit = -1;
        return;
    }
    if (m_halfUnit >= 0) {
        // A unit cut off at the end of the file still gives a character.
        m_halfUnit = -1;
        const char16_t replacement = 0xFFFD;
        cut(&replacement, &replacement + 1, &replacement);
    }
    endText();
}

void LineReader::chooseEncoding()
{
    struct Mark
    {
        QByteArrayView bytes;
        Encoding encoding;
    };
    static constexpr std::array<Mark, 3> Marks{{
        {"\xEF\xBB\xBF", Encoding::Utf8},
        {"\xFF\xFE", Encoding::Utf16LE},
        {"\xFE\xFF", Encoding::Utf16BE},
    }};
    const auto mark = std::find_if(
        Marks.begin(), Marks.end(), [this](const Mark &m) { return QByteArrayView(m_start).startsWith(m.bytes); });
    m_encoding = mark != Marks.end() ? mark->encoding : Encoding::Unmarked;
    if (m_encoding == Encoding::Utf8 || m_encoding == Encoding::Unmarked) {
        // Stateless: a sequence cut off where the kept part of a line ends still
        // gives a character. ConvertInitialBom: a later mark is text.
        m_utf8 = QStringDecoder(
            QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    }
    const QByteArray rest = m_start.sliced(mark != Marks.end() ? mark->bytes.size() : 0);
    m_start.clear();
    consume(rest);
}

void LineReader::consume(QByteArrayView bytes)
{
    if (!isUtf16()) {
        const char *const end = bytes.data() + bytes.size();
        cut(bytes.data(), end, m_ended ? bytes.data() : m_scan(bytes.data(), end));
        return;
    }

    const bool littleEndian = m_encoding == Encoding::Utf16LE;
    const auto unit = [littleEndian](uchar first, uchar second) {
        return char16_t(littleEndian ? first | second << 8 : first << 8 | second);
    };
    qsizetype i = 0;
    m_units.resize((bytes.size() + (m_halfUnit >= 0 ? 1 : 0)) / 2);
    char16_t *out = m_units.data();
    if (m_halfUnit >= 0 && !bytes.isEmpty()) {
        *out++ = unit(uchar(m_halfUnit), uchar(bytes[0]));
        m_halfUnit = -1;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2)
        *out++ = unit(uchar(bytes[i]), uchar(bytes[i + 1]));
    if (i < bytes.size())
        m_halfUnit = uchar(bytes[i]);

    cut(m_units.constData(), m_units.constData() + m_units.size(), m_units.constData());
}

template <typename Unit> void LineReader::cut(const Unit *from, const Unit *const end, const Unit *const clean)
{
    if (m_ended) {
        countAfterEnd(from, end);
        return;
    }
    // Up to clean, every line ends in LF or CR LF: one search for each line's LF.
    while (from < clean) {
        if (m_afterCr) {
            m_afterCr = false;
            if (*from == Unit('\n')) {
                ++from;
                continue;
            }
        }
        const Unit *const lf = findLf(from, clean);
        if (!lf)
            break;
        const Unit *const lineEnd = lf > from && lf[-1] == Unit('\r') ? lf - 1 : lf;
        if (m_lineStarted) {
            take(from, lineEnd);
            endLine();
        } else if (const auto type = lineEnd - from >= 3
                ? recordType(char16_t(from[0]), char16_t(from[1]), char16_t(from[2]))
                : std::nullopt) {
            // A whole line of a type read: handed on from the block itself.
            if constexpr (std::is_same_v<Unit, char>) {
                ++m_lines;
                m_type = *type;
                deliver(QByteArrayView(from, std::min<qsizetype>(lineEnd - from, HeadBytes)));
            } else {
                take(from, lineEnd);
                endLine();
            }
        } else {
            ++m_lines;
        }
        from = lf + 1;
    }
    if (from == end)
        return;
    Breaks<Unit> breaks(from, end);
    while (from != end) {
        if (m_afterCr) {
            m_afterCr = false;
            if (*from == Unit('\n')) {
                ++from;
                continue;
            }
        }
        const Unit *lineEnd = breaks.next(from);
        if (!m_lineStarted && lineEnd != end && *lineEnd != Unit('\0') && lineEnd - from >= 3
            && !recordType(char16_t(from[0]), char16_t(from[1]), char16_t(from[2]))) {
            // The common case, a whole line of another type within the block.
            ++m_lines;
            m_afterCr = *lineEnd == Unit('\r');
            from = lineEnd + 1;
            continue;
        }
        take(from, lineEnd);
        if (lineEnd == end)
            return;
        if (*lineEnd == Unit('\0')) {
            m_textEndLine = m_lines + 1;
            endText();
            countAfterEnd(lineEnd + 1, end);
            return;
        }
        m_afterCr = *lineEnd == Unit('\r');
        endLine();
        from = lineEnd + 1;
    }
}

// The lines after the text's end, cut as the text's are: the first break ends the
// line of the NUL, each later one a line, and a last line without a break is one.
template <typename Unit> void LineReader::countAfterEnd(const Unit *from, const Unit *const end)
{
    for (; from != end; ++from) {
        const Unit c = *from;
        if (m_afterCr) {
            m_afterCr = false;
            if (c == Unit('\n'))
                continue;
        }
        if (c == Unit('\r') || c == Unit('\n')) {
            m_afterCr = c == Unit('\r');
            if (m_pastEndLine)
                ++m_linesAfter;
            m_pastEndLine = true;
            m_afterLineOpen = false;
        } else if (m_pastEndLine) {
            m_afterLineOpen = true;
        }
    }
}

template <typename Unit> void LineReader::take(const Unit *from, const Unit *const end)
{
    if (from == end)
        return;
    m_lineStarted = true;
    if (m_state == LineState::Skipped)
        return;

    auto &head = keptStart<Unit>(m_headBytes, m_headUnits);
    if (m_state == LineState::Untyped) {
        const qsizetype taken = std::min<qsizetype>(3 - head.size(), end - from);
        head.append(from, taken);
        from += taken;
        if (head.size() < 3)
            return;
        // The type is in the first three units: UTF-16 units, or bytes, since in
        // UTF-8 as in Windows-1252 the letters and digits of a tag are single bytes.
        const auto type = recordType(char16_t(head[0]), char16_t(head[1]), char16_t(head[2]));
        if (!type) {
            m_state = LineState::Skipped;
            return;
        }
        m_type = *type;
        m_state = LineState::Read;
    }
    const qsizetype room = (std::is_same_v<Unit, char> ? HeadBytes : ReadWidth) - head.size();
    head.append(from, std::min<qsizetype>(room, end - from));
}

void LineReader::endLine()
{
    ++m_lines;
    if (m_state == LineState::Read) {
        if (isUtf16()) {
            m_text.setUnicode(reinterpret_cast<const QChar *>(m_headUnits.constData()), m_headUnits.size());
            m_sink(m_lines, m_type, m_text);
        } else {
            deliver(QByteArrayView(m_headBytes.constData(), m_headBytes.size()));
        }
    }
    m_state = LineState::Untyped;
    m_lineStarted = false;
    m_headBytes.clear();
    m_headUnits.clear();
}

// The start of a line of an 8-bit file, of the type m_type, counted already.
void LineReader::deliver(QByteArrayView bytes)
{
    if (m_encoding == Encoding::Unmarked) {
        readUnmarked(bytes);
        return;
    }
    // The file's mark says UTF-8: bytes of another encoding in the columns read
    // would come out as replacement characters, a text the file does not hold.
    const Bytes shown = columnsRead(bytes);
    if (shown == Bytes::Mixed || shown == Bytes::Windows1252)
        throw FileContentError(notMarkedUtf8Message(m_lines));
    send(bytes, Bytes::Utf8);
}

// A line of a file without a mark, read in the encoding its own columns read are
// in; every line read must agree with the first that showed one.
void LineReader::readUnmarked(QByteArrayView bytes)
{
    const Bytes shown = columnsRead(bytes);
    if (shown == Bytes::Mixed)
        throw FileContentError(mixedLineMessage(m_lines));
    if (shown != Bytes::Ascii) {
        if (m_shown == Bytes::Ascii) {
            m_shown = shown;
            m_shownBy = m_lines;
        } else if (shown != m_shown) {
            throw FileContentError(mixedFileMessage(m_lines, m_shownBy, m_shown == Bytes::Utf8));
        }
    }
    send(bytes, shown);
}

// The first ReadWidth characters as UTF-8 reads them, each byte that is not part of
// a well-formed sequence (overlong forms, surrogates and what lies above U+10FFFF
// are not) counted as one: as many as Windows-1252 reads, or more.
LineReader::Bytes LineReader::columnsRead(QByteArrayView bytes)
{
    const auto *const begin = reinterpret_cast<const uchar *>(bytes.data());
    const auto *const end = begin + bytes.size();
    // Nearly every line read is ASCII alone: looked at many bytes at a time.
    const uchar *const read = begin + std::min(bytes.size(), ReadWidth);
    if (isAscii(begin, read))
        return Bytes::Ascii;

    bool utf8 = false;
    bool other = false;
    const uchar *at = begin;
    for (qsizetype characters = 0; at != end && characters < ReadWidth; ++characters) {
        const uchar lead = *at++;
        if (lead < 0x80)
            continue;
        const int length = utf8SequenceLength(lead);
        if (length > 0 && completesUtf8(lead, length, at, end)) {
            utf8 = true;
            at += length - 1;
        } else {
            // What follows a lead that breaks off is looked at again, on its own.
            other = true;
        }
    }
    if (other)
        return utf8 ? Bytes::Mixed : Bytes::Windows1252;
    return utf8 ? Bytes::Utf8 : Bytes::Ascii;
}

void LineReader::send(QByteArrayView bytes, Bytes in)
{
    if (in == Bytes::Utf8) {
        m_text = m_utf8.decode(bytes);
        m_text.truncate(ReadWidth);
    } else if (in == Bytes::Ascii) {
        // Reads the same in every encoding: widened many bytes at a time into the
        // text's storage, which the sink does not keep, so each line reuses it.
        bytes = bytes.first(std::min(bytes.size(), ReadWidth));
        m_text.resize(bytes.size());
        widenAscii(bytes.cbegin(), bytes.cend(), reinterpret_cast<char16_t *>(m_text.data()));
    } else {
        bytes = bytes.first(std::min(bytes.size(), ReadWidth));
        m_text.resize(bytes.size());
        std::transform(bytes.cbegin(), bytes.cend(), reinterpret_cast<char16_t *>(m_text.data()),
            [](char byte) { return windows1252(uchar(byte)); });
    }
    m_sink(m_lines, m_type, m_text);
}

void LineReader::endText()
{
    if (m_lineStarted)
        endLine();
    m_ended = true;
}
