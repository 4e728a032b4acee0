#include "export/XmlExport.h"

#include "core/Errors.h"
#include "core/HeaderRules.h"
#include "core/TextForms.h"
#include "core/Totalizers.h"
#include "core/WholeFile.h"

#include <QDir>

#include <array>

using namespace Qt::StringLiterals;
using namespace TextForms;

namespace XmlExport {

namespace {

struct TypeCode
{
    QStringView label;
    QStringView code;
};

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

const TypeCode *typeCode(QStringView label)
{
    for (const TypeCode &entry : TypeCodes) {
        if (entry.label == label)
            return &entry;
    }
    return nullptr;
}

QString element(QStringView name, const QString &content)
{
    const QString tag = name.toString();
    return u'<' + tag + u'>' + escapeText(content) + u"</"_s + tag + u'>';
}

// The adjustments of non-fiscal operations: a day without them is written "0.00",
// as documents always had them.
QString nonFiscalAmount(Money total)
{
    return total.isZero() ? u"0.00"_s : documentAmount(total);
}

} // namespace

QString document(const ReductionHeader &header, const AdjustmentTotals &totals, const QStringList &totalizadores)
{
    const QString dataHora = IsoDate(header.dataHora) + u'T' + header.horaEmissao;
    const std::array<std::pair<QStringView, QString>, 25> elements{{
        {u"DataHora", dataHora},
        {u"Coo", header.cooFinal},
        {u"DataMovimento", dataHora},
        {u"Cro", header.cro},
        {u"Crz", header.crz},
        // The grand total as its box shows it, without points and with a decimal point.
        {u"GrandeTotal", header.gtFinal ? documentAmountTwoDecimals(*header.gtFinal) : QString()},
        // Missing gross sales are written as 0; the required-field check refuses them.
        {u"VendaBruta", documentAmount(header.vendaBruta.value_or(Money()))},
        {u"CancelamentoIcms", documentAmount(totals.CancelamentoICMS)},
        {u"DescontoIcms", documentAmount(totals.DescontoIcms)},
        {u"AcrescimoIcms", documentAmount(totals.AcrescimoIcms)},
        {u"CancelamentoIss", documentAmount(totals.CancelamentoIss)},
        {u"DescontoIss", documentAmount(totals.DescontoIss)},
        {u"AcrescimoIss", documentAmount(totals.AcrescimoIss)},
        {u"CancelamentoNf", nonFiscalAmount(totals.CancelamentoNf)},
        {u"DescontoNf", nonFiscalAmount(totals.DescontoNf)},
        {u"AcrescimoNf", nonFiscalAmount(totals.AcrescimoNf)},
        {u"NumeroFabricacao", header.nFabricacao},
        {u"Marca", header.marca},
        {u"NumeroUsuario", header.codUser},
        {u"NumeroEcf", header.nEcf},
        {u"VersaoSB", u"010101"_s},
        {u"Modelo", header.modelo},
        {u"PermiteDescontoIss", header.fileFacts.permiteDescontoIss ? u"true"_s : u"false"_s},
        {u"MfAdicional", header.fileFacts.mfAdicional}, // an empty element when there is none
        {u"PrimeiroCoo", header.cooInicial},
    }};

    QString xml = u"<?xml version=\"1.0\"?>"
                  u"<EcfDadosReducaoZ xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                  u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"_s;
    for (const auto &[name, content] : elements)
        xml += name == u"MfAdicional" && content.isEmpty() ? u"<MfAdicional/>"_s : element(name, content);
    for (const QString &line : totalizadores)
        xml += line + u"\r\n"_s;
    xml += u"</EcfDadosReducaoZ>\r\n"_s;
    return xml;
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
        if (!isExported(row.category))
            continue;
        ++i;
        const QString id = QString::number(i);
        lines << u"<Totalizadores>"_s + element(u"Id", id) + element(u"Indice", id)
                + element(u"Percentual", documentRate(row.rate))
                + element(u"Tipo", RetornaTotalizadorCorreto(row.category))
                + element(u"Valor", documentAmount(Totalizers::amountOf(row.value))) + u"</Totalizadores>"_s;
    }
    return lines;
}

QString escapeText(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == U'&')
            result += u"&amp;"_s;
        else if (c == U'<')
            result += u"&lt;"_s;
        else if (c == U'>')
            result += u"&gt;"_s;
        else if (c < 0x80)
            result += QChar(char16_t(c));
        else
            result += u"&#"_s + QString::number(uint(c)) + u';';
    }
    return result;
}

QString NomeXml(const ReductionHeader &header)
{
    return FileNamePrefix.toString() + ShortDateDigits(header.dataHora) + header.nFabricacao + u'_' + header.crz;
}

bool isFileNameSafe(QStringView text)
{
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
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return c.unicode();
    }
    return std::nullopt;
}

QString codePoint(char32_t character)
{
    return u"U+%1"_s.arg(uint(character), 4, 16, QChar(u'0')).toUpper();
}

std::optional<UnwritableText> unwritableText(const ReductionHeader &header)
{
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
    const QList<HeaderField> empty = HeaderFields::ValidaCampos(header);
    if (!empty.isEmpty())
        return Refusal{(empty.size() > 1 ? FieldsMessage : OneFieldMessage).toString(), empty};
    if (!ValidaHora(header.horaEmissao))
        return Refusal{TimeMessage.toString(), {}, HeaderField::HoraEmissao};
    if (std::optional<Refusal> range = HeaderRules::refusedCooRange(header))
        return range;
    if (header.vendaBruta != totalizersSum)
        return Refusal{SumMessage.toString(), {}};
    if (!isFileNameSafe(header.nFabricacao) || !isFileNameSafe(header.crz))
        return Refusal{FileNameMessage.toString(), {}};
    if (const std::optional<UnwritableText> text = unwritableText(header)) {
        return Refusal{
            u"O campo %1 contém um caractere que o XML não aceita (%2)."_s.arg(text->name, codePoint(text->character)),
            text->field ? QList<HeaderField>{*text->field} : QList<HeaderField>{}};
    }
    return std::nullopt;
}

PreparedDocument prepare(const QList<TotalizerRow> &rows, const ReductionHeader &header)
{
    PreparedDocument prepared;
    prepared.totalizadores = GeraTotalizadores(rows);
    // Every character of the document is ASCII: non-ASCII text went out as references.
    prepared.bytes = document(header, Totalizers::CalculaTotais(rows), prepared.totalizadores).toLatin1();
    prepared.refusal = failedCheck(header, Totalizers::grossSales(rows));
    prepared.fileName = NomeXml(header) + u".xml"_s;
    return prepared;
}

QStringList write(const QList<PreparedDocument> &documents, const QString &folder)
{
    QList<WholeFile::File> files;
    QStringList paths;
    for (const PreparedDocument &prepared : documents) {
        Q_ASSERT(!prepared.refusal);
        files.append({prepared.fileName, prepared.bytes});
        paths << QDir(folder).filePath(prepared.fileName);
    }
    WholeFile::write(folder, files);
    return paths;
}

QStringList write(const QList<PreparedDocument> &documents, const OutputFolder::Choice &where)
{
    try {
        return write(documents, where.folder);
    } catch (const SystemError &error) {
        if (!where.notice.isEmpty())
            throw SystemError(error.message() + u' ' + where.notice);
        if (!where.documents)
            throw;
        throw SystemError(u"%1. %2"_s.arg(OutputFolder::ProgramFolderClosed, error.message()));
    }
}

ExportOutcome GeraXml(const QList<TotalizerRow> &rows, const ReductionHeader &header, const OutputFolder::Choice &where)
{
    const PreparedDocument prepared = prepare(rows, header);
    ExportOutcome outcome{prepared.refusal, {}, prepared.totalizadores};
    if (!prepared.refusal)
        outcome.path = write({prepared}, where).constFirst();
    return outcome;
}

ExportOutcome GeraXml(const QList<TotalizerRow> &rows, const ReductionHeader &header, const QString &folder)
{
    return GeraXml(rows, header, OutputFolder::Choice{folder, false});
}

} // namespace XmlExport
