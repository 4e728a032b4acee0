#include "core/ReductionHeader.h"

using namespace Qt::StringLiterals;

namespace HeaderFields {

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a field is added.
QString ReductionHeader::*textMember(HeaderField field)
{
    switch (field) {
    case HeaderField::Marca:
        return &ReductionHeader::marca;
    case HeaderField::Modelo:
        return &ReductionHeader::modelo;
    case HeaderField::CodUser:
        return &ReductionHeader::codUser;
    case HeaderField::Cro:
        return &ReductionHeader::cro;
    case HeaderField::Crz:
        return &ReductionHeader::crz;
    case HeaderField::HoraEmissao:
        return &ReductionHeader::horaEmissao;
    case HeaderField::CooInicial:
        return &ReductionHeader::cooInicial;
    case HeaderField::CooFinal:
        return &ReductionHeader::cooFinal;
    case HeaderField::NFabricacao:
        return &ReductionHeader::nFabricacao;
    case HeaderField::NEcf:
        return &ReductionHeader::nEcf;
    // Dates and amounts, served by the two mappings below; they leave the switch and give null.
    case HeaderField::DataHora:
    case HeaderField::DataEmissao:
    case HeaderField::VendaBruta:
    case HeaderField::GtFinal:
        break;
    }
    return nullptr;
}

QDate ReductionHeader::*dateMember(HeaderField field)
{
    return field == HeaderField::DataHora   ? &ReductionHeader::dataHora
        : field == HeaderField::DataEmissao ? &ReductionHeader::dataEmissao
                                            : nullptr;
}

std::optional<Money> ReductionHeader::*amountMember(HeaderField field)
{
    return field == HeaderField::VendaBruta ? &ReductionHeader::vendaBruta
        : field == HeaderField::GtFinal     ? &ReductionHeader::gtFinal
                                            : nullptr;
}

} // namespace

QString caption(HeaderField field)
{
    switch (field) {
    case HeaderField::Marca:
        return u"Marca"_s;
    case HeaderField::Modelo:
        return u"Modelo"_s;
    case HeaderField::CodUser:
        return u"Cód Usuário"_s;
    case HeaderField::DataHora:
        return u"Data Hora"_s;
    case HeaderField::Cro:
        return u"Cro"_s;
    case HeaderField::Crz:
        return u"Crz"_s;
    case HeaderField::DataEmissao:
        return u"Data Emissão"_s;
    case HeaderField::HoraEmissao:
        return u"Hora"_s;
    case HeaderField::VendaBruta:
        return u"Venda Bruta"_s;
    case HeaderField::GtFinal:
        return u"Gt Final"_s;
    case HeaderField::CooInicial:
        return u"Coo Inicial"_s;
    case HeaderField::CooFinal:
        return u"Coo Final"_s;
    case HeaderField::NFabricacao:
        return u"Nº Fabricação"_s;
    case HeaderField::NEcf:
        return u"Nº ECF"_s;
    }
    return {};
}

Kind kindOf(HeaderField field)
{
    // Text is what remains when neither other mapping knows the field. A new date or amount left
    // out of its mapping would pass as a text, read as empty and ignore what is set.
    return dateMember(field) ? Kind::Date : amountMember(field) ? Kind::Amount : Kind::Text;
}

QString text(const ReductionHeader &header, HeaderField field)
{
    const auto member = textMember(field);
    return member ? header.*member : QString();
}

void setText(ReductionHeader &header, HeaderField field, const QString &text)
{
    if (const auto member = textMember(field))
        header.*member = text;
}

QDate date(const ReductionHeader &header, HeaderField field)
{
    const auto member = dateMember(field);
    return member ? header.*member : QDate();
}

void setDate(ReductionHeader &header, HeaderField field, const QDate &date)
{
    if (const auto member = dateMember(field))
        header.*member = date;
}

std::optional<Money> amount(const ReductionHeader &header, HeaderField field)
{
    const auto member = amountMember(field);
    // Empty has two meanings here: no amount was given, or the field is no amount at all. kindOf
    // tells them apart.
    return member ? header.*member : std::nullopt;
}

void setAmount(ReductionHeader &header, HeaderField field, std::optional<Money> amount)
{
    if (const auto member = amountMember(field))
        header.*member = amount;
}

void copy(const ReductionHeader &from, ReductionHeader &to, HeaderField field)
{
    // Takes over the one value that the field names. The getter and setter must be of the same
    // kind, as a setter of another kind does nothing. fileFacts has no HeaderField and is not
    // carried over by this.
    switch (kindOf(field)) {
    case Kind::Text:
        setText(to, field, text(from, field));
        break;
    case Kind::Date:
        setDate(to, field, date(from, field));
        break;
    case Kind::Amount:
        setAmount(to, field, amount(from, field));
        break;
    }
}

QList<HeaderField> ValidaCampos(const ReductionHeader &header)
{
    QList<HeaderField> empty;
    // A date must not be put in Required as things stand: it would be read through text(), come
    // back empty and be reported each time.
    for (const HeaderField field : Required) {
        // An amount of zero counts as given. A default header thus passes on vendaBruta, which
        // starts at zero, but fails on gtFinal, which starts empty, and on the time, which starts
        // as BlankTime: eleven of the twelve are reported.
        const bool isEmpty = kindOf(field) == Kind::Amount ? !amount(header, field).has_value()
                                                           : text(header, field).isEmpty()
                || (field == HeaderField::HoraEmissao && text(header, field) == ReductionHeader::BlankTime);
        if (isEmpty)
            empty << field;
    }
    return empty;
}

QDate firstReductionDate()
{
    return {1990, 1, 1};
}

QDate lastReductionDate()
{
    return {2099, 12, 31};
}

} // namespace HeaderFields
