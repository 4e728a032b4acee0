#include "cli/ListCommand.h"

#include "cli/CommandLine.h"
#include "cli/StagedFile.h"
#include "core/TextConventions.h"
#include "import/RecordLayout.h"
#include "import/ReductionChoice.h"

#include <QTextStream>

#include <array>

using namespace Qt::StringLiterals;

namespace ListCommand {

namespace {

constexpr std::array<QStringView, 11> Header{u"Nº Fabricação", u"CRZ", u"Data", u"Modelo", u"Cód Usuário", u"CRO",
    u"COO Inicial", u"COO Final", u"Venda Bruta", u"Totalizadores", u"Soma sem OPNF"};

// An amount with a decimal comma, two decimals and no thousands points.
QString amount(double value)
{
    return TextForms::TiraPonto(TextForms::FormatAmount(value));
}

// The gross sales of the E12 line: digits with two implied decimals. Anything else
// is shown as it stands.
QString grossSalesDigits(const QString &digits)
{
    bool ok = !digits.isEmpty();
    qint64 cents = 0;
    for (const QChar c : digits) {
        ok = ok && c >= u'0' && c <= u'9' && cents < (qint64(1) << 58);
        cents = cents * 10 + (c.unicode() - u'0');
    }
    if (!ok)
        return digits;
    return u"%1,%2"_s.arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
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

int execute(const CommandLine::Request &request, QTextStream &out, QTextStream &)
{
    StagedFile staged(request.file, request.nativeFile);
    QStringList header;
    for (const QStringView title : Header)
        header << title.toString();
    out << cells(header) << u'\n';

    for (int row = 0; row < staged.reductionCount(); ++row) {
        const auto totals = ReductionChoice::stagedTotals(staged.reduction(), row);
        const QStringList line{
            staged.serialNumber(row),
            staged.reductionText(row, u"crz"),
            staged.reductionText(row, u"datahora"),
            FiscalMemoryReader::unpadded(staged.reductionText(row, u"modelo")),
            staged.reductionText(row, u"coduser"),
            staged.reductionText(row, u"cro"),
            staged.reductionText(row, u"coo_inicial"),
            staged.reductionText(row, u"coo_final"),
            grossSalesDigits(staged.reductionText(row, u"vendabruta")),
            QString::number(totals.totalizers),
            amount(totals.grossSales),
        };
        out << cells(line) << u'\n';
    }
    return CommandLine::Done;
}

} // namespace ListCommand
