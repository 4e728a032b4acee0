#include "import/FiscalMemoryReader.h"

#include "core/Errors.h"
#include "core/FieldAccess.h"
#include "core/Totalizers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

using namespace Qt::StringLiterals;

namespace FiscalMemoryReader {

namespace {

// The fields of a line, 1-based start and length, as the standard numbers its columns.
struct Column
{
    qsizetype start;
    qsizetype length;
};

namespace E01 {
constexpr Column Brand{32, 20};
}
namespace E10 {
constexpr Column FirstCoo{59, 6};
constexpr Column LastCoo{65, 6};
} // namespace E10
namespace E12 {
constexpr Column Serial{4, 20};
constexpr Column Model{25, 20};
constexpr Column User{45, 2};
constexpr Column Crz{47, 6};
constexpr Column Cro{59, 6};
constexpr Column Date{65, 8};
constexpr Column IssueDate{73, 8};
constexpr Column IssueTime{81, 6};
constexpr Column GrossSales{87, 14};
} // namespace E12
namespace E13 {
constexpr Column Serial{4, 20};
constexpr Column Crz{47, 6};
constexpr Column Code{53, 7};
constexpr Column Value{60, 13};
} // namespace E13

static_assert(E12::GrossSales.start + E12::GrossSales.length - 1 <= ReadWidth);

// A line shorter than a field gives the characters that exist, possibly none.
QStringView field(QStringView line, Column column)
{
    return line.mid(column.start - 1, column.length);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Blanks and control characters at both ends.
QStringView trimmedCode(QStringView v)
{
    while (!v.isEmpty() && v.front().unicode() <= u' ')
        v = v.sliced(1);
    while (!v.isEmpty() && v.back().unicode() <= u' ')
        v.chop(1);
    return v;
}

// A view of static text as a QString, without copying it.
QString staticText(QStringView text)
{
    return QString::fromRawData(text.data(), text.size());
}

struct NamedCode
{
    QStringView code;
    bool endsInDigit; // the code is the letters followed by one digit: "F1", "FS2"
    QStringView label;
};

constexpr std::array<NamedCode, 13> NamedCodes{{
    {u"F", true, u"Substituição ICMS"},
    {u"I", true, u"Isento ICMS"},
    {u"N", true, u"Não icidencia"},
    {u"FS", true, u"Substituição ISSQN"},
    {u"IS", true, u"Isento ISSQN"},
    {u"NS", true, u"Não Icidencia ISSQN"},
    {u"OPNF", false, u"OPNF"},
    {u"Can-T", false, u"Cancelamento ICMS"},
    {u"AT", false, u"Acrescimo ICMS"},
    {u"DT", false, u"Desconto ICMS"},
    {u"DS", false, u"Desconto ISSQN"},
    {u"Can-S", false, u"Cancelamento ISSQN"},
    {u"AS", false, u"Acrescimo ISSQN"},
}};

bool matches(const NamedCode &named, QStringView v)
{
    if (!named.endsInDigit)
        return v == named.code;
    return v.size() == named.code.size() + 1 && v.startsWith(named.code) && isDigit(v.back());
}

// Two digits of the totalizer's number, "T" (ICMS) or "S" (ISSQN), four digits of
// the rate with two implied decimals: "01T1800".
bool isTaxedCode(QStringView v)
{
    if (v.size() != 7 || (v[2] != u'T' && v[2] != u'S'))
        return false;
    for (const qsizetype i : {0, 1, 3, 4, 5, 6}) {
        if (!isDigit(v[i]))
            return false;
    }
    return true;
}

// Thirteen digits with two implied decimals, read from the digits themselves.
std::optional<double> amount(QStringView digits)
{
    if (digits.size() != E13::Value.length)
        return std::nullopt;
    qint64 cents = 0;
    for (const QChar c : digits) {
        if (!isDigit(c))
            return std::nullopt;
        cents = cents * 10 + (c.unicode() - u'0');
    }
    return double(cents) / 100;
}

QString badValueMessage(qsizetype lineNumber, QStringView value)
{
    return u"Linha %1 do arquivo: valor \"%2\" do totalizador não é um número de 13 dígitos."_s.arg(
        QString::number(lineNumber), value.toString());
}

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

// Hands out one shared QString for each distinct text, so the serial number, the CRZ
// and the other texts repeated on thousands of lines are held once.
class SharedTexts
{
public:
    QString operator()(QStringView text)
    {
        if (text == m_last)
            return m_last;
        const auto found = m_texts.constFind(QString::fromRawData(text.data(), text.size()));
        m_last = found != m_texts.cend() ? *found : *m_texts.insert(text.toString());
        return m_last;
    }

private:
    QSet<QString> m_texts;
    QString m_last;
};

struct Code
{
    QString code; // trimmed
    QString category;
    QString rate;
};

using ReductionKey = std::pair<QString, QString>; // serial number, CRZ

struct StagedReduction
{
    qsizetype reduction; // its place among the file's reductions
    QString marca;
    QString modelo;
    QString coduser;
    QString cro;
    QString coo_inicial;
    QString coo_final;
    QString vendabruta;
    QString dataemissao;
    QString datahora;
    QString hora;
    bool latest = true; // no later line of the file holds the same reduction
};

struct StagedTotalizer
{
    qsizetype reduction;
    qsizetype code; // its place among the file's codes
    double valor;
    bool latest = true; // no later line of the file holds the same totalizer
};

// The rows a file stages, gathered line by line before any table is touched. A
// reduction or totalizer read again in the same file keeps only its last line.
// The serial number and CRZ of a file's reductions and its totalizer codes are
// held once each, and the rows refer to them by place: a file holds hundreds of
// thousands of totalizers of a few thousand reductions and a few dozen codes.
class FileRows
{
public:
    void read(qsizetype number, Record type, QStringView line)
    {
        switch (type) {
        case Record::E01:
            m_brand = m_shared(field(line, E01::Brand));
            brandBox = m_brand;
            break;
        case Record::E10:
            m_firstCoo = m_shared(field(line, E10::FirstCoo));
            m_lastCoo = m_shared(field(line, E10::LastCoo));
            break;
        case Record::E12: {
            const qsizetype at = reductionOf(field(line, E12::Serial), field(line, E12::Crz));
            if (m_reductionRow[at] >= 0)
                reductions[m_reductionRow[at]].latest = false;
            m_reductionRow[at] = reductions.size();
            reductions.append({
                .reduction = at,
                .marca = m_brand,
                .modelo = m_shared(field(line, E12::Model)),
                .coduser = m_shared(field(line, E12::User)),
                .cro = m_shared(field(line, E12::Cro)),
                .coo_inicial = m_firstCoo,
                .coo_final = m_lastCoo,
                .vendabruta = field(line, E12::GrossSales).toString(),
                .dataemissao = FormataData(field(line, E12::IssueDate)),
                .datahora = FormataData(field(line, E12::Date)),
                .hora = field(line, E12::IssueTime).toString(),
            });
            break;
        }
        case Record::E13: {
            const QStringView value = field(line, E13::Value);
            const std::optional<double> valor = amount(value);
            if (!valor)
                throw ReducaoError(badValueMessage(number, value));
            const qsizetype reduction = reductionOf(field(line, E13::Serial), field(line, E13::Crz));
            const qsizetype code = codeOf(field(line, E13::Code));
            // Places fit in 32 bits: that many totalizer lines would take hundreds of GB.
            qsizetype &row = m_totalizerRow[quint64(reduction) << 32 | quint64(code)];
            if (row > 0)
                totalizers[row - 1].latest = false;
            totalizers.append({.reduction = reduction, .code = code, .valor = *valor});
            row = totalizers.size();
            break;
        }
        }
    }

    const ReductionKey &key(qsizetype reduction) const { return m_keys.at(reduction); }
    const Code &code(qsizetype code) const { return m_codes.at(code); }
    // Whether the file holds the E12 line of a reduction.
    bool holdsLine(qsizetype reduction) const { return m_reductionRow.at(reduction) >= 0; }
    qsizetype reductionCount() const { return m_keys.size(); }

    QList<StagedReduction> reductions;
    QList<StagedTotalizer> totalizers;
    std::optional<QString> brandBox;

private:
    qsizetype reductionOf(QStringView serial, QStringView crz)
    {
        // The totalizers of a reduction stand together in a file.
        if (m_lastKey >= 0 && m_keys.at(m_lastKey).first == serial && m_keys.at(m_lastKey).second == crz)
            return m_lastKey;
        ReductionKey key{m_shared(serial), m_shared(crz)};
        auto found = m_keyPlaces.constFind(key);
        if (found == m_keyPlaces.cend()) {
            found = m_keyPlaces.insert(key, m_keys.size());
            m_keys.append(std::move(key));
            m_reductionRow.append(-1);
        }
        return m_lastKey = *found;
    }

    qsizetype codeOf(QStringView field)
    {
        const auto found = m_codePlaces.constFind(QString::fromRawData(field.data(), field.size()));
        if (found != m_codePlaces.cend())
            return *found;
        m_codes.append(
            {trimmedCode(field).toString(), RetornaTotalizadorCorretoImportado(field), RetornaAliquota(field)});
        // Two fields that differ only in their blanks are one code.
        for (qsizetype i = 0; i + 1 < m_codes.size(); ++i) {
            if (m_codes.at(i).code == m_codes.last().code) {
                m_codes.removeLast();
                return *m_codePlaces.insert(field.toString(), i);
            }
        }
        return *m_codePlaces.insert(field.toString(), m_codes.size() - 1);
    }

    SharedTexts m_shared;
    // The brand and COO range of the latest E01 and E10 lines read.
    QString m_brand;
    QString m_firstCoo;
    QString m_lastCoo;

    QList<ReductionKey> m_keys;
    QHash<ReductionKey, qsizetype> m_keyPlaces;
    qsizetype m_lastKey = -1;
    QList<qsizetype> m_reductionRow; // by reduction: its latest row, or -1
    QList<Code> m_codes;
    QHash<QString, qsizetype> m_codePlaces; // by code field as the line carries it
    QHash<quint64, qsizetype> m_totalizerRow; // by reduction and code: its latest row + 1
};

void requireOpen(const MemTable &table)
{
    if (!table.isOpen())
        throw TableError(table.tableName() + u": Cannot perform this operation on a closed dataset"_s);
}

// Removes every row of a reduction in keys; leaves the first row current.
qsizetype removeStaged(MemTable &table, const QSet<ReductionKey> &keys)
{
    qsizetype removed = 0;
    if (!keys.isEmpty() && table.recordCount() > 0) {
        const int serial = table.field(u"nfabricacao");
        const int crz = table.field(u"crz");
        // From the last row up, so each removal is next to the previous one.
        for (int row = table.recordCount() - 1; row >= 0; --row) {
            if (keys.contains({table.textAt(row, serial), table.textAt(row, crz)})) {
                table.setCurrentRow(row);
                table.deleteCurrent();
                ++removed;
            }
        }
    }
    table.first();
    return removed;
}

QString deviceName(const QIODevice &device)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    return file ? QDir::toNativeSeparators(file->fileName()) : QString();
}

} // namespace

QList<FieldDef> e12Fields()
{
    return {
        {u"marca"_s, FieldKind::AnsiText, 25},
        {u"modelo"_s, FieldKind::WideText, 30},
        {u"coduser"_s, FieldKind::WideText, 10},
        {u"cro"_s, FieldKind::WideText, 10},
        {u"crz"_s, FieldKind::WideText, 10},
        {u"gt_final"_s, FieldKind::WideText, 20},
        {u"coo_inicial"_s, FieldKind::WideText, 10},
        {u"coo_final"_s, FieldKind::WideText, 10},
        {u"vendabruta"_s, FieldKind::WideText, 20},
        {u"nfabricacao"_s, FieldKind::WideText, 70},
        {u"numero_ecf"_s, FieldKind::WideText, 2},
        {u"dataemissao"_s, FieldKind::WideText, 20},
        {u"datahora"_s, FieldKind::WideText, 20},
        {u"hora"_s, FieldKind::WideText, 10},
    };
}

QList<FieldDef> tempFields()
{
    // A staged totalizer is a row of the totalizer list that names its reduction
    // and its code.
    QList<FieldDef> fields = Totalizers::listFields();
    fields.append({u"codigo"_s, FieldKind::WideText, int(E13::Code.length)});
    return fields;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char byte : bytes)
        *out++ = windows1252(uchar(byte));
    return text;
}

// ---- LineReader

LineReader::LineReader(Sink sink)
    : m_sink(std::move(sink))
{ }

bool LineReader::feed(QByteArrayView bytes)
{
    if (m_ended)
        return false;
    if (m_encoding == Encoding::Undecided) {
        const qsizetype taken = std::min(3 - m_start.size(), bytes.size());
        m_start.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (m_start.size() < 3)
            return true;
        chooseEncoding();
    }
    if (!m_ended)
        consume(bytes);
    return !m_ended;
}

void LineReader::finish()
{
    if (m_ended)
        return;
    if (m_encoding == Encoding::Undecided)
        chooseEncoding();
    if (m_ended)
        return;
    if (m_halfUnit >= 0) {
        // A unit cut off at the end of the file still gives a character.
        m_halfUnit = -1;
        const char16_t replacement = 0xFFFD;
        cut(&replacement, &replacement + 1);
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
    m_encoding = mark != Marks.end() ? mark->encoding : Encoding::Windows1252;
    if (m_encoding == Encoding::Utf8) {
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
        cut(bytes.data(), bytes.data() + bytes.size());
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

    cut(m_units.constData(), m_units.constData() + m_units.size());
}

template <typename Unit> void LineReader::cut(const Unit *from, const Unit *const end)
{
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
            endText();
            return;
        }
        m_afterCr = *lineEnd == Unit('\r');
        endLine();
        from = lineEnd + 1;
    }
}

template <typename Unit> void LineReader::take(const Unit *from, const Unit *const end)
{
    if (from == end)
        return;
    m_lineStarted = true;
    if (m_state == LineState::Skipped)
        return;

    auto &head = [this]() -> auto &
    {
        if constexpr (std::is_same_v<Unit, char>)
            return m_headBytes;
        else
            return m_headUnits;
    }
    ();
    if (m_state == LineState::Untyped) {
        const qsizetype taken = std::min<qsizetype>(3 - head.size(), end - from);
        head.append(from, taken);
        from += taken;
        if (head.size() < 3)
            return;
        // The type is in the first three bytes of an 8-bit file: in UTF-8 as in
        // Windows-1252 the letters and digits of a tag are single bytes.
        const auto type = recordType(char16_t(head[0]), char16_t(head[1]), char16_t(head[2]));
        if (!type) {
            m_state = LineState::Skipped;
            return;
        }
        m_type = *type;
        m_state = LineState::Read;
    }
    const qsizetype room = (m_encoding == Encoding::Utf8 ? 4 * ReadWidth : ReadWidth) - head.size();
    head.append(from, std::min<qsizetype>(room, end - from));
}

void LineReader::endLine()
{
    ++m_lines;
    if (m_state == LineState::Read) {
        switch (m_encoding) {
        case Encoding::Windows1252:
            m_text.resize(m_headBytes.size());
            std::transform(m_headBytes.cbegin(), m_headBytes.cend(), reinterpret_cast<char16_t *>(m_text.data()),
                [](char byte) { return windows1252(uchar(byte)); });
            break;
        case Encoding::Utf8:
            m_text = m_utf8.decode(QByteArrayView(m_headBytes.constData(), m_headBytes.size()));
            m_text.truncate(ReadWidth);
            break;
        default:
            m_text.setUnicode(reinterpret_cast<const QChar *>(m_headUnits.constData()), m_headUnits.size());
            break;
        }
        m_sink(m_lines, m_type, m_text);
    }
    m_state = LineState::Untyped;
    m_lineStarted = false;
    m_headBytes.clear();
    m_headUnits.clear();
}

void LineReader::endText()
{
    if (m_lineStarted)
        endLine();
    m_ended = true;
}

// ---- Staging

ImportSummary stage(
    QIODevice &source, MemTable &cds_import_E12, MemTable &cdsTemp, FieldAccess &fields, const ReadOptions &options)
{
    FileRows file;
    LineReader reader([&file](qsizetype number, Record type, QStringView line) { file.read(number, type, line); });

    const qint64 size = source.isSequential() ? 0 : source.size() - source.pos();
    QByteArray block(std::max<qsizetype>(1, options.blockSize), Qt::Uninitialized);
    qint64 read = 0;
    for (bool more = true; more;) {
        const qint64 count = source.read(block.data(), block.size());
        if (count < 0) {
            throw ReducaoError(
                u"Não foi possível ler o arquivo \"%1\": %2"_s.arg(deviceName(source), source.errorString()));
        }
        if (count == 0)
            break;
        read += count;
        more = reader.feed(QByteArrayView(block.constData(), count));
        const double share = size > 0 ? std::min(1.0, double(read) / double(size)) : 1.0;
        if (options.progress && options.progress(share) == Progress::Cancel)
            return {.cancelled = true};
    }
    reader.finish();

    requireOpen(cds_import_E12);
    requireOpen(cdsTemp);

    // What the file does to the totalizers staged before: those of a reduction whose
    // line it holds go; one it names by code alone gets its new value in place.
    TotalizerIndex &index = TotalizerIndex::of(cdsTemp);
    QSet<ReductionKey> replacedKeys;
    QList<int> removed;
    for (qsizetype reduction = 0; reduction < file.reductionCount(); ++reduction) {
        if (file.holdsLine(reduction)) {
            const ReductionKey &key = file.key(reduction);
            replacedKeys.insert(key);
            removed += index.rows(key.first, key.second);
        }
    }
    std::sort(removed.begin(), removed.end(), std::greater<>());
    QList<std::pair<int, double>> replaced;
    QList<const StagedTotalizer *> added;
    const int codeField = cdsTemp.field(u"codigo");
    for (const StagedTotalizer &row : std::as_const(file.totalizers)) {
        if (!row.latest)
            continue;
        const qsizetype before = replaced.size();
        if (!file.holdsLine(row.reduction)) {
            const ReductionKey &key = file.key(row.reduction);
            for (const int staged : index.rows(key.first, key.second)) {
                if (cdsTemp.textAt(staged, codeField) == file.code(row.code).code)
                    replaced.append({staged, row.valor});
            }
        }
        if (replaced.size() == before)
            added.append(&row);
    }

    ImportSummary summary;
    summary.lineCount = reader.lineCount();
    {
        const TableBatch reductionsBatch(cds_import_E12);
        const TableBatch totalizersBatch(cdsTemp);

        for (const auto &[row, valor] : std::as_const(replaced)) {
            cdsTemp.setCurrentRow(row);
            cdsTemp.setValue(u"valor", valor);
        }
        for (const int row : std::as_const(removed)) {
            cdsTemp.setCurrentRow(row);
            cdsTemp.deleteCurrent();
        }
        cdsTemp.first();
        for (const StagedTotalizer *row : std::as_const(added)) {
            const ReductionKey &key = file.key(row->reduction);
            const Code &code = file.code(row->code);
            cdsTemp.insert();
            cdsTemp.setValue(u"Totalizador", code.category);
            cdsTemp.setValue(u"Aliquota", code.rate);
            cdsTemp.setValue(u"valor", row->valor);
            cdsTemp.setValue(u"nfabricacao", key.first);
            cdsTemp.setValue(u"crz", key.second);
            cdsTemp.setValue(u"codigo", code.code);
            cdsTemp.post();
        }
        summary.totalizers = added.size() + replaced.size();

        summary.replacedReductions = removeStaged(cds_import_E12, replacedKeys);
        for (const StagedReduction &row : std::as_const(file.reductions)) {
            if (!row.latest)
                continue;
            const ReductionKey &key = file.key(row.reduction);
            cds_import_E12.insert();
            cds_import_E12.setValue(u"marca", row.marca);
            cds_import_E12.setValue(u"modelo", row.modelo);
            cds_import_E12.setValue(u"coduser", row.coduser);
            cds_import_E12.setValue(u"cro", row.cro);
            cds_import_E12.setValue(u"crz", key.second);
            cds_import_E12.setValue(u"coo_inicial", row.coo_inicial);
            cds_import_E12.setValue(u"coo_final", row.coo_final);
            cds_import_E12.setValue(u"vendabruta", row.vendabruta);
            cds_import_E12.setValue(u"nfabricacao", key.first);
            cds_import_E12.setValue(u"dataemissao", row.dataemissao);
            cds_import_E12.setValue(u"datahora", row.datahora);
            cds_import_E12.setValue(u"hora", row.hora);
            cds_import_E12.post();
            ++summary.reductions;
        }
    }
    if (file.brandBox)
        fields.setFieldText(BrandBox, *file.brandBox);
    // The first choice after an import should not pay for the index.
    index.refresh();
    return summary;
}

ImportSummary importFile(
    const QString &path, MemTable &cds_import_E12, MemTable &cdsTemp, FieldAccess &fields, const ReadOptions &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw ReducaoError(
            u"Não foi possível abrir o arquivo \"%1\": %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return stage(file, cds_import_E12, cdsTemp, fields, options);
}

ImportSummary importCommand(FieldAccess &fields, MemTable &cds_import_E12, MemTable &cdsTemp,
    const std::function<QString()> &chooseFile, const ReadOptions &options)
{
    cds_import_E12.close();
    cds_import_E12.open();
    const QString path = chooseFile();
    if (path.isEmpty())
        return {};
    return importFile(path, cds_import_E12, cdsTemp, fields, options);
}

QString FormataData(QStringView v)
{
    QString date;
    date.reserve(10);
    date.append(v.mid(0, 4)).append(u'-').append(v.mid(4, 2)).append(u'-').append(v.mid(6, 2));
    return date;
}

QString RetornaTotalizadorCorretoImportado(QStringView v)
{
    v = trimmedCode(v);
    if (v.size() >= 3 && v[2] == u'T')
        return staticText(u"Tributado ICMS");
    if (v.size() >= 3 && v[2] == u'S')
        return staticText(u"Tributado ISSQN");
    for (const NamedCode &named : NamedCodes) {
        if (matches(named, v))
            return staticText(named.label);
    }
    return {};
}

QString RetornaAliquota(QStringView v)
{
    v = trimmedCode(v);
    if (!isTaxedCode(v))
        return staticText(u"0,00");
    QString rate;
    rate.reserve(5);
    rate.append(v.sliced(3, 2)).append(u',').append(v.sliced(5, 2));
    return rate;
}

// ---- TotalizerIndex

TotalizerIndex &TotalizerIndex::of(MemTable &cdsTemp)
{
    if (auto *index = cdsTemp.findChild<TotalizerIndex *>(QString(), Qt::FindDirectChildrenOnly))
        return *index;
    return *new TotalizerIndex(cdsTemp);
}

TotalizerIndex::TotalizerIndex(MemTable &table)
    : QObject(&table)
    , m_table(table)
{
    const auto stale = [this] { m_stale = true; };
    connect(&table, &MemTable::reset, this, stale);
    connect(&table, &MemTable::rowsInserted, this, stale);
    connect(&table, &MemTable::rowsRemoved, this, stale);
    connect(&table, &MemTable::rowChanged, this, stale);
}

QList<int> TotalizerIndex::rows(const QString &serial, const QString &crz)
{
    refresh();
    return m_rows.value({serial, crz});
}

void TotalizerIndex::refresh()
{
    if (!m_stale)
        return;
    m_rows.clear();
    if (m_table.recordCount() > 0) {
        const int serial = m_table.field(u"nfabricacao");
        const int crz = m_table.field(u"crz");
        for (int row = 0; row < m_table.recordCount(); ++row)
            m_rows[{m_table.textAt(row, serial), m_table.textAt(row, crz)}].append(row);
    }
    m_stale = false;
}

} // namespace FiscalMemoryReader
