#pragma once

#include "core/MemTable.h"
#include "core/Reduction.h"
#include "core/ReductionHeader.h"

#include <QStringList>

using namespace Qt::StringLiterals;

// A header with every value filled as an operator types it.
inline ReductionHeader filledHeader()
{
    ReductionHeader header;
    header.marca = u"Daruma"_s;
    header.modelo = u"MACH "_s;
    header.codUser = u"1"_s;
    header.cro = u"3"_s;
    header.crz = u"0123"_s;
    header.horaEmissao = u"14:05:00"_s;
    header.gtFinal = u"1.234.567,89"_s;
    header.cooInicial = u"004400"_s;
    header.cooFinal = u"004521"_s;
    header.nFabricacao = u"DR0911BR000000275968"_s;
    header.nEcf = u"001"_s;
    return header;
}

// The reduction being entered: its header and its state.
struct ReductionFixture
{
    // Chooses the category, types rate and value, and runs the add command.
    AddOutcome add(const QString &category, const QString &rate, const QString &value)
    {
        const AddOutcome outcome = reduction.addRow({category, rate, value});
        if (outcome.grossSales)
            header.vendaBruta = *outcome.grossSales;
        return outcome;
    }

    QStringList labels() const
    {
        QStringList result;
        for (int row = 0; row < rows.recordCount(); ++row)
            result << rows.textAt(row, rows.field(u"Totalizador"));
        return result;
    }

    Reduction reduction;
    MemTable &rows{reduction.Cds_Aliq};
    MemTable &cds{reduction.Cds};
    ReductionHeader header = filledHeader();
};
