#pragma once

#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// What a fiscal memory file tells of a reduction that no box holds: whether its
// discounts apply to ISSQN items, and the letter of its additional fiscal memory,
// empty when it has none. A typed reduction keeps these defaults; choosing an
// imported one replaces them.
struct FileFacts
{
    bool permiteDescontoIss = true;
    QString mfAdicional;

    bool operator==(const FileFacts &) const = default;
};

// The header values of one reduction: texts for the counters and printer numbers
// (never numbers), the two dates, the time as the masked box shows it, and the two
// amounts, empty until given. A default header is the one a fresh window shows.
struct ReductionHeader
{
    // The blank text of the masked time box.
    static constexpr QStringView BlankTime = u"  :  :  ";

    QString marca;
    QString modelo;
    QString codUser;
    QDate dataHora{2018, 7, 26}; // the reduction's date
    QString cro;
    QString crz;
    QDate dataEmissao{2018, 7, 26}; // read by nothing, kept as shown
    QString horaEmissao = BlankTime.toString();
    std::optional<Money> vendaBruta = Money(); // the gross sales
    std::optional<Money> gtFinal; // the grand total
    QString cooInicial;
    QString cooFinal;
    QString nFabricacao;
    QString nEcf;
    FileFacts fileFacts;

    bool operator==(const ReductionHeader &) const = default;
};

// Names one value of the header, where a member pointer would not do: in a list of
// fields to highlight, or in a table that binds a value to a control.
enum class HeaderField {
    Marca,
    Modelo,
    CodUser,
    DataHora,
    Cro,
    Crz,
    DataEmissao,
    HoraEmissao,
    VendaBruta,
    GtFinal,
    CooInicial,
    CooFinal,
    NFabricacao,
    NEcf,
};

namespace HeaderFields {

enum class Kind { Text, Date, Amount };
Kind kindOf(HeaderField field);

// The value as the window's label names it, without its colon: "Coo Inicial".
QString caption(HeaderField field);

// Each value by the kind it is; a value of another kind reads as empty and is not set.
QString text(const ReductionHeader &header, HeaderField field);
void setText(ReductionHeader &header, HeaderField field, const QString &text);
QDate date(const ReductionHeader &header, HeaderField field);
void setDate(ReductionHeader &header, HeaderField field, const QDate &date);
std::optional<Money> amount(const ReductionHeader &header, HeaderField field);
void setAmount(ReductionHeader &header, HeaderField field, std::optional<Money> amount);

// Every value of one header taken over into another.
void copy(const ReductionHeader &from, ReductionHeader &to, HeaderField field);

// The header values that must hold a text, in the order they are tested.
inline constexpr std::array<HeaderField, 12> Required{
    HeaderField::Marca,
    HeaderField::Modelo,
    HeaderField::CodUser,
    HeaderField::Cro,
    HeaderField::CooInicial,
    HeaderField::Crz,
    HeaderField::HoraEmissao,
    HeaderField::VendaBruta,
    HeaderField::GtFinal,
    HeaderField::CooFinal,
    HeaderField::NFabricacao,
    HeaderField::NEcf,
};

// The required values found empty, in the order they are tested. A text of blanks
// is not empty; the time is also empty when it is the blank time; an amount is empty
// when none was given.
QList<HeaderField> ValidaCampos(const ReductionHeader &header);

// The dates a reduction can carry: those a fiscal printer can have recorded, which
// the window's date boxes hold.
QDate firstReductionDate();
QDate lastReductionDate();

} // namespace HeaderFields
