#include "ui/StagedReductionsModel.h"

#include "core/TextForms.h"
#include "import/ConsecutiveReductions.h"
#include "import/ReductionChoice.h"

#include <QLocale>

#include <array>

namespace {

constexpr std::array<QStringView, StagedReductionsModel::ColumnCount> Titles{u"Marca", u"Modelo", u"Nº Fabricação",
    u"Cód Usuário", u"Data", u"Cro", u"Crz", u"Coo Inicial", u"Coo Final", u"Venda Bruta", u"Nº do ECF"};

} // namespace

StagedReductionsModel::StagedReductionsModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void StagedReductionsModel::setReductions(const StagedFile &staged)
{
    beginResetModel();
    m_staged = &staged;
    m_reductions = staged.reductions();
    endResetModel();
}

int StagedReductionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_reductions.size());
}

int StagedReductionsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StagedReductionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const StagedReduction &reduction = m_reductions.at(index.row());
    switch (Column(index.column())) {
    case Marca:
        return reduction.brand;
    case Modelo:
        return reduction.model;
    case NFabricacao:
        return reduction.id.serial;
    case CodUsuario:
        return reduction.user;
    case Data:
        return QLocale().toString(reduction.date, QLocale::ShortFormat);
    case Cro:
        return reduction.cro;
    case Crz:
        return ConsecutiveReductions::crzText(reduction.id.crz);
    case CooInicial:
        return ConsecutiveReductions::cooText(ReductionChoice::cooRange(*m_staged, reduction).first);
    case CooFinal:
        return ConsecutiveReductions::cooText(ReductionChoice::cooRange(*m_staged, reduction).last);
    case VendaBruta:
        return TextForms::FormatAmount(reduction.grossSales);
    case NEcf:
        // The file does not give it.
        return QString();
    }
    return {};
}

QVariant StagedReductionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    return Titles[std::size_t(section)].toString();
}
