/*
 * Turns the staged reductions into table cells on demand: no cell text is stored, and each request
 * formats a value of the StagedFile behind a borrowed pointer. Until setStagedFile supplies that
 * pointer the table has its columns but no rows. The Column enum ties the parts together, since
 * its order decides the titles, the cases of data() and the columns longestText measures.
 */
#include "ui/StagedReductionsModel.h"

#include "core/TextForms.h"
#include "import/ConsecutiveReductions.h"
#include "import/ReductionChoice.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace {

// Indexed by Column, so the order must match the enum; a title left out would compile and leave
// the last header empty.
constexpr std::array<QStringView, StagedReductionsModel::ColumnCount> Titles{u"Data", u"Crz", u"Coo Inicial",
    u"Coo Final", u"Venda Bruta", u"Cro", u"Cód Usuário", u"Nº Fabricação", u"Modelo", u"Marca"};

} // namespace

StagedReductionsModel::StagedReductionsModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void StagedReductionsModel::setStagedFile(const StagedFile *staged)
{
    // The reset runs even for the same pointer, because the file's contents may have changed
    // behind it and views must drop their old rows and indexes.
    beginResetModel();
    m_staged = staged;
    endResetModel();
}

QString StagedReductionsModel::longestText(Column column) const
{
    // Also covers a null m_staged, which is dereferenced below.
    if (rowCount() == 0)
        return {};
    const QList<StagedReduction> &reductions = m_staged->reductions();
    const auto longest = [&reductions](auto text) {
        QString found;
        for (const StagedReduction &reduction : reductions) {
            const QString &candidate = text(reduction);
            // Length is counted in characters, not pixels; on a tie the earlier text stays.
            if (candidate.size() > found.size())
                found = candidate;
        }
        return found;
    };
    switch (column) {
    case NFabricacao:
        return longest([](const StagedReduction &r) -> const QString & { return r.id.serial; });
    case Cro:
        return longest([](const StagedReduction &r) -> const QString & { return r.cro; });
    case CodUsuario:
        return longest([](const StagedReduction &r) -> const QString & { return r.user; });
    case VendaBruta: {
        Money largest;
        for (const StagedReduction &reduction : reductions)
            largest = std::max(largest, reduction.grossSales);
        return TextForms::FormatAmount(largest);
    }
    default:
        // Going through data() measures the text exactly as the grid shows it; row 0 exists here.
        return index(0, column).data().toString();
    }
}

int StagedReductionsModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() || !m_staged ? 0 : int(m_staged->reductionCount());
}

int StagedReductionsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StagedReductionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_staged)
        return {};
    // Must come before the display-role test, which would discard the alignment request.
    if (role == Qt::TextAlignmentRole && index.column() == VendaBruta)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const StagedReduction &reduction = m_staged->reduction(index.row());
    switch (Column(index.column())) {
    case Data:
        return QLocale().toString(reduction.date, QLocale::ShortFormat);
    case Crz:
        return ConsecutiveReductions::crzText(reduction.id.crz);
    case CooInicial:
        return ConsecutiveReductions::cooText(ReductionChoice::cooRange(*m_staged, reduction).first);
    case CooFinal:
        return ConsecutiveReductions::cooText(ReductionChoice::cooRange(*m_staged, reduction).last);
    case VendaBruta:
        return TextForms::FormatAmount(reduction.grossSales);
    case Cro:
        return reduction.cro;
    case CodUsuario:
        return reduction.user;
    case NFabricacao:
        return reduction.id.serial;
    case Modelo:
        return reduction.model;
    case Marca:
        return reduction.brand;
    }
    return {};
}

QVariant StagedReductionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range test protects the unchecked array access below.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    return Titles[std::size_t(section)].toString();
}
