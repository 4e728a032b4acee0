/*
 * Keeps the state of a form in two hash maps keyed by control name, one for texts and one for
 * dates. The constructor fills both from the layout table, then opens the four tables. The field
 * accessors work straight on those maps, and only typeAndLeave reformats amounts.
 */
#include "cli/HeadlessForm.h"

#include "core/HeaderFields.h"
#include "core/TextConventions.h"
#include "import/FiscalMemoryReader.h"
#include "ui/FormLayout.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The boxes that rewrite their amount when the operator leaves them.
constexpr std::array<QStringView, 4> AmountBoxes{u"ed_aliq", u"ed_gtFinal", u"ed_valor", u"ed_VendaBruta"};

} // namespace

HeadlessForm::HeadlessForm()
    : Cds_Aliq(u"Cds_Aliq"_s, Totalizers::listFields())
    , Cds(u"Cds"_s, Totalizers::copyFields())
    , cds_import_E12(u"cds_import_E12"_s, FiscalMemoryReader::e12Fields())
    , cdsTemp(u"cdsTemp"_s, FiscalMemoryReader::tempFields())
{
    // Labels get no entry, so reading one gives an empty text until something is set under its
    // name.
    for (const FormLayout::Control &control : FormLayout::Controls) {
        if (control.kind == FormLayout::Kind::DatePicker)
            m_dates.insert(control.name.toString(), FormLayout::StartDate);
        else if (control.kind != FormLayout::Kind::Label)
            m_texts.insert(control.name.toString(), control.text.toString());
    }
    // Must come after the loop, since insert replaces whatever text the layout gave this key.
    m_texts.insert(u"medt_HoraEmissao"_s, HeaderFields::BlankTime.toString());
    for (MemTable *table : {&Cds_Aliq, &Cds, &cds_import_E12, &cdsTemp})
        table->open();
}

QString HeadlessForm::fieldText(QStringView control) const
{
    return m_texts.value(control.toString());
}

void HeadlessForm::setFieldText(QStringView control, const QString &text)
{
    m_texts.insert(control.toString(), text);
}

// Colours and the focus have no one to show them to.
void HeadlessForm::setFieldColor(QStringView, const QColor &)
{ }
void HeadlessForm::setFieldFocus(QStringView)
{ }

QDate HeadlessForm::fieldDate(QStringView control) const
{
    // A name with no stored date, such as a text box's, gives a null QDate.
    return m_dates.value(control.toString());
}

void HeadlessForm::setFieldDate(QStringView control, const QDate &date)
{
    m_dates.insert(control.toString(), date);
}

void HeadlessForm::typeAndLeave(QStringView control, const QString &text)
{
    // Stored before the reformatting, which may throw.
    setFieldText(control, text);
    if (std::find(AmountBoxes.begin(), AmountBoxes.end(), control) != AmountBoxes.end())
        setFieldText(control, TextForms::ReformatAmountText(text));
}
