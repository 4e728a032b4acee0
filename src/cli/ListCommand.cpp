#include "cli/ListCommand.h"

#include "cli/CommandLine.h"
#include "cli/ProgressLine.h"
#include "core/TextForms.h"
#include "import/FiscalMemoryReader.h"
#include "import/Hashing.h"
#include "import/ReductionChoice.h"
#include "import/StagedFile.h"

#include <QTextStream>

#include <array>
#include <functional>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace ListCommand {

namespace {

constexpr std::array<QStringView, 11> Header{u"Nº Fabricação", u"CRZ", u"Data", u"Modelo", u"Cód Usuário", u"CRO",
    u"COO Inicial", u"COO Final", u"Venda Bruta", u"Totalizadores", u"Soma dos Totalizadores"};

// An amount with a decimal comma, two decimals and no thousands points.
QString amount(Money value)
{
    return TextForms::TiraPonto(TextForms::FormatAmount(value));
}

// One line of tab-separated cells. A tab or a line break inside a cell would start
// another, and other control characters would drive the terminal: each is written
// escaped, and the backslash that starts an escape is written doubled. A cell without
// either, nearly every one, is written as it is.
void writeCells(QTextStream &out, const QStringList &texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out << u'\t';
        const QString &text = texts.at(i);
        out << CommandLine::escapeControls(text.contains(u'\\') ? QString(text).replace(u'\\', u"\\\\"_s) : text);
    }
    out << u'\n';
}

} // namespace

CommandLine::Ran execute(const CommandLine::Request &request, QTextStream &out, QTextStream &err,
    const CommandLine::ErrorOutput &errorOutput)
{
    StagedFile staged;
    {
        ProgressLine progress(err, errorOutput.terminal, errorOutput.progressAfter);
        FiscalMemoryReader::stageWholeFile(request.file, request.nativeFile, staged, {.progress = std::ref(progress)});
    }
    // What the file says of its reductions, each sentence once (a file cut short
    // says so of every reduction), on the error output beside the listing.
    QStringList told;
    std::unordered_set<QString, TextHash> seen;
    for (const StagedReduction &reduction : staged.reductions()) {
        for (const QString &notice : reduction.notices) {
            if (seen.insert(notice).second)
                told << notice;
        }
    }
    for (const QString &notice : std::as_const(told))
        err << CommandLine::escapeControls(notice) << Qt::endl;

    QStringList header;
    for (const QStringView title : Header)
        header << title.toString();
    writeCells(out, header);

    // Each reduction as a choice would take it.
    for (const StagedReduction &reduction : staged.reductions()) {
        const ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, reduction.id);
        const ReductionHeader &values = taken.header;
        const QStringList line{
            values.nFabricacao,
            values.crz,
            TextForms::IsoDate(values.dataHora),
            values.modelo,
            values.codUser,
            values.cro,
            values.cooInicial,
            values.cooFinal,
            amount(reduction.grossSales),
            QString::number(taken.rows.size()),
            amount(values.vendaBruta.value_or(Money())),
        };
        writeCells(out, line);
    }
    return {CommandLine::Done, {}};
}

} // namespace ListCommand
