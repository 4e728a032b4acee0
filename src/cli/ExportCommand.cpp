#include "cli/ExportCommand.h"

#include "cli/CommandLine.h"
#include "cli/StagedFile.h"
#include "core/Errors.h"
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

// Types a value into its box and leaves it, as the operator does in the window.
void type(HeadlessForm &form, QStringView box, const QString &option, const QString &value)
{
    try {
        form.typeAndLeave(box, value);
    } catch (const ConversionError &) {
        throw CommandLine::UsageError(
            u"O valor de --%1, \"%2\", não é um número na forma 98765,43."_s.arg(option, value));
    }
}

} // namespace

int execute(const CommandLine::Request &request, QTextStream &out, QTextStream &err)
{
    StagedFile staged(request.file);
    staged.choose(chosenRow(staged, request));

    HeadlessForm &form = staged.form();
    type(form, u"ed_gtFinal", u"gt-final"_s, request.gtFinal);
    type(form, u"ed_nECF", u"ecf"_s, request.ecf);
    if (request.vendaBruta)
        type(form, u"ed_VendaBruta", u"venda-bruta"_s, *request.vendaBruta);

    const QString folder = request.pasta ? QDir(*request.pasta).absolutePath() : QCoreApplication::applicationDirPath();
    // The command line writes the file and says where; it opens no folder.
    const XmlExport::Environment environment{folder, [](const QString &) {}};
    if (XmlExport::GeraXml(form, form.Cds_Aliq, form.Cds, form, environment) == XmlExport::Outcome::Refused) {
        err << form.fieldText(u"Label21") << Qt::endl;
        return CommandLine::Refused;
    }
    out << QDir::toNativeSeparators(QDir(folder).filePath(XmlExport::NomeXml(form) + u".xml"_s)) << Qt::endl;
    return CommandLine::Done;
}

} // namespace ExportCommand
