#include "import/LineReader.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <type_traits>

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

// What a block of an 8-bit file holds for its cut: the first NUL or CR that is not
// followed by an LF in the block (the end when there is none), before which every
// line ends in LF or CR LF; and whether any byte before it is outside ASCII (always,
// when it stops early). Vectorised where the processor allows: it is the one pass
// over every byte besides the search for each line's LF.
struct BlockScan
{
    const char *stop;
    bool nonAscii;
};

BlockScan scanTail(const char *from, const char *const end, bool nonAscii)
{
    for (; from != end; ++from) {
        const uchar c = uchar(*from);
        if (c == 0 || (c == '\r' && (from + 1 == end || from[1] != '\n')))
            return {from, true};
        nonAscii = nonAscii || c >= 0x80;
    }
    return {end, nonAscii};
}

#ifdef LINEREADER_SSE2
BlockScan scanSse2(const char *from, const char *const end)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i high = zero;
    // Each byte is looked at with the one after it, which must be in the block.
    while (end - from > 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 1));
        const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(bytes, cr));
        const unsigned stops = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, zero), loneCr)));
        if (stops != 0)
            return {from + std::countr_zero(stops), true};
        high = _mm_or_si128(high, bytes);
        from += 16;
    }
    return scanTail(from, end, _mm_movemask_epi8(high) != 0);
}
#endif

#ifdef LINEREADER_AVX2
__attribute__((target("avx2"))) BlockScan scanAvx2(const char *from, const char *const end)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    __m256i high = zero;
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
        if (!_mm256_testz_si256(_mm256_or_si256(crs, nuls), _mm256_or_si256(crs, nuls)))
            break;
        high = _mm256_or_si256(high, _mm256_or_si256(first, second));
        from += 64;
    }
    while (end - from > 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 1));
        const __m256i loneCr = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(bytes, cr));
        const unsigned stops = unsigned(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, zero), loneCr)));
        if (stops != 0)
            return {from + std::countr_zero(stops), true};
        high = _mm256_or_si256(high, bytes);
        from += 32;
    }
    return scanTail(from, end, _mm256_movemask_epi8(high) != 0);
}
#endif

BlockScan scanBlock(const char *from, const char *end)
{
#ifdef LINEREADER_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return scanAvx2(from, end);
#endif
#ifdef LINEREADER_SSE2
    return scanSse2(from, end);
#else
    return scanTail(from, end, false);
#endif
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

} // namespace

QString LineReader::fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char byte : bytes)
        *out++ = windows1252(uchar(byte));
    return text;
}

LineReader::LineReader(Sink sink)
    : m_sink(std::move(sink))
{ }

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
        const BlockScan scan = m_ended ? BlockScan{bytes.data(), true} : scanBlock(bytes.data(), end);
        // A block of ASCII alone, not in the middle of a character, shows nothing of UTF-8.
        if (m_encoding == Encoding::Unmarked && (scan.nonAscii || m_utf8Need > 0)) {
            checkUtf8(reinterpret_cast<const uchar *>(bytes.data()), reinterpret_cast<const uchar *>(end));
            if (!m_utf8Valid)
                sendDeferred(Encoding::Windows1252);
        }
        cut(bytes.data(), end, scan.stop);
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
        if (!m_lineStarted && lineEnd - from >= 3
            && !recordType(char16_t(from[0]), char16_t(from[1]), char16_t(from[2]))) {
            ++m_lines;
        } else {
            take(from, lineEnd);
            endLine();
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
    const bool mayBeUtf8 = m_encoding == Encoding::Utf8 || m_encoding == Encoding::Unmarked;
    const qsizetype room = (mayBeUtf8 ? 4 * ReadWidth : ReadWidth) - head.size();
    head.append(from, std::min<qsizetype>(room, end - from));
}

void LineReader::endLine()
{
    ++m_lines;
    if (m_state == LineState::Read) {
        const QByteArrayView bytes(m_headBytes.constData(), m_headBytes.size());
        switch (m_encoding) {
        case Encoding::Unmarked:
            readUnmarked(bytes);
            break;
        case Encoding::Windows1252:
        case Encoding::Utf8:
            send(m_lines, m_type, bytes, m_encoding);
            break;
        default:
            m_text.setUnicode(reinterpret_cast<const QChar *>(m_headUnits.constData()), m_headUnits.size());
            m_sink(m_lines, m_type, m_text);
            break;
        }
    }
    m_state = LineState::Untyped;
    m_lineStarted = false;
    m_headBytes.clear();
    m_headUnits.clear();
}

// A line of a file without a mark. Until its bytes have shown the encoding, a line
// of ASCII alone reads the same in both; from the first other line on, every line is
// kept, in its order, until the encoding is known.
void LineReader::readUnmarked(QByteArrayView bytes)
{
    if (!m_utf8Valid) {
        send(m_lines, m_type, bytes, Encoding::Windows1252);
        return;
    }
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) < 0x80; });
    if (ascii && m_deferred.isEmpty()) {
        send(m_lines, m_type, bytes, Encoding::Windows1252);
        return;
    }
    m_deferred.append({m_lines, m_type, bytes.toByteArray()});
}

void LineReader::sendDeferred(Encoding encoding)
{
    for (const DeferredLine &line : std::as_const(m_deferred))
        send(line.number, line.type, line.bytes, encoding);
    m_deferred.clear();
}

void LineReader::send(qsizetype number, Record type, QByteArrayView bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8) {
        m_text = m_utf8.decode(bytes);
        m_text.truncate(ReadWidth);
    } else {
        bytes = bytes.first(std::min(bytes.size(), ReadWidth));
        m_text.resize(bytes.size());
        std::transform(bytes.cbegin(), bytes.cend(), reinterpret_cast<char16_t *>(m_text.data()),
            [](char byte) { return windows1252(uchar(byte)); });
    }
    m_sink(number, type, m_text);
}

// Follows the bytes of a file without a mark as UTF-8 would read them, up to the
// NUL that ends the text: whether they hold any character outside ASCII, and
// whether every sequence is well formed (no overlong form, no surrogate, nothing
// above U+10FFFF).
void LineReader::checkUtf8(const uchar *from, const uchar *const end)
{
    while (from != end && m_utf8Valid && !m_textEndSeen) {
        if (m_utf8Need > 0) {
            const uchar c = *from++;
            if (c < m_utf8Low || c > m_utf8High) {
                m_utf8Valid = false;
                return;
            }
            --m_utf8Need;
            m_utf8Low = 0x80;
            m_utf8High = 0xBF;
            continue;
        }
        // Runs of ASCII without a NUL, nearly the whole of a file, are passed over 64
        // bytes at a time: a word with a byte of the high bit set or a zero byte
        // stops the run.
        constexpr quint64 Ones = 0x0101010101010101;
        constexpr quint64 HighBits = 0x8080808080808080;
        const auto stops = [](quint64 word) { return (word | ((word - Ones) & ~word)) & HighBits; };
        constexpr qsizetype Word = sizeof(quint64);
        while (end - from >= 8 * Word) {
            quint64 any = 0;
            for (qsizetype k = 0; k < 8; ++k)
                any |= stops(qFromUnaligned<quint64>(from + k * Word));
            if (any)
                break;
            from += 8 * Word;
        }
        while (end - from >= Word && !stops(qFromUnaligned<quint64>(from)))
            from += Word;
        if (from == end)
            return;
        const uchar c = *from++;
        if (c == 0) {
            m_textEndSeen = true;
            return;
        }
        if (c < 0x80)
            continue;
        m_nonAscii = true;
        if (c >= 0xC2 && c <= 0xDF)
            m_utf8Need = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            m_utf8Need = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            m_utf8Need = 3;
        else
            m_utf8Valid = false;
        m_utf8Low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        m_utf8High = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    }
}

void LineReader::endText()
{
    if (m_lineStarted)
        endLine();
    if (m_encoding == Encoding::Unmarked) {
        const bool utf8 = m_utf8Valid && m_nonAscii && m_utf8Need == 0;
        sendDeferred(utf8 ? Encoding::Utf8 : Encoding::Windows1252);
    }
    m_ended = true;
}
