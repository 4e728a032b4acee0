#pragma once

#include <QLocale>

// Every test reads and writes numbers and dates as an operator in Brazil does.
inline void pinBrazilianLocale()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
