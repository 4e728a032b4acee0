#pragma once

#include "import/StagedFile.h"

#include <QAbstractTableModel>
#include <QList>

// The staged reductions as the grid of reductions shows them, to be chosen, not
// edited: one row per reduction in the staged file's order, the values in the text
// forms of the rest of the window (dates as the date boxes show them, the gross
// sales as the amount boxes do).
class StagedReductionsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Marca, Modelo, NFabricacao, CodUsuario, Data, Cro, Crz, CooInicial, CooFinal, VendaBruta, NEcf };
    static constexpr int ColumnCount = NEcf + 1;

    explicit StagedReductionsModel(QObject *parent = nullptr);

    // Shows the staged file's reductions in place of those shown before; the file
    // must outlive them (its COOs follow from the reductions around each one).
    void setReductions(const StagedFile &staged);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const StagedFile *m_staged = nullptr;
    QList<StagedReduction> m_reductions;
};
