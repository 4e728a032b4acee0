#include "cli/ExportCommand.h"

#include "cli/CommandLine.h"
#include "cli/StagedFile.h"
#include "core/Errors.h"
#include "core/TextConventions.h"
#include "export/OutputFolder.h"
#include "export/XmlExport.h"
#include "import/ConsecutiveReductions.h"
#include "import/RecordLayout.h"
#include "import/ReductionChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <limits>
#include <set>

using namespace Qt::StringLiterals;
using CommandLine::Request;
using CommandLine::UsageError;
using ConsecutiveReductions::crzNumber;

namespace ExportCommand {

namespace {

// A reduction to export and the grand total it is given, in cents.
struct Planned
{
    int row;
    qint64 grandTotal;
};

QString shownFile(const Request &request)
{
    return QDir::toNativeSeparators(request.file);
}

// The folder the files go to: the one --pasta names, looked at before the file is
// read so that its fault is told in its own words; otherwise the program's, or the
// documents folder where the program's cannot be written.
OutputFolder::Choice outputFolder(const Request &request)
{
    if (!request.pasta)
        return OutputFolder::choose(QCoreApplication::applicationDirPath(), OutputFolder::userDocuments());
    const QFileInfo folder(*request.pasta);
    const QString shown = QDir::toNativeSeparators(*request.pasta);
    if (!folder.exists())
        throw UsageError(u"A pasta \"%1\" de --pasta não existe."_s.arg(shown));
    if (!folder.isDir())
        throw UsageError(u"\"%1\", de --pasta, é um arquivo, não uma pasta."_s.arg(shown));
    return {folder.absoluteFilePath(), false};
}

// The staged reduction of the one CRZ asked for; throws UsageError naming what is missing.
Planned chosenRow(StagedFile &staged, const Request &request)
{
    QList<int> rows;
    for (int row = 0; row < staged.reductionCount(); ++row) {
        if (crzNumber(staged.reductionText(row, u"crz")) == request.firstCrz)
            rows << row;
    }
    if (rows.isEmpty())
        throw UsageError(u"O arquivo \"%1\" não tem redução com o CRZ %2."_s.arg(shownFile(request), request.crz));
    if (request.serie) {
        const QString serie = FiscalMemoryReader::unpadded(*request.serie);
        rows.removeIf([&](int row) { return staged.serialNumber(row) != serie; });
        if (rows.isEmpty())
            throw UsageError(u"O arquivo \"%1\" não tem redução com o CRZ %2 e o nº de fabricação %3."_s.arg(
                shownFile(request), request.crz, *request.serie));
    }
    if (rows.size() > 1) {
        QStringList serials;
        for (const int row : std::as_const(rows))
            serials << staged.serialNumber(row);
        throw UsageError(u"O CRZ %1 está em reduções de mais de um ECF (%2); escolha uma com --serie."_s.arg(
            request.crz, serials.join(u", "_s)));
    }
    return {rows.constFirst(), request.gtFinal};
}

// The reductions of a range of CRZs, or all of the file's, of one serial number,
// oldest first, each with the grand total derived from the last one's.
QList<Planned> chosenRun(StagedFile &staged, const Request &request)
{
    const bool all = request.selection == Request::Selection::All;
    QList<int> rows;
    // The run of all reductions goes from the file's first CRZ to its last.
    qint64 first = all ? std::numeric_limits<qint64>::max() : request.firstCrz;
    qint64 last = all ? -1 : request.lastCrz;
    for (int row = 0; row < staged.reductionCount(); ++row) {
        if (request.serie && staged.serialNumber(row) != FiscalMemoryReader::unpadded(*request.serie))
            continue;
        const QString crzText = staged.reductionText(row, u"crz");
        const std::optional<qint64> crz = crzNumber(crzText);
        if (all) {
            // A reduction without a CRZ has no place in the run.
            if (!crz)
                throw UsageError(
                    u"O CRZ \"%1\" de uma redução do ECF %2 não é um número."_s.arg(crzText, staged.serialNumber(row)));
            first = std::min(first, *crz);
            last = std::max(last, *crz);
        } else if (!crz || *crz < first || *crz > last) {
            continue;
        }
        rows << row;
    }
    if (rows.isEmpty()) {
        const QString serial = request.serie ? u" e o nº de fabricação %1"_s.arg(*request.serie) : QString();
        if (all)
            throw UsageError(u"O arquivo \"%1\" não tem redução%2."_s.arg(shownFile(request), serial));
        throw UsageError(u"O arquivo \"%1\" não tem redução com CRZ de %2 a %3%4."_s.arg(
            shownFile(request), QString::number(request.firstCrz), QString::number(request.lastCrz), serial));
    }
    std::set<QString> serials;
    for (const int row : std::as_const(rows))
        serials.insert(staged.serialNumber(row));
    if (serials.size() > 1) {
        throw UsageError(u"O arquivo tem reduções de mais de um ECF (%1); escolha um com --serie."_s.arg(
            QStringList(serials.begin(), serials.end()).join(u", "_s)));
    }

    QList<Planned> planned;
    for (const ConsecutiveReductions::Member &member :
        ConsecutiveReductions::withGrandTotals(staged.reduction().cds_import_E12, rows, first, last, request.gtFinal))
        planned.append({member.row, member.grandTotal});
    return planned;
}

// "a", "a e b", "a, b e c".
QString listed(const QStringList &items)
{
    if (items.size() < 2)
        return items.value(0);
    return items.first(items.size() - 1).join(u", "_s) + u" e "_s + items.constLast();
}

// Where each required value comes from on the command line: the line of the file
// that carries it, and the option that gives it or stands in for the file's.
struct Source
{
    HeaderField field;
    QStringView what;
    QStringView record; // empty: no line of the file carries it
    QStringView option; // empty: only the file gives it
    std::optional<QString> Request::*given = nullptr; // an option standing in for the file
};

constexpr std::array<Source, 12> Sources{{
    {HeaderField::Marca, u"a marca", u"E01", {}},
    {HeaderField::Modelo, u"o modelo", u"E12", {}},
    {HeaderField::CodUser, u"o nº do usuário", u"E12", {}},
    {HeaderField::Cro, u"o CRO", u"E12", {}},
    {HeaderField::Crz, u"o CRZ", u"E12", {}},
    {HeaderField::HoraEmissao, u"a hora", u"E12", {}},
    {HeaderField::NFabricacao, u"o nº de fabricação", u"E12", {}},
    {HeaderField::CooInicial, u"o COO inicial", u"E10", u"--coo-inicial", &Request::cooInicial},
    {HeaderField::CooFinal, u"o COO final", u"E10", u"--coo-final", &Request::cooFinal},
    {HeaderField::NEcf, u"o Nº ECF", {}, u"--ecf"},
    {HeaderField::GtFinal, u"o Gt Final", {}, u"--gt-final"},
    {HeaderField::VendaBruta, u"a Venda Bruta", {}, u"--venda-bruta"},
}};

// The check of required values in the command line's words: the window highlights
// its empty boxes, here an option given empty is named, and so is the data that the
// file lacks, with the options that can stand in for it.
QString refusalSentence(const XmlExport::Refusal &refusal, const Request &request)
{
    if (refusal.highlight.isEmpty())
        return refusal.message;
    const bool one = request.selection == Request::Selection::One;
    QStringList lacking; // what the file lacks
    QStringList records; // the lines of the file that would carry it
    QStringList options; // the options that fill what is missing
    QStringList optionsAlone; // those that only the export of one reduction takes
    for (const HeaderField field : refusal.highlight) {
        const auto source = std::find_if(
            Sources.begin(), Sources.end(), [field](const Source &candidate) { return candidate.field == field; });
        if (source == Sources.end())
            continue;
        const bool optionGiven = source->given && (request.*source->given).has_value();
        if (!source->record.isEmpty() && !optionGiven) {
            lacking << source->what.toString();
            if (!records.contains(source->record))
                records << source->record.toString();
        }
        if (!source->option.isEmpty()) {
            // An option that stands in for the file's value goes with the export of
            // one reduction only: a run's reductions each have their own.
            QStringList &list = source->given && !one ? optionsAlone : options;
            list << u"%1 em %2"_s.arg(source->what, source->option);
        }
    }
    QStringList parts;
    if (!lacking.isEmpty()) {
        parts << u"O arquivo não traz %1 da redução (%2 %3)"_s.arg(
            listed(lacking), records.size() > 1 ? u"linhas"_s : u"linha"_s, listed(records));
    }
    if (!options.isEmpty())
        parts << (parts.isEmpty() ? u"Informe %1"_s : u"informe %1"_s).arg(listed(options));
    if (!optionsAlone.isEmpty())
        parts << u"exporte essa redução sozinha (--crz), com %1"_s.arg(listed(optionsAlone));
    return parts.join(u"; "_s) + u'.';
}

} // namespace

int execute(const Request &request, QTextStream &out, QTextStream &err)
{
    const OutputFolder::Choice folder = outputFolder(request);
    StagedFile staged(request.file, request.nativeFile);
    const bool one = request.selection == Request::Selection::One;
    const QList<Planned> planned = one ? QList<Planned>{chosenRow(staged, request)} : chosenRun(staged, request);

    // Every reduction is chosen, filled in and checked as the window would, and only
    // when all pass is anything written.
    QList<XmlExport::PreparedDocument> documents;
    for (const Planned &reduction : planned) {
        // The messages of a run say which reduction they speak of.
        const QString about
            = one ? QString() : u"CRZ %1: "_s.arg(*crzNumber(staged.reductionText(reduction.row, u"crz")));
        ReductionHeader header = staged.choose(reduction.row);
        // Told, and the export goes on: the document carries the totalizers' sum.
        if (const auto mismatch = ReductionChoice::grossSalesMismatch(staged.reduction(), reduction.row))
            err << about << *mismatch << Qt::endl;
        // The amounts as the operator types them into their boxes.
        header.gtFinal = TextForms::centsText(reduction.grandTotal);
        header.nEcf = request.ecf;
        if (request.vendaBruta)
            header.vendaBruta = TextForms::centsText(*request.vendaBruta);
        if (request.cooInicial)
            header.cooInicial = *request.cooInicial;
        if (request.cooFinal)
            header.cooFinal = *request.cooFinal;

        XmlExport::PreparedDocument document = XmlExport::prepare(staged.reduction(), header);
        if (document.refusal) {
            err << about << CommandLine::escapeControls(refusalSentence(*document.refusal, request)) << Qt::endl;
            return CommandLine::Refused;
        }
        documents << std::move(document);
    }

    // The command line writes the files and says where; it opens no folder.
    if (folder.documents)
        err << OutputFolder::ProgramFolderClosed << u"; o arquivo foi gravado na pasta de documentos."_s << Qt::endl;
    for (const QString &path : XmlExport::write(documents, folder.folder))
        out << QDir::toNativeSeparators(path) << u'\n';
    return CommandLine::Done;
}

} // namespace ExportCommand
