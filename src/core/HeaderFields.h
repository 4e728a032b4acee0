#pragma once

#include <QColor>
#include <QStringView>

#include <array>

class FieldAccess;

namespace HeaderFields {

// The light red of a required field left empty.
inline const QColor HighlightColour{255, 221, 221};

// The blank text of the masked time box.
inline constexpr QStringView BlankTime = u"  :  :  ";

// The header controls that must hold a text, in the order they are tested.
inline constexpr std::array<QStringView, 12> RequiredControls{
    u"Cb_Marca",
    u"Cb_Modelo",
    u"ed_codUser",
    u"ed_Cro",
    u"ed_cooInicial",
    u"ed_Crz",
    u"medt_HoraEmissao",
    u"ed_VendaBruta",
    u"ed_gtFinal",
    u"ed_CooFinal",
    u"ed_nFabricacao",
    u"ed_nECF",
};

// Counts the required controls found empty and paints each of them with the
// highlight colour. A text of blanks is not empty; the time box is also empty when
// it holds its blank text. Never paints a control back.
int ValidaCampos(FieldAccess &fields);

} // namespace HeaderFields
