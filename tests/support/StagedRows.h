#pragma once

#include "core/TextForms.h"
#include "import/ConsecutiveReductions.h"
#include "import/StagedFile.h"

#include <QStringList>

// The staged file as lines of text, for tables of cases: each value of a record
// joined by "|".

// A staged reduction: brand, model, user, CRO, CRZ, the first COO of its detail
// tape, the gross sales, serial, date, issue date, time, its own COO, the file's
// facts (S or N, the letter), and what the file says of it, one sentence a line.
inline QString stagedReduction(const StagedReduction &reduction)
{
    return QStringList{reduction.brand, reduction.model, reduction.user, reduction.cro,
        ConsecutiveReductions::crzText(reduction.id.crz), ConsecutiveReductions::cooText(reduction.tapeFirstCoo),
        TextForms::FormatAmount(reduction.grossSales),
        reduction.id.serial, TextForms::IsoDate(reduction.date), TextForms::IsoDate(reduction.issueDate),
        reduction.issueTime, ConsecutiveReductions::cooText(reduction.coo),
        reduction.facts.permiteDescontoIss ? QStringLiteral("S") : QStringLiteral("N"), reduction.facts.mfAdicional,
        reduction.notices.join(u'\n')}
        .join(u'|');
}

inline QStringList stagedReductions(const StagedFile &staged)
{
    QStringList rows;
    for (const StagedReduction &reduction : staged.reductions())
        rows << stagedReduction(reduction);
    return rows;
}

// Each reduction's CRZ and gross sales, in the order staged.
inline QStringList stagedReductionKeys(const StagedFile &staged)
{
    QStringList rows;
    for (const StagedReduction &reduction : staged.reductions()) {
        rows << ConsecutiveReductions::crzText(reduction.id.crz) + u'|' + TextForms::FormatAmount(reduction.grossSales);
    }
    return rows;
}

// Every staged totalizer, reduction by reduction in the order staged, each in the
// order of its lines: category, rate, value, serial, CRZ, code.
inline QStringList stagedTotalizers(const StagedFile &staged)
{
    QStringList rows;
    for (const StagedReduction &reduction : staged.reductions()) {
        for (const StagedTotalizer &totalizer : staged.totalizersOf(reduction)) {
            const TotalizerCode &code = staged.code(totalizer);
            rows << QStringList{code.category, TextForms::rateText(code.rate), TextForms::generalNumberText(totalizer.value),
                reduction.id.serial, ConsecutiveReductions::crzText(reduction.id.crz), code.code}
                        .join(u'|');
        }
    }
    return rows;
}

// The same, CRZ, code and value alone.
inline QStringList stagedTotalizerKeys(const StagedFile &staged)
{
    QStringList rows;
    for (const StagedReduction &reduction : staged.reductions()) {
        for (const StagedTotalizer &totalizer : staged.totalizersOf(reduction)) {
            rows << QStringList{ConsecutiveReductions::crzText(reduction.id.crz), staged.code(totalizer).code,
                TextForms::generalNumberText(totalizer.value)}
                        .join(u'|');
        }
    }
    return rows;
}
