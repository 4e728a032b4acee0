#pragma once

#include "import/StagedFile.h"

#include <QAbstractTableModel>

// The staged reductions as the grid of reductions shows them, to be chosen, not
// edited: one row per reduction in the staged file's order, the values in the text
// forms of the rest of the window (dates as the date boxes show them, the gross
// sales as the amount boxes do, right-aligned), the COOs those a choice takes
// (ReductionChoice::cooRange). The values an operator chooses by come first; the
// printer's texts, which the reductions of a file mostly share, last.
class StagedReductionsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Data, Crz, CooInicial, CooFinal, VendaBruta, Cro, CodUsuario, NFabricacao, Modelo, Marca };
    static constexpr int ColumnCount = Marca + 1;

    explicit StagedReductionsModel(QObject *parent = nullptr);

    // Shows the reductions of the staged file, which outlives the model, in place of
    // those shown before; called again whenever the staged file has changed.
    void setStagedFile(const StagedFile *staged);

    // A text of a column as long as its longest, to size the column by: the longest
    // of the texts as written (the serial number, the CRO, the user number), the
    // largest gross sales; the dates, CRZs and COOs are all as long as the first.
    QString longestText(Column column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const StagedFile *m_staged = nullptr;
};
