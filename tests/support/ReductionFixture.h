#pragma once

#include "core/Reduction.h"
#include "core/ReductionHeader.h"
#include "core/TextForms.h"
#include "core/Totalizers.h"

#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

// An amount as a box reads it, for tables of cases written as the operator types;
// a text that is no amount fails the test.
inline Money amount(const QString &text)
{
    const Outcome<Money> read = TextForms::readAmount(text, TextForms::AmountSource::Box);
    if (!read)
        qFatal("%s", qPrintable(read.refusal().message));
    return *read;
}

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
    header.gtFinal = amount(u"1.234.567,89"_s);
    header.cooInicial = u"004400"_s;
    header.cooFinal = u"004521"_s;
    header.nFabricacao = u"DR0911BR000000275968"_s;
    header.nEcf = u"001"_s;
    return header;
}

// The reduction being entered: its header and its state.
struct ReductionFixture
{
    // Chooses the category, types rate and value into their boxes, and runs the add
    // command; the gross sales it sums again go into the header, as into their box.
    // The texts must read as amounts.
    Outcome<Added> add(const QString &category, const QString &rate, const QString &value)
    {
        const Outcome<TotalizerEntry> entry = TotalizerEntry::fromBoxes(category, rate, value);
        if (!entry)
            qFatal("%s", qPrintable(entry.refusal().message));
        const Outcome<Added> added = reduction.addRow(*entry);
        if (added && added->grossSales)
            header.vendaBruta = added->grossSales;
        return added;
    }

    QStringList labels() const
    {
        QStringList result;
        for (const TotalizerRow &row : reduction.rows())
            result << row.category;
        return result;
    }

    Reduction reduction;
    ReductionHeader header = filledHeader();
};

// The rows of a list as the grid shows them, "category|rate|value", the value in
// the form the grid edits it ("1234,5").
inline QStringList listRows(const QList<TotalizerRow> &rows)
{
    QStringList shown;
    for (const TotalizerRow &row : rows) {
        shown << QStringList{row.category, TextForms::rateText(row.rate),
            row.value ? TextForms::generalNumberText(*row.value) : QString()}
                     .join(u'|');
    }
    return shown;
}
