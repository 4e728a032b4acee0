#include "import/FiscalMemoryReader.h"

#include "core/Errors.h"
#include "core/FieldAccess.h"
#include "core/Totalizers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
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

// The category and rate of each distinct code field of a file, worked out once.
class CodeTable
{
public:
    const std::pair<QString, QString> &operator()(QStringView code)
    {
        auto found = m_codes.constFind(QString::fromRawData(code.data(), code.size()));
        if (found == m_codes.cend())
            found = m_codes.insert(code.toString(), {RetornaTotalizadorCorretoImportado(code), RetornaAliquota(code)});
        return *found;
    }

private:
    QHash<QString, std::pair<QString, QString>> m_codes;
};

bool isAscii(QByteArrayView bytes)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < size; ++i) {
        if (uchar(data[i]) >= 0x80)
            return false;
    }
    return true;
}

// The code page's lower half is ASCII, and nearly every byte of a fiscal memory file
// is in it: blocks of ASCII alone skip the converter, which is many times slower.
// Each byte stands for one character, so the file can be cut anywhere.
QString decodeWindows1252(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        throw ReducaoError(u"A codificação windows-1252 não está disponível neste sistema."_s);
    constexpr qsizetype BlockSize = 64 * 1024;
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); i += BlockSize) {
        const QByteArrayView block = bytes.sliced(i, std::min(BlockSize, bytes.size() - i));
        if (isAscii(block))
            text.append(QLatin1StringView(block));
        else
            text.append(decoder.decode(block));
    }
    return text;
}

QString badValueMessage(qsizetype lineNumber, QStringView value)
{
    return u"Linha %1 do arquivo: valor \"%2\" do totalizador não é um número de 13 dígitos."_s.arg(
        QString::number(lineNumber), value.toString());
}

void requireOpen(const MemTable &table)
{
    if (!table.isOpen())
        throw TableError(table.tableName() + u": Cannot perform this operation on a closed dataset"_s);
}

using Key = std::pair<QString, QString>; // serial number, CRZ

// Removes every row of a reduction in keys; leaves the first row current.
qsizetype removeStaged(MemTable &table, const QSet<Key> &keys)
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
    // A staged totalizer is a row of the totalizer list that names its reduction.
    return Totalizers::listFields();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReducaoError(
            u"Não foi possível abrir o arquivo \"%1\": %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ReducaoError(
            u"Não foi possível ler o arquivo \"%1\": %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

QString decode(const QByteArray &bytes)
{
    struct Mark
    {
        QByteArrayView bytes;
        QStringConverter::Encoding encoding;
    };
    static constexpr std::array<Mark, 3> Marks{{
        {"\xEF\xBB\xBF", QStringConverter::Utf8},
        {"\xFF\xFE", QStringConverter::Utf16LE},
        {"\xFE\xFF", QStringConverter::Utf16BE},
    }};
    // Stateless: a sequence cut off at the end of the file still gives a character.
    // ConvertInitialBom: the mark is taken off here, so a second one is text.
    constexpr auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

    QString text;
    const auto mark = std::find_if(
        Marks.begin(), Marks.end(), [&bytes](const Mark &m) { return QByteArrayView(bytes).startsWith(m.bytes); });
    if (mark != Marks.end()) {
        QStringDecoder decoder(mark->encoding, flags);
        text = decoder.decode(QByteArrayView(bytes).sliced(mark->bytes.size()));
    } else {
        text = decodeWindows1252(bytes);
    }
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0)
        text.truncate(nul);
    return text;
}

QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.sliced(start));
    return lines;
}

ImportSummary stage(const QByteArray &bytes, MemTable &cds_import_E12, MemTable &cdsTemp, FieldAccess &fields)
{
    const QString text = decode(bytes);
    const QList<QStringView> lines = splitLines(text);

    // First every line is checked, and the reductions the file holds are gathered.
    QSet<Key> keys;
    std::optional<std::pair<QStringView, QStringView>> lastKey;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        const QStringView type = line.left(3);
        if (type != u"E12" && type != u"E13")
            continue;
        if (type == u"E13" && !amount(field(line, E13::Value)))
            throw ReducaoError(badValueMessage(i + 1, field(line, E13::Value)));
        const QStringView serial = field(line, type == u"E12" ? E12::Serial : E13::Serial);
        const QStringView crz = field(line, type == u"E12" ? E12::Crz : E13::Crz);
        if (!lastKey || serial != lastKey->first || crz != lastKey->second)
            keys.insert({serial.toString(), crz.toString()});
        lastKey = {serial, crz};
    }
    requireOpen(cds_import_E12);
    requireOpen(cdsTemp);

    ImportSummary summary;
    summary.lineCount = lines.size();
    const TableBatch reductionsBatch(cds_import_E12);
    const TableBatch totalizersBatch(cdsTemp);

    // A reduction read again replaces what earlier imports staged of it, its
    // totalizers included, so a choice never counts a totalizer twice.
    summary.replacedReductions = removeStaged(cds_import_E12, keys);
    removeStaged(cdsTemp, keys);

    SharedTexts shared;
    CodeTable codes;
    // The brand and COO range of the latest E01 and E10 lines of this file.
    QString brand;
    QString firstCoo;
    QString lastCoo;
    std::optional<QString> brandBox;
    for (const QStringView line : lines) {
        const QStringView type = line.left(3);
        if (type == u"E01") {
            brand = shared(field(line, E01::Brand));
            brandBox = brand;
        } else if (type == u"E10") {
            firstCoo = shared(field(line, E10::FirstCoo));
            lastCoo = shared(field(line, E10::LastCoo));
        } else if (type == u"E12") {
            cds_import_E12.insert();
            cds_import_E12.setValue(u"marca", brand);
            cds_import_E12.setValue(u"modelo", shared(field(line, E12::Model)));
            cds_import_E12.setValue(u"coduser", shared(field(line, E12::User)));
            cds_import_E12.setValue(u"cro", shared(field(line, E12::Cro)));
            cds_import_E12.setValue(u"crz", shared(field(line, E12::Crz)));
            cds_import_E12.setValue(u"coo_inicial", firstCoo);
            cds_import_E12.setValue(u"coo_final", lastCoo);
            cds_import_E12.setValue(u"vendabruta", field(line, E12::GrossSales).toString());
            cds_import_E12.setValue(u"nfabricacao", shared(field(line, E12::Serial)));
            cds_import_E12.setValue(u"dataemissao", FormataData(field(line, E12::IssueDate)));
            cds_import_E12.setValue(u"datahora", FormataData(field(line, E12::Date)));
            cds_import_E12.setValue(u"hora", field(line, E12::IssueTime).toString());
            cds_import_E12.post();
            ++summary.reductions;
        } else if (type == u"E13") {
            const auto &[category, rate] = codes(field(line, E13::Code));
            cdsTemp.insert();
            cdsTemp.setValue(u"Totalizador", category);
            cdsTemp.setValue(u"Aliquota", rate);
            cdsTemp.setValue(u"valor", *amount(field(line, E13::Value)));
            cdsTemp.setValue(u"nfabricacao", shared(field(line, E13::Serial)));
            cdsTemp.setValue(u"crz", shared(field(line, E13::Crz)));
            cdsTemp.post();
            ++summary.totalizers;
        }
    }
    if (brandBox)
        fields.setFieldText(BrandBox, *brandBox);
    return summary;
}

ImportSummary importCommand(
    FieldAccess &fields, MemTable &cds_import_E12, MemTable &cdsTemp, const std::function<QString()> &chooseFile)
{
    cds_import_E12.close();
    cds_import_E12.open();
    const QString path = chooseFile();
    if (path.isEmpty())
        return {};
    return stage(readFile(path), cds_import_E12, cdsTemp, fields);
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

} // namespace FiscalMemoryReader
