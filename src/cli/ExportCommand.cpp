#include "cli/ExportCommand.h"

#include "cli/CommandLine.h"
#include "cli/ProgressLine.h"
#include "core/SystemReason.h"
#include "export/OutputFolder.h"
#include "export/XmlExport.h"
#include "import/ConsecutiveReductions.h"
#include "import/FiscalMemoryReader.h"
#include "import/ReductionChoice.h"
#include "import/ReductionSelection.h"
#include "import/StagedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <functional>

using namespace Qt::StringLiterals;
using CommandLine::Override;
using CommandLine::Request;

namespace ExportCommand {

namespace {

using Kind = ReductionSelection::Criteria::Kind;

// A reduction to export, and the grand total its run derived for it.
struct Planned
{
    ReductionId id;
    std::optional<Money> grandTotal;
};

// The folder the files go to: the one --pasta names, looked at before the file is
// read so that its fault is told in its own words; otherwise the program's, or the
// documents folder where the program's cannot be written.
Outcome<OutputFolder::Choice> outputFolder(const Request &request)
{
    if (!request.pasta)
        return OutputFolder::choose(QCoreApplication::applicationDirPath(), OutputFolder::userDocuments());
    const QString shown = QDir::toNativeSeparators(*request.pasta);
    switch (const OutputFolder::Named named = OutputFolder::inspect(*request.pasta); named.state) {
    case OutputFolder::Named::State::Missing:
        return Refusal{u"A pasta \"%1\" de --pasta não existe."_s.arg(shown)};
    case OutputFolder::Named::State::NotAFolder:
        return Refusal{u"\"%1\", de --pasta, é um arquivo, não uma pasta."_s.arg(shown)};
    case OutputFolder::Named::State::Unusable:
        return Refusal{
            u"A pasta \"%1\" de --pasta não pode ser usada: %2"_s.arg(shown, SystemReason::sentenceEnd(named.reason))};
    case OutputFolder::Named::State::Folder:
        break;
    }
    return OutputFolder::Choice{QFileInfo(*request.pasta).absoluteFilePath(), false};
}

// The reductions asked for, oldest first; a run's with the grand totals derived from
// the newest one's.
Outcome<QList<Planned>> planned(const StagedFile &staged, const Request &request)
{
    const Outcome<QList<ReductionId>> chosen = ReductionSelection::select(staged, request.selection);
    if (!chosen)
        return chosen.refusal();
    if (request.selection.kind == Kind::One)
        return QList<Planned>{{chosen->constFirst(), request.given.gtFinal}};

    // The run of all reductions goes from the file's first CRZ to its last; the
    // grand total given is the newest one's.
    const bool all = request.selection.kind == Kind::All;
    const QString serial = chosen->constFirst().serial;
    const ReductionId oldest{serial, all ? chosen->constFirst().crz : request.selection.firstCrz};
    const ReductionId newest{serial, all ? chosen->constLast().crz : request.selection.lastCrz};
    const auto run = ConsecutiveReductions::grandTotals(staged, newest, *request.given.gtFinal, oldest);
    if (!run)
        return run.refusal();
    QList<Planned> planned;
    for (qint64 crz = oldest.crz; crz <= newest.crz; ++crz)
        planned.append({{serial, crz}, run->of(crz)});
    return planned;
}

// "a", "a e b", "a, b e c".
QString listed(const QStringList &items)
{
    if (items.size() < 2)
        return items.value(0);
    return items.first(items.size() - 1).join(u", "_s) + u" e "_s + items.constLast();
}

// The lines of the file that carry each required value, where the file carries it.
struct FileSource
{
    HeaderField field;
    QStringView what;
    QStringView record;
};

constexpr std::array<FileSource, 9> FileSources{{
    {HeaderField::Marca, u"a marca", u"linha E01"},
    {HeaderField::Modelo, u"o modelo", u"linha E12"},
    {HeaderField::CodUser, u"o nº do usuário", u"linha E12"},
    {HeaderField::Cro, u"o CRO", u"linha E12"},
    {HeaderField::Crz, u"o CRZ", u"linha E12"},
    {HeaderField::HoraEmissao, u"a hora", u"linha E12"},
    {HeaderField::NFabricacao, u"o nº de fabricação", u"linha E12"},
    {HeaderField::CooInicial, u"o COO inicial", u"linha E10, ou a redução anterior"},
    {HeaderField::CooFinal, u"o COO final", u"linha E10 ou E12"},
}};

// A text of the file that the document cannot carry, with the line it stands on: the
// brand's E01 line, or the reduction's E12 line (the counters are numbers).
QString unwritableSentence(const XmlExport::UnwritableText &text, const StagedFile &staged, const ReductionId &id)
{
    const StagedReduction *reduction = staged.find(id);
    const QString line = text.field == HeaderField::Marca ? u"A linha E01 do arquivo"_s
        : reduction                                       ? u"A linha %1 do arquivo (E12)"_s.arg(reduction->line)
                                                          : u"O arquivo"_s;
    return u"%1 traz em %2 um caractere que o XML não aceita (%3)."_s.arg(
        line, text.name, XmlExport::codePoint(text.character));
}

// Whether an option's value goes to this reduction: in a run, one that a single
// reduction takes goes to that one alone.
bool takes(const Override &option, bool one, bool oldest, bool newest)
{
    switch (option.inRun) {
    case Override::InRun::Every:
        return true;
    case Override::InRun::Newest:
        return one || newest;
    case Override::InRun::Oldest:
        return one || oldest;
    case Override::InRun::Refused:
        return one;
    }
    return false;
}

// The check of required values in the command line's words: the window highlights
// its empty boxes, here the data that the file lacks is named, with the reduction's
// CRZ, and so is the option that gives it or stands in for it. oldest and newest:
// where the reduction stands in a run, whose messages begin with the CRZ.
QString refusalSentence(const Refusal &refusal, const Request &request, qint64 crz, bool oldest, bool newest)
{
    // Other checks highlight a value too (a COO range out of order); their sentence
    // stands as the window shows it.
    if (refusal.message != XmlExport::OneFieldMessage && refusal.message != XmlExport::FieldsMessage)
        return refusal.message;
    const bool one = request.selection.kind == Kind::One;
    QStringList lacking; // what the file lacks
    QStringList records; // the lines of the file that would carry it
    QStringList options; // the options that fill what is missing
    QStringList optionsAlone; // those that only the export of one reduction takes
    for (const HeaderField field : refusal.highlight) {
        const auto source = std::find_if(FileSources.begin(), FileSources.end(),
            [field](const FileSource &candidate) { return candidate.field == field; });
        const Override *option = CommandLine::overrideOf(field);
        if (source != FileSources.end() && !request.gives(field)) {
            lacking << source->what.toString();
            if (!records.contains(source->record))
                records << source->record.toString();
        }
        if (option) {
            // An option that stands in for the file's value goes to one reduction
            // only: in a run, to the one it names; any other one is exported alone.
            QStringList &list = takes(*option, one, oldest, newest) ? options : optionsAlone;
            list << u"%1 em --%2"_s.arg(option->what, option->option);
        }
    }
    QStringList parts;
    if (!lacking.isEmpty()) {
        parts << u"O arquivo não traz %1 da redução%2 (%3)"_s.arg(
            listed(lacking), one ? u" de CRZ %1"_s.arg(crz) : QString(), listed(records));
    }
    if (!options.isEmpty())
        parts << (parts.isEmpty() ? u"Informe %1"_s : u"informe %1"_s).arg(listed(options));
    if (!optionsAlone.isEmpty())
        parts << u"exporte essa redução sozinha (--crz), com %1"_s.arg(listed(optionsAlone));
    return parts.join(u"; "_s) + u'.';
}

// The reductions of a run whose recorded gross sales are not their totalizers' sum:
// what the file says of each (a code outside the table, a code read twice), then
// both figures, each line naming its CRZ. Empty when every day is whole.
QStringList divergences(const StagedFile &staged, const QList<Planned> &reductions)
{
    QStringList told;
    for (const Planned &planned : reductions) {
        const StagedReduction &reduction = *staged.find(planned.id);
        if (reduction.grossSales == reduction.totalizersGrossSales)
            continue;
        const QString about = u"CRZ %1: "_s.arg(planned.id.crz);
        for (const QString &notice : reduction.notices)
            told << about + notice;
        told << about + ReductionChoice::divergenceSentence(reduction.grossSales, reduction.totalizersGrossSales);
    }
    return told;
}

} // namespace

CommandLine::Ran execute(
    const Request &request, QTextStream &out, QTextStream &err, const CommandLine::ErrorOutput &errorOutput)
{
    const auto refuse = [&err](const QString &about, const QString &sentence, int code) {
        err << about << CommandLine::escapeControls(sentence) << Qt::endl;
        return CommandLine::Ran{code, {}};
    };
    const Outcome<OutputFolder::Choice> folder = outputFolder(request);
    if (!folder)
        return refuse({}, folder.refusal().message, CommandLine::Failed);
    StagedFile staged;
    FiscalMemoryReader::ImportSummary summary;
    {
        ProgressLine progress(err, errorOutput.terminal, errorOutput.progressAfter);
        summary = FiscalMemoryReader::stageWholeFile(
            request.file, request.nativeFile, staged, {.progress = std::ref(progress)});
    }
    const bool one = request.selection.kind == Kind::One;
    // A run takes each grand total from the day after; a file whose text ends before
    // its last line may lack the days after.
    if (!one && summary.textEnd) {
        return refuse({},
            *summary.textEnd
                + u" Com o arquivo incompleto, nenhuma redução é exportada com --todas ou uma faixa de CRZs; "
                  u"exporte uma de cada vez (--crz)."_s,
            CommandLine::Failed);
    }
    const Outcome<QList<Planned>> reductions = planned(staged, request);
    if (!reductions)
        return refuse({}, reductions.refusal().message, CommandLine::Failed);
    // A day whose totalizers do not add up to what the printer recorded (a file cut
    // short, a line lost) is not written as if whole, unless the operator says so.
    if (!request.acceptDivergence) {
        const QStringList told = divergences(staged, *reductions);
        if (!told.isEmpty()) {
            for (const QString &line : told)
                err << CommandLine::escapeControls(line) << Qt::endl;
            return refuse({},
                u"Nada foi gravado. Para gravar mesmo assim, com a soma dos totalizadores como venda bruta, use "
                u"--aceitar-divergencia."_s,
                CommandLine::Refused);
        }
    }

    // Every reduction is taken, given the options' values and checked as the window
    // would check it, and only when all pass is anything written.
    QList<XmlExport::PreparedDocument> documents;
    for (qsizetype i = 0; i < reductions->size(); ++i) {
        const Planned &planned = reductions->at(i);
        const bool oldest = i == 0;
        const bool newest = i == reductions->size() - 1;
        // The messages of a run say which reduction they speak of.
        const QString about = one ? QString() : u"CRZ %1: "_s.arg(planned.id.crz);
        ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, planned.id);
        // Told, and the export goes on: the document carries the totalizers' sum (a day
        // whose sum is not what the printer recorded only comes here when accepted).
        for (const QString &warning : std::as_const(taken.warnings))
            err << about << CommandLine::escapeControls(warning) << Qt::endl;
        ReductionHeader &header = taken.header;
        for (const HeaderField field : request.givenFields) {
            const Override *option = CommandLine::overrideOf(field);
            if (!option || takes(*option, one, oldest, newest))
                HeaderFields::copy(request.given, header, field);
        }
        header.gtFinal = planned.grandTotal;
        // A text of the file that the document cannot carry stops the command before
        // anything is written, naming the line it stands on.
        if (const std::optional<XmlExport::UnwritableText> text = XmlExport::unwritableText(header))
            return refuse(about, unwritableSentence(*text, staged, planned.id), CommandLine::Failed);

        XmlExport::PreparedDocument document = XmlExport::prepare(taken.rows, header);
        if (document.refusal)
            return refuse(
                about, refusalSentence(*document.refusal, request, planned.id.crz, oldest, newest), CommandLine::Refused);
        // The command line shows no totalizer lines, which a run of thousands of
        // documents would otherwise hold twice, the document's bytes beside them.
        document.totalizadores.clear();
        documents << std::move(document);
    }

    // The command line writes the files and says where; it opens no folder. That
    // the documents folder stood in is said once it took the files.
    CommandLine::Ran ran{CommandLine::Done, XmlExport::write(documents, *folder)};
    if (folder->documents) {
        err << OutputFolder::ProgramFolderClosed
            << (ran.written.size() > 1 ? u"; os arquivos foram gravados na pasta de documentos."_s
                                       : u"; o arquivo foi gravado na pasta de documentos."_s)
            << Qt::endl;
    }
    for (const QString &path : std::as_const(ran.written))
        out << QDir::toNativeSeparators(path) << u'\n';
    return ran;
}

} // namespace ExportCommand
