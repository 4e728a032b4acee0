#pragma once

#include <QStringList>

// Texts that are no counter, whoever gives them: a box of the window (pasted into
// it) and an option of the command line refuse each with the same sentence.
inline const QStringList RefusedCounterTexts{
    QStringLiteral("12/2026"), // the rest of a date typed past its box
    QStringLiteral("1.234.567,89"), // an amount
    QStringLiteral("0&1"),
    QStringLiteral(" 001"), // a blank copied with the number
    QStringLiteral("-5"),
    QStringLiteral("00A1"),
    QStringLiteral("\u0661\u0662"), // digits of another script
};
