#pragma once

#include "core/TextForms.h"

// Every test reads and writes numbers and dates as the program does: in the forms
// of Portuguese (Brazil), whatever the machine is set to.
inline void pinBrazilianLocale()
{
    TextForms::useProgramLocale();
}
