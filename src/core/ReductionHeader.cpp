#include "core/ReductionHeader.h"

namespace HeaderFields {

namespace {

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
    case HeaderField::VendaBruta:
        return &ReductionHeader::vendaBruta;
    case HeaderField::GtFinal:
        return &ReductionHeader::gtFinal;
    case HeaderField::CooInicial:
        return &ReductionHeader::cooInicial;
    case HeaderField::CooFinal:
        return &ReductionHeader::cooFinal;
    case HeaderField::NFabricacao:
        return &ReductionHeader::nFabricacao;
    case HeaderField::NEcf:
        return &ReductionHeader::nEcf;
    case HeaderField::DataHora:
    case HeaderField::DataEmissao:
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

} // namespace

bool isDate(HeaderField field)
{
    return dateMember(field) != nullptr;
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

QList<HeaderField> ValidaCampos(const ReductionHeader &header)
{
    QList<HeaderField> empty;
    for (const HeaderField field : Required) {
        const QString value = text(header, field);
        if (value.isEmpty() || (field == HeaderField::HoraEmissao && value == ReductionHeader::BlankTime))
            empty << field;
    }
    return empty;
}

} // namespace HeaderFields
