/*
 * Tests the required controls without stopping at the first empty one, so a single call marks
 * every gap and returns 0 when there is none.
 */
#include "core/HeaderFields.h"

#include "core/FieldAccess.h"

namespace HeaderFields {

int ValidaCampos(FieldAccess &fields)
{
    int tot = 0;
    for (const QStringView control : RequiredControls) {
        const QString text = fields.fieldText(control);
        const bool empty = text.isEmpty() || (control == u"medt_HoraEmissao" && text == BlankTime);
        if (empty) {
            fields.setFieldColor(control, HighlightColour);
            ++tot;
        }
    }
    return tot;
}

} // namespace HeaderFields
