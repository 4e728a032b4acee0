#pragma once

#include "core/MemTable.h"
#include "core/Totalizers.h"
#include "support/FakeFields.h"

using namespace Qt::StringLiterals;

// The reduction being entered: header fields, the totalizer list, its export copy
// and the totals, as the window holds them.
struct ReductionFixture
{
    ReductionFixture()
    {
        rows.open();
        cds.open();
        fields.texts = {
            {u"Cb_Marca"_s, u"Daruma"_s},
            {u"Cb_Modelo"_s, u"MACH "_s},
            {u"ed_codUser"_s, u"1"_s},
            {u"ed_Cro"_s, u"3"_s},
            {u"ed_Crz"_s, u"0123"_s},
            {u"medt_HoraEmissao"_s, u"14:05:00"_s},
            {u"ed_VendaBruta"_s, u"0,00"_s},
            {u"ed_gtFinal"_s, u"1.234.567,89"_s},
            {u"ed_cooInicial"_s, u"004400"_s},
            {u"ed_CooFinal"_s, u"004521"_s},
            {u"ed_nFabricacao"_s, u"DR0911BR000000275968"_s},
            {u"ed_nECF"_s, u"001"_s},
            {u"Cb_TotParcial"_s, QString()},
            {u"ed_aliq"_s, u"0,00"_s},
            {u"ed_valor"_s, u"0,00"_s},
            {u"Label21"_s, QString()},
        };
        fields.dates.insert(u"DateTimePicker1"_s, QDate(2018, 7, 26));
    }

    // Chooses the category, types rate and value, and runs the add command.
    void add(const QString &category, const QString &rate, const QString &value)
    {
        fields.texts.insert(u"Cb_TotParcial"_s, category);
        fields.texts.insert(u"ed_aliq"_s, rate);
        fields.texts.insert(u"ed_valor"_s, value);
        Totalizers::addCommand(fields, rows, totals);
    }

    QStringList labels() const
    {
        QStringList result;
        for (int row = 0; row < rows.recordCount(); ++row)
            result << rows.textAt(row, rows.field(u"Totalizador"));
        return result;
    }

    FakeFields fields;
    MemTable rows{u"Cds_Aliq"_s, Totalizers::listFields()};
    MemTable cds{u"Cds"_s, Totalizers::copyFields()};
    ReductionTotals totals;
};
