#include "cli/ListCommand.h"

#include "cli/CommandLine.h"
#include "core/TextForms.h"
#include "import/FiscalMemoryReader.h"
#include "import/RecordLayout.h"
#include "import/ReductionChoice.h"
#include "import/StagedFile.h"

#include <QTextStream>

#include <array>

using namespace Qt::StringLiterals;

namespace ListCommand {

namespace {

constexpr std::array<QStringView, 11> Header{u"Nº Fabricação", u"CRZ", u"Data", u"Modelo", u"Cód Usuário", u"CRO",
    u"COO Inicial", u"COO Final", u"Venda Bruta", u"Totalizadores", u"Soma sem OPNF"};

// An amount with a decimal comma, two decimals and no thousands points.
QString amount(Money value)
{
    return TextForms::TiraPonto(TextForms::FormatAmount(value));
}

// The gross sales of the E12 line: digits with two implied decimals. Anything else
// is shown as it stands.
QString grossSalesDigits(const QString &digits)
{
    const auto cents = RecordLayout::impliedCents(digits, RecordLayout::E12::GrossSales);
    return cents ? amount(*cents) : digits;
}

// One line of tab-separated cells. A tab or a line break inside a cell would start
// another, and other control characters would drive the terminal: each is written
// escaped, and the backslash that starts an escape is written doubled.
QString cells(QStringList texts)
{
    for (QString &text : texts)
        text = CommandLine::escapeControls(text.replace(u'\\', u"\\\\"_s));
    return texts.join(u'\t');
}

} // namespace

CommandLine::Ran execute(const CommandLine::Request &request, QTextStream &out, QTextStream &)
{
    StagedFile staged;
    FiscalMemoryReader::stageWholeFile(request.file, request.nativeFile, staged);
    QStringList header;
    for (const QStringView title : Header)
        header << title.toString();
    out << cells(header) << u'\n';

    for (int row = 0; row < staged.reductionCount(); ++row) {
        const auto totals = ReductionChoice::stagedTotals(staged, staged.identity(row));
        const QStringList line{
            staged.serialNumber(row),
            staged.reductionText(row, ReductionField::crz),
            staged.reductionText(row, ReductionField::datahora),
            RecordLayout::unpadded(staged.reductionText(row, ReductionField::modelo)),
            staged.reductionText(row, ReductionField::coduser),
            staged.reductionText(row, ReductionField::cro),
            staged.reductionText(row, ReductionField::coo_inicial),
            staged.reductionText(row, ReductionField::coo_final),
            grossSalesDigits(staged.reductionText(row, ReductionField::vendabruta)),
            QString::number(totals.totalizers),
            amount(totals.grossSales),
        };
        out << cells(line) << u'\n';
    }
    return {CommandLine::Done, {}};
}

} // namespace ListCommand
