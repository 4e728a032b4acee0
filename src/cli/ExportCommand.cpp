#include "cli/ExportCommand.h"

#include "cli/CommandLine.h"
#include "cli/StagedFile.h"
#include "core/Errors.h"
#include "core/TextConventions.h"
#include "export/OutputFolder.h"
#include "export/XmlExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace ExportCommand {

namespace {

// A CRZ as a number: "000102" and "102" are the same reduction.
std::optional<qint64> crzNumber(QStringView text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    return ok && number >= 0 ? std::optional(number) : std::nullopt;
}

// The staged reduction the request names; throws UsageError naming what is missing.
int chosenRow(StagedFile &staged, const CommandLine::Request &request)
{
    const std::optional<qint64> wanted = crzNumber(request.crz);
    if (!wanted)
        throw CommandLine::UsageError(u"O CRZ \"%1\" não é um número."_s.arg(request.crz));
    const QString file = QDir::toNativeSeparators(request.file);

    QList<int> rows;
    for (int row = 0; row < staged.reductionCount(); ++row) {
        if (crzNumber(staged.reductionText(row, u"crz")) == wanted)
            rows << row;
    }
    if (rows.isEmpty())
        throw CommandLine::UsageError(u"O arquivo \"%1\" não tem redução com o CRZ %2."_s.arg(file, request.crz));
    if (request.serie) {
        const QString serie = StagedFile::unpadded(*request.serie);
        rows.removeIf([&](int row) { return staged.serialNumber(row) != serie; });
        if (rows.isEmpty())
            throw CommandLine::UsageError(
                u"O arquivo \"%1\" não tem redução com o CRZ %2 e o nº de fabricação %3."_s.arg(
                    file, request.crz, *request.serie));
    }
    if (rows.size() > 1) {
        QStringList serials;
        for (const int row : std::as_const(rows))
            serials << staged.serialNumber(row);
        throw CommandLine::UsageError(
            u"O CRZ %1 está em reduções de mais de um ECF (%2); escolha uma com --serie."_s.arg(
                request.crz, serials.join(u", "_s)));
    }
    return rows.constFirst();
}

// An amount as the window's box rewrites it when the operator leaves it.
QString amount(const QString &option, const QString &value)
{
    try {
        return TextForms::ReformatAmountText(value);
    } catch (const ConversionError &) {
        throw CommandLine::UsageError(
            u"O valor de --%1, \"%2\", não é um número na forma 98765,43."_s.arg(option, value));
    }
}

} // namespace

int execute(const CommandLine::Request &request, QTextStream &out, QTextStream &err)
{
    StagedFile staged(request.file);
    ReductionHeader header = staged.choose(chosenRow(staged, request));
    header.gtFinal = amount(u"gt-final"_s, request.gtFinal);
    header.nEcf = request.ecf;
    if (request.vendaBruta)
        header.vendaBruta = amount(u"venda-bruta"_s, *request.vendaBruta);

    // A folder named is the one written; otherwise the program's, or the documents
    // folder where the program's cannot be written.
    const OutputFolder::Choice where = request.pasta
        ? OutputFolder::Choice{QDir(*request.pasta).absolutePath()}
        : OutputFolder::choose(QCoreApplication::applicationDirPath(), OutputFolder::userDocuments());
    // The command line writes the file and says where; it opens no folder.
    const XmlExport::ExportOutcome outcome = XmlExport::GeraXml(staged.reduction(), header, where.folder);
    if (outcome.refusal) {
        err << outcome.refusal->message << Qt::endl;
        return CommandLine::Refused;
    }
    if (where.documents)
        err << OutputFolder::ProgramFolderClosed << u"; o arquivo foi gravado na pasta de documentos."_s << Qt::endl;
    out << QDir::toNativeSeparators(outcome.path) << Qt::endl;
    return CommandLine::Done;
}

} // namespace ExportCommand
