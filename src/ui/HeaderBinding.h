#pragma once

#include "core/ReductionHeader.h"

#include <QStringView>

#include <array>

// The one place where the window's controls meet the reduction's values: each
// header value and the control that holds it, and each entry of a totalizer row and
// its box. The window reads the controls into these values when a command runs and
// shows the values the command gives back.
namespace HeaderBinding {

struct Header
{
    HeaderField field;
    QStringView control;
};

inline constexpr std::array<Header, 14> HeaderControls{{
    {HeaderField::Marca, u"Cb_Marca"},
    {HeaderField::Modelo, u"Cb_Modelo"},
    {HeaderField::CodUser, u"ed_codUser"},
    {HeaderField::DataHora, u"DateTimePicker1"},
    {HeaderField::Cro, u"ed_Cro"},
    {HeaderField::Crz, u"ed_Crz"},
    {HeaderField::DataEmissao, u"DateTimePicker2"},
    {HeaderField::HoraEmissao, u"medt_HoraEmissao"},
    {HeaderField::VendaBruta, u"ed_VendaBruta"},
    {HeaderField::GtFinal, u"ed_gtFinal"},
    {HeaderField::CooInicial, u"ed_cooInicial"},
    {HeaderField::CooFinal, u"ed_CooFinal"},
    {HeaderField::NFabricacao, u"ed_nFabricacao"},
    {HeaderField::NEcf, u"ed_nECF"},
}};

// The entry boxes of a totalizer row.
enum class EntryField { Category, Rate, Value };

struct Entry
{
    EntryField field;
    QStringView control;
};

inline constexpr std::array<Entry, 3> EntryControls{{
    {EntryField::Category, u"Cb_TotParcial"},
    {EntryField::Rate, u"ed_aliq"},
    {EntryField::Value, u"ed_valor"},
}};

// The control of a header value.
constexpr QStringView controlOf(HeaderField field)
{
    for (const Header &binding : HeaderControls) {
        if (binding.field == field)
            return binding.control;
    }
    return {};
}

// The box of an entry of a totalizer row.
constexpr QStringView controlOf(EntryField field)
{
    for (const Entry &binding : EntryControls) {
        if (binding.field == field)
            return binding.control;
    }
    return {};
}

} // namespace HeaderBinding
