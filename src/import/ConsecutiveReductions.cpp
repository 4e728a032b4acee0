#include "import/ConsecutiveReductions.h"

#include "core/Errors.h"
#include "core/MemTable.h"
#include "core/TextConventions.h"
#include "import/RecordLayout.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace ConsecutiveReductions {

std::optional<qint64> crzNumber(QStringView text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    return ok && number >= 0 ? std::optional(number) : std::nullopt;
}

QList<Member> withGrandTotals(
    const MemTable &e12, const QList<int> &rows, qint64 first, qint64 last, qint64 lastGrandTotal)
{
    const int crzField = e12.field(u"crz");
    const int userField = e12.field(u"coduser");
    const int grossSalesField = e12.field(u"vendabruta");
    const QString serial = rows.isEmpty()
        ? QString()
        : FiscalMemoryReader::unpadded(e12.textAt(rows.constFirst(), e12.field(u"nfabricacao")));

    QMap<qint64, int> byCrz;
    for (const int row : rows) {
        const std::optional<qint64> crz = crzNumber(e12.textAt(row, crzField));
        if (!crz || *crz < first || *crz > last)
            continue;
        if (byCrz.contains(*crz))
            throw ReducaoError(u"O arquivo tem duas reduções de CRZ %1 do ECF %2."_s.arg(*crz).arg(serial));
        byCrz.insert(*crz, row);
    }

    QList<Member> run;
    for (qint64 crz = first; crz <= last; ++crz) {
        const auto found = byCrz.constFind(crz);
        if (found == byCrz.cend()) {
            throw ReducaoError(u"O arquivo não tem a redução de CRZ %1 do ECF %2: o Gt Final de cada redução vem "
                               u"da seguinte, e por isso as reduções precisam ser seguidas."_s.arg(crz)
                                   .arg(serial));
        }
        if (!run.isEmpty()) {
            const QString before = e12.textAt(run.constLast().row, userField);
            const QString user = e12.textAt(*found, userField);
            if (user != before) {
                throw ReducaoError(
                    u"O nº do usuário muda de %1 para %2 na redução de CRZ %3: o grande total de outro usuário "
                    u"começa de novo; exporte as reduções de cada usuário separadamente."_s.arg(
                        before, user, QString::number(crz)));
            }
        }
        run.append({*found, crz, 0});
    }

    // From the last reduction back: each one's grand total less its gross sales is
    // the grand total of the one before.
    qint64 grandTotal = lastGrandTotal;
    for (qsizetype i = run.size() - 1; i >= 0; --i) {
        Member &member = run[i];
        if (grandTotal < 0) {
            throw ReducaoError(u"O Gt Final informado é menor que a venda bruta das reduções seguintes: o da "
                               u"redução de CRZ %1 ficaria em %2."_s.arg(member.crz)
                                   .arg(TextForms::centsText(grandTotal)));
        }
        member.grandTotal = grandTotal;
        if (i == 0)
            break;
        const QString digits = e12.textAt(member.row, grossSalesField);
        const std::optional<qint64> grossSales
            = FiscalMemoryReader::impliedCents(digits, FiscalMemoryReader::E12::GrossSales);
        if (!grossSales) {
            throw ReducaoError(u"A redução de CRZ %1 não traz na linha E12 a venda bruta do dia (\"%2\"), de que "
                               u"se tira o Gt Final da redução anterior."_s.arg(member.crz)
                                   .arg(digits));
        }
        grandTotal -= *grossSales;
    }
    return run;
}

} // namespace ConsecutiveReductions
