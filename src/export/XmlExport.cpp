#include "export/XmlExport.h"

#include "core/Errors.h"
#include "core/FieldAccess.h"
#include "core/HeaderFields.h"
#include "core/MemTable.h"
#include "core/TextConventions.h"
#include "core/Totalizers.h"

#include <QDesktopServices>
#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include <array>
#include <cmath>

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

// An amount of the document: general number text with a decimal point.
QString amount(double value)
{
    return TiraPontoeColocaVirgula(FloatToText(value));
}

QString buildDocument(const FieldAccess &fields, const QString &dataHora, double valorVendaBruta,
    const ReductionTotals &totals, const QStringList &totalizadores)
{
    auto text = [&](QStringView control) { return fields.fieldText(control); };

    const std::array<std::pair<QStringView, QString>, 25> elements{{
        {u"DataHora", dataHora},
        {u"Coo", text(u"ed_CooFinal")},
        {u"DataMovimento", dataHora},
        {u"Cro", text(u"ed_Cro")},
        {u"Crz", text(u"ed_Crz")},
        {u"GrandeTotal", TiraPontoeColocaVirgula(TiraPonto(text(u"ed_gtFinal")))},
        {u"VendaBruta", amount(valorVendaBruta)},
        {u"CancelamentoIcms", amount(totals.CancelamentoICMS)},
        {u"DescontoIcms", amount(totals.DescontoIcms)},
        {u"AcrescimoIcms", amount(totals.AcrescimoIcms)},
        {u"CancelamentoIss", amount(totals.CancelamentoIss)},
        {u"DescontoIss", amount(totals.DescontoIss)},
        {u"AcrescimoIss", amount(totals.AcrescimoIss)},
        {u"CancelamentoNf", u"0.00"_s},
        {u"DescontoNf", u"0.00"_s},
        {u"AcrescimoNf", u"0.00"_s},
        {u"NumeroFabricacao", text(u"ed_nFabricacao")},
        {u"Marca", text(u"Cb_Marca")},
        {u"NumeroUsuario", text(u"ed_codUser")},
        {u"NumeroEcf", text(u"ed_nECF")},
        {u"VersaoSB", u"010101"_s},
        {u"Modelo", text(u"Cb_Modelo")},
        {u"PermiteDescontoIss", u"true"_s},
        {u"MfAdicional", QString()}, // written as an empty element
        {u"PrimeiroCoo", text(u"ed_cooInicial")},
    }};

    QString document = u"<?xml version=\"1.0\"?>"
                       u"<EcfDadosReducaoZ xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                       u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"_s;
    for (const auto &[name, content] : elements)
        document += name == u"MfAdicional" ? u"<MfAdicional/>"_s : element(name, content);
    for (const QString &line : totalizadores)
        document += line + u"\r\n"_s;
    document += u"</EcfDadosReducaoZ>\r\n"_s;
    return document;
}

// The first check that fails, as its status-line message; empty when all pass.
QString failedCheck(FieldAccess &fields, const ReductionTotals &totals)
{
    const int empty = HeaderFields::ValidaCampos(fields);
    if (empty > 1)
        return FieldsMessage.toString();
    if (empty == 1)
        return OneFieldMessage.toString();
    if (!ValidaHora(fields.fieldText(u"medt_HoraEmissao")))
        return TimeMessage.toString();
    if (!grossSalesAgree(fields.fieldText(u"ed_VendaBruta"), totals.TotalGeral))
        return SumMessage.toString();
    if (!isFileNameSafe(fields.fieldText(u"ed_nFabricacao")) || !isFileNameSafe(fields.fieldText(u"ed_Crz")))
        return FileNameMessage.toString();
    return {};
}

// Written whole or not at all: a failure leaves an earlier file of that name as it was.
void writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QSaveFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    throw ReducaoError(u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": %3."_s.arg(
        name, QDir::toNativeSeparators(folder), file.errorString()));
}

} // namespace

bool isExported(QStringView label)
{
    return typeCode(label) != nullptr;
}

QString RetornaTotalizadorCorreto(QStringView label)
{
    const TypeCode *entry = typeCode(label);
    return entry ? entry->code.toString() : QString();
}

QStringList GeraTotalizadores(MemTable &cds)
{
    QStringList lines;
    int i = 0;
    for (cds.first(); !cds.eof(); cds.next()) {
        const QString label = cds.text(u"Totalizador");
        if (!isExported(label))
            continue;
        ++i;
        const QString id = QString::number(i);
        lines << u"<Totalizadores>"_s + element(u"Id", id) + element(u"Indice", id)
                + element(u"Percentual", TiraPontoeColocaVirgula(cds.text(u"Aliquota")))
                + element(u"Tipo", RetornaTotalizadorCorreto(label)) + element(u"Valor", amount(cds.number(u"valor")))
                + u"</Totalizadores>"_s;
    }
    return lines;
}

void fillMemo(FieldAccess &fields, const QStringList &totalizadores)
{
    QString memo;
    for (const QString &line : totalizadores)
        memo += line + u"\r\n"_s;
    fields.setFieldText(u"Memo1", memo);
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

QString NomeXml(const FieldAccess &fields)
{
    return FileNamePrefix.toString() + ShortDateDigits(fields.fieldDate(u"DateTimePicker1"))
        + fields.fieldText(u"ed_nFabricacao") + u'_' + fields.fieldText(u"ed_Crz");
}

bool grossSalesAgree(const QString &boxText, const QString &totalGeral)
{
    if (totalGeral.isEmpty())
        return false;
    const auto box = TryTextToFloat(TiraPonto(boxText));
    const auto sum = TryTextToFloat(totalGeral);
    return box && sum && std::round(*box * 100) == std::round(*sum * 100);
}

bool isFileNameSafe(QStringView text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || u"\\/:*?\"<>|"_s.contains(c))
            return false;
    }
    return true;
}

void openInFileManager(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

Outcome GeraXml(
    FieldAccess &fields, MemTable &cdsAliq, MemTable &cds, ReductionTotals &totals, const Environment &environment)
{
    cds.copyFrom(cdsAliq);
    const double valorVendaBruta = TryTextToFloat(TiraPonto(fields.fieldText(u"ed_VendaBruta"))).value_or(0);
    const QString nomeXml = NomeXml(fields);
    const QString dataHora
        = IsoDate(fields.fieldDate(u"DateTimePicker1")) + u'T' + fields.fieldText(u"medt_HoraEmissao");

    const QStringList totalizadores = GeraTotalizadores(cds);
    fillMemo(fields, totalizadores);

    Totalizers::CalculaTotais(cdsAliq, totals);
    const QString document = buildDocument(fields, dataHora, valorVendaBruta, totals, totalizadores);

    if (const QString message = failedCheck(fields, totals); !message.isEmpty()) {
        fields.setFieldText(u"Label21", message);
        return Outcome::Refused;
    }

    // Every character of the document is ASCII: non-ASCII text went out as references.
    writeFile(environment.programFolder, nomeXml + u".xml"_s, document.toLatin1());
    if (environment.openFolder)
        environment.openFolder(QDir::toNativeSeparators(environment.programFolder + u'/'));
    return Outcome::Written;
}

} // namespace XmlExport
