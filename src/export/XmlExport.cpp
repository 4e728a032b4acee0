/*
 * Turns a reduction's header and totalizer rows into an all-ASCII XML document, checks the values
 * and writes the file. GeraXml runs prepare and then write; prepare builds the bytes before it
 * checks, so a refused reduction still has its bytes and lines, and the refusal alone decides
 * whether a file is written. Header values are escaped as they enter the document, whereas
 * totalizer lines are escaped once when made and later copied in unchanged. Nothing is kept
 * between calls.
 */
#include "export/XmlExport.h"

#include "core/Errors.h"
#include "core/HeaderRules.h"
#include "core/TextForms.h"
#include "core/Totalizers.h"
#include "core/WholeFile.h"

#include <QDir>

#include <array>
#include <iterator>
#include <string>

using namespace Qt::StringLiterals;
using namespace TextForms;

namespace XmlExport {

namespace {

struct TypeCode
{
    QStringView label;
    QStringView code;
};

// Labels are compared exactly, accents, case and spelling included, so a corrected spelling here
// would drop the rows that carry the old one. Two labels share IcmsNaoTributado1, so a code does
// not lead back to a single label.
constexpr std::array<TypeCode, 10> TypeCodes{{
    {u"Tributado ICMS", u"IcmsTributado"},
    {u"Substituição ICMS", u"IcmsSubstituicaoTributaria1"},
    {u"Isento ICMS", u"IcmsIsento1"},
    {u"Não icidencia ICMS", u"IcmsNaoTributado1"},
    {u"Não icidencia", u"IcmsNaoTributado1"}, // the label of an imported row
    {u"Tributado ISSQN", u"IssTributado1"},
    {u"Substituição ISSQN", u"IssSubstituicaoTributaria1"},
    {u"Isento ISSQN", u"IssIsento"},
    {u"Não Icidencia ISSQN", u"IssNaoTributado1"},
    {u"OPNF", u"OPNF"},
}};

// The result points into the constant table and stays valid for the whole run. A null result is
// what keeps a category out of the document.
const TypeCode *typeCode(QStringView label)
{
    for (const TypeCode &entry : TypeCodes) {
        if (entry.label == label)
            return &entry;
    }
    return nullptr;
}

// A document's bytes as they are assembled in one buffer. Every character is ASCII:
// markup is written as it stands, text with markup characters escaped and every
// character outside ASCII as a numeric character reference, each run of characters
// that need neither copied in one step.
class DocumentBytes
{
public:
    // The size is only a reservation: escaping can make the content longer, and the string then
    // grows by itself.
    explicit DocumentBytes(qsizetype expected) { m_bytes.reserve(size_t(expected)); }

    // Nothing is escaped here, so a value from the header or a row must go through text or element
    // instead.
    void markup(QLatin1StringView text) { m_bytes.append(text.data(), size_t(text.size())); }

    // Text of ASCII alone, a totalizer line made by the same means.
    void ascii(QStringView text)
    {
        // Grows the buffer once and fills the new part in place. The cast keeps only the low byte
        // of each unit, which is why text hands over nothing but runs below 0x80.
        const size_t at = m_bytes.size();
        m_bytes.resize(at + size_t(text.size()));
        char *to = m_bytes.data() + at;
        for (const char16_t *from = text.utf16(), *end = from + text.size(); from != end; ++from)
            *to++ = char(*from);
    }

    void text(QStringView text)
    {
        // Quotes count as plain because the values are written between tags, not inside
        // attributes. "a&b" goes out as the run "a", then "&amp;", then the run "b".
        const auto plain = [](char16_t c) { return c < 0x80 && c != u'&' && c != u'<' && c != u'>'; };
        const char16_t *at = text.utf16();
        const char16_t *const end = at + text.size();
        while (at != end) {
            const char16_t *const run = at;
            while (at != end && plain(*at))
                ++at;
            ascii(QStringView(run, at));
            if (at == end)
                break;
            const char16_t c = *at++;
            if (c == u'&') {
                markup("&amp;"_L1);
            } else if (c == u'<') {
                markup("&lt;"_L1);
            } else if (c == u'>') {
                markup("&gt;"_L1);
            } else {
                char32_t code = c;
                // A surrogate pair is taken as one character: D83D DE00 becomes U+1F600 and is
                // written "&#128512;". Two separate references to the halves would not be
                // well-formed XML.
                if (QChar::isHighSurrogate(c) && at != end && QChar::isLowSurrogate(*at))
                    code = QChar::surrogateToUcs4(c, *at++);
                else if (QChar::isSurrogate(c))
                    code = QChar::ReplacementCharacter; // half a pair stands for no character
                reference(code);
            }
        }
    }

    void element(QLatin1StringView name, QStringView content)
    {
        m_bytes += '<';
        markup(name);
        m_bytes += '>';
        text(content);
        m_bytes += "</";
        markup(name);
        m_bytes += '>';
    }

    QByteArray bytes() const { return QByteArray(m_bytes.data(), qsizetype(m_bytes.size())); }

private:
    // "&#231;"
    void reference(char32_t code)
    {
        // Filled from the right, since the division yields the last digit first: 231 gives 1, then
        // 3, then 2. The largest Unicode code, 1114111, needs seven places.
        char digits[10];
        char *at = std::end(digits);
        do {
            *--at = char('0' + code % 10);
            code /= 10;
        } while (code != 0);
        m_bytes += "&#";
        m_bytes.append(at, std::end(digits));
        m_bytes += ';';
    }

    // Appended to as a standard string, which does it in a few instructions; copied
    // once into the document's bytes, of their exact size.
    std::string m_bytes;
};

// The bytes of one <Totalizadores> element: its number, rate, type code and value.
void totalizer(DocumentBytes &to, int id, const TotalizerRow &row, QStringView code)
{
    // Id and Indice carry the same number.
    const QString number = QString::number(id);
    to.markup("<Totalizadores>"_L1);
    to.element("Id"_L1, number);
    to.element("Indice"_L1, number);
    to.element("Percentual"_L1, documentRate(row.rate));
    to.element("Tipo"_L1, code);
    to.element("Valor"_L1, documentAmount(Totalizers::amountOf(row.value)));
    to.markup("</Totalizadores>"_L1);
}

// The adjustments of non-fiscal operations: a day without them is written "0.00",
// as documents always had them.
QString nonFiscalAmount(Money total)
{
    return total.isZero() ? u"0.00"_s : documentAmount(total);
}

} // namespace

namespace {

// The document's bytes: its header elements, then each totalizer line followed by
// CR LF, and CR LF at its end.
QByteArray documentBytes(
    const ReductionHeader &header, const AdjustmentTotals &totals, const QStringList &totalizadores)
{
    // The time goes in as the header holds it, even an invalid one, because the document is built
    // before failedCheck looks at it.
    const QString dataHora = IsoDate(header.dataHora) + u'T' + header.horaEmissao;
    // The order here is the order of the elements in the document. The array's size must match the
    // entries: a larger one would leave pairs with empty names at the end, written as nameless
    // tags.
    const std::array<std::pair<QLatin1StringView, QString>, 25> elements{{
        {"DataHora"_L1, dataHora},
        {"Coo"_L1, header.cooFinal},
        {"DataMovimento"_L1, dataHora},
        {"Cro"_L1, header.cro},
        {"Crz"_L1, header.crz},
        // The grand total as its box shows it, without points and with a decimal point.
        {"GrandeTotal"_L1, header.gtFinal ? documentAmountTwoDecimals(*header.gtFinal) : QString()},
        // Missing gross sales are written as 0; the required-field check refuses them.
        {"VendaBruta"_L1, documentAmount(header.vendaBruta.value_or(Money()))},
        {"CancelamentoIcms"_L1, documentAmount(totals.CancelamentoICMS)},
        {"DescontoIcms"_L1, documentAmount(totals.DescontoIcms)},
        {"AcrescimoIcms"_L1, documentAmount(totals.AcrescimoIcms)},
        {"CancelamentoIss"_L1, documentAmount(totals.CancelamentoIss)},
        {"DescontoIss"_L1, documentAmount(totals.DescontoIss)},
        {"AcrescimoIss"_L1, documentAmount(totals.AcrescimoIss)},
        {"CancelamentoNf"_L1, nonFiscalAmount(totals.CancelamentoNf)},
        {"DescontoNf"_L1, nonFiscalAmount(totals.DescontoNf)},
        {"AcrescimoNf"_L1, nonFiscalAmount(totals.AcrescimoNf)},
        {"NumeroFabricacao"_L1, header.nFabricacao},
        {"Marca"_L1, header.marca},
        {"NumeroUsuario"_L1, header.codUser},
        {"NumeroEcf"_L1, header.nEcf},
        {"VersaoSB"_L1, u"010101"_s},
        {"Modelo"_L1, header.modelo},
        {"PermiteDescontoIss"_L1, header.fileFacts.permiteDescontoIss ? u"true"_s : u"false"_s},
        {"MfAdicional"_L1, header.fileFacts.mfAdicional}, // an empty element when there is none
        {"PrimeiroCoo"_L1, header.cooInicial},
    }};

    // An estimate that spares the buffer most regrowth. The 5 counts the brackets and slash around
    // an element: Crz with "1234" takes 2 * 3 + 4 + 5 = 15 characters. Each totalizer line adds 2
    // for its CR LF, and the 1024 leaves room for the declaration and the root tags.
    qsizetype expected = 1024;
    for (const auto &[name, content] : elements)
        expected += 2 * name.size() + content.size() + 5;
    for (const QString &line : totalizadores)
        expected += line.size() + 2;
    DocumentBytes xml(expected);
    xml.markup("<?xml version=\"1.0\"?>"
               "<EcfDadosReducaoZ xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
               " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"_L1);
    for (const auto &[name, content] : elements) {
        // Only this element takes the short form when empty; the others are written as an opening
        // and a closing tag with nothing between.
        if (name == "MfAdicional"_L1 && content.isEmpty())
            xml.markup("<MfAdicional/>"_L1);
        else
            xml.element(name, content);
    }
    for (const QString &line : totalizadores) {
        // The lines already hold finished tags and escaped text, as GeraTotalizadores makes them;
        // passing them through text would escape their markup a second time.
        xml.ascii(line);
        xml.markup("\r\n"_L1);
    }
    xml.markup("</EcfDadosReducaoZ>\r\n"_L1);
    return xml.bytes();
}

} // namespace

QString document(const ReductionHeader &header, const AdjustmentTotals &totals, const QStringList &totalizadores)
{
    // Each byte is ASCII, so reading them as Latin-1 gives back the same characters.
    return QString::fromLatin1(documentBytes(header, totals, totalizadores));
}

bool isExported(QStringView label)
{
    return typeCode(label) != nullptr;
}

QString RetornaTotalizadorCorreto(QStringView label)
{
    const TypeCode *entry = typeCode(label);
    return entry ? entry->code.toString() : QString();
}

QStringList GeraTotalizadores(const QList<TotalizerRow> &rows)
{
    QStringList lines;
    int i = 0;
    for (const TotalizerRow &row : rows) {
        const TypeCode *entry = typeCode(row.category);
        // Skipped before the number advances, so the numbering has no gaps: an exported row, a
        // skipped one and another exported one give the numbers 1 and 2.
        if (!entry)
            continue;
        DocumentBytes line(256);
        totalizer(line, ++i, row, entry->code);
        lines << QString::fromLatin1(line.bytes());
    }
    return lines;
}

QString escapeText(QStringView text)
{
    DocumentBytes escaped(text.size());
    escaped.text(text);
    return QString::fromLatin1(escaped.bytes());
}

QString NomeXml(const ReductionHeader &header)
{
    // The name is put together without checking its parts; failedCheck tests the serial number and
    // the CRZ with isFileNameSafe before a file is written.
    return FileNamePrefix.toString() + ShortDateDigits(header.dataHora) + header.nFabricacao + u'_' + header.crz;
}

bool isFileNameSafe(QStringView text)
{
    // Goes by whole characters rather than UTF-16 units, so that format characters beyond U+FFFF
    // are recognised too. The c < 0x80 test comes before the cast to char16_t, which would
    // otherwise cut a large code down to an unrelated one. An empty text passes.
    for (const char32_t c : text.toUcs4()) {
        // Control characters and invisible format characters (a right-to-left
        // override would make the name read backwards) stand in no file name.
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format
            || (c < 0x80 && u"\\/:*?\"<>|"_s.contains(QChar(char16_t(c)))))
            return false;
    }
    return true;
}

namespace {

// The header's texts that the document carries, in the order of the window's rows;
// after them the additional fiscal memory's letter, which no box shows.
constexpr std::array<HeaderField, 10> DocumentTexts{
    HeaderField::Marca,
    HeaderField::Modelo,
    HeaderField::CodUser,
    HeaderField::Cro,
    HeaderField::Crz,
    HeaderField::HoraEmissao,
    HeaderField::CooInicial,
    HeaderField::CooFinal,
    HeaderField::NFabricacao,
    HeaderField::NEcf,
};
constexpr QStringView MfAdicionalName = u"MF Adicional";

} // namespace

std::optional<char32_t> unwritableCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A complete pair is one character that XML allows; both halves are skipped so that the
        // test below meets only unpaired ones.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // The limit 0x20 takes in tab, CR and LF as well: "A", tab, "B" returns 0x09, which
        // codePoint shows as "U+0009".
        if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return c.unicode();
    }
    return std::nullopt;
}

QString codePoint(char32_t character)
{
    // Four is the least width, padded with zeros; a longer code keeps all its digits.
    return u"U+%1"_s.arg(uint(character), 4, 16, QChar(u'0')).toUpper();
}

std::optional<UnwritableText> unwritableText(const ReductionHeader &header)
{
    // The order of DocumentTexts decides which field is named when several hold such a character.
    for (const HeaderField field : DocumentTexts) {
        if (const std::optional<char32_t> character = unwritableCharacter(HeaderFields::text(header, field)))
            return UnwritableText{field, HeaderFields::caption(field), *character};
    }
    if (const std::optional<char32_t> character = unwritableCharacter(header.fileFacts.mfAdicional))
        return UnwritableText{std::nullopt, MfAdicionalName.toString(), *character};
    return std::nullopt;
}

std::optional<Refusal> failedCheck(const ReductionHeader &header, Money totalizersSum)
{
    // All empty fields are gathered into one refusal, so they can be highlighted together, and
    // their number picks the singular or plural message.
    const QList<HeaderField> empty = HeaderFields::ValidaCampos(header);
    if (!empty.isEmpty())
        return Refusal{(empty.size() > 1 ? FieldsMessage : OneFieldMessage).toString(), empty};
    if (!ValidaHora(header.horaEmissao))
        return Refusal{TimeMessage.toString(), {}, HeaderField::HoraEmissao};
    if (std::optional<Refusal> range = HeaderRules::refusedCooRange(header))
        return range;
    // An absent vendaBruta differs from every sum, zero included, so it can never pass as a match.
    if (header.vendaBruta != totalizersSum)
        return Refusal{SumMessage.toString(), {}};
    if (!isFileNameSafe(header.nFabricacao) || !isFileNameSafe(header.crz))
        return Refusal{FileNameMessage.toString(), {}};
    if (const std::optional<UnwritableText> text = unwritableText(header)) {
        // The field list stays empty for the additional memory's letter, which has no box to
        // highlight; the message still names it.
        return Refusal{
            u"O campo %1 contém um caractere que o XML não aceita (%2)."_s.arg(text->name, codePoint(text->character)),
            text->field ? QList<HeaderField>{*text->field} : QList<HeaderField>{}};
    }
    return std::nullopt;
}

PreparedDocument prepare(const QList<TotalizerRow> &rows, const ReductionHeader &header)
{
    PreparedDocument prepared;
    // Made first because the document takes these lines in, and kept so that the outcome can
    // return them.
    prepared.totalizadores = GeraTotalizadores(rows);
    // Every character of the document is ASCII: non-ASCII text went out as references.
    prepared.bytes = documentBytes(header, Totalizers::CalculaTotais(rows), prepared.totalizadores);
    // Lines, adjustment totals and this sum all come from the same rows, so the check speaks of
    // the very values in the document.
    prepared.refusal = failedCheck(header, Totalizers::grossSales(rows));
    prepared.fileName = NomeXml(header) + u".xml"_s;
    return prepared;
}

QStringList write(const QList<PreparedDocument> &documents, const QString &folder)
{
    QList<WholeFile::File> files;
    QStringList paths;
    for (const PreparedDocument &prepared : documents) {
        // Checking the refusal is the caller's duty; the assertion is compiled out where
        // QT_NO_DEBUG is defined.
        Q_ASSERT(!prepared.refusal);
        files.append({prepared.fileName, prepared.bytes});
        paths << QDir(folder).filePath(prepared.fileName);
    }
    // All files go in one call, since all-or-none holds for a call; writing them one by one could
    // leave only part of the set replaced.
    WholeFile::write(folder, files);
    return paths;
}

QStringList write(const QList<PreparedDocument> &documents, const OutputFolder::Choice &where)
{
    try {
        return write(documents, where.folder);
    } catch (const SystemError &error) {
        // Tested before the documents flag: a choice with a notice has that flag false, and the
        // next test would rethrow the error without the notice.
        if (!where.notice.isEmpty())
            throw SystemError(error.message() + u' ' + where.notice);
        // The program's folder was chosen and nothing stood in for it, so the original error goes
        // on unchanged.
        if (!where.documents)
            throw;
        throw SystemError(u"%1. %2"_s.arg(OutputFolder::ProgramFolderClosed, error.message()));
    }
}

ExportOutcome GeraXml(const QList<TotalizerRow> &rows, const ReductionHeader &header, const OutputFolder::Choice &where)
{
    const PreparedDocument prepared = prepare(rows, header);
    ExportOutcome outcome{prepared.refusal, {}, prepared.totalizadores};
    // One document gives exactly one path, so constFirst has an element to take. On a refusal the
    // path stays empty, while the lines are returned all the same.
    if (!prepared.refusal)
        outcome.path = write({prepared}, where).constFirst();
    return outcome;
}

ExportOutcome GeraXml(const QList<TotalizerRow> &rows, const ReductionHeader &header, const QString &folder)
{
    // With no notice and the flag false, a write error reaches the caller with its own message
    // alone.
    return GeraXml(rows, header, OutputFolder::Choice{folder, false});
}

} // namespace XmlExport
