#pragma once

#include <QStringList>

// Texts that are no amount in the one grammar, whoever gives them: a box of the
// window and an option of the command line refuse each with the same sentence.
inline const QStringList RefusedAmountTexts{
    QStringLiteral("1500.50"), // a point as the decimal sign
    QStringLiteral("98765.43"), QStringLiteral("1.5"),
    QStringLiteral("1.2.3"), // points anywhere
    QStringLiteral("1234.567,00"), // a point in a group of four
    QStringLiteral("12,50,3"), // two commas
    QStringLiteral("5,"), // a comma without decimals
    QStringLiteral("1e5"), // an exponent
    QStringLiteral("1.234,5x"), // letters
    QStringLiteral("99.999.999.999.999,99"), // 16 significant digits
};
