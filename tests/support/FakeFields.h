#pragma once

#include "core/FieldAccess.h"

#include <QHash>

// Stands in for the window: control texts, colours and dates in hash tables, and
// a record of where the focus was sent.
class FakeFields : public FieldAccess
{
public:
    QString fieldText(QStringView control) const override { return texts.value(control.toString()); }
    void setFieldText(QStringView control, const QString &text) override { texts.insert(control.toString(), text); }
    void setFieldColor(QStringView control, const QColor &colour) override
    {
        colours.insert(control.toString(), colour);
    }
    void setFieldFocus(QStringView control) override { focus = control.toString(); }
    QDate fieldDate(QStringView control) const override { return dates.value(control.toString()); }
    void setFieldDate(QStringView control, const QDate &date) override { dates.insert(control.toString(), date); }

    QHash<QString, QString> texts;
    QHash<QString, QColor> colours;
    QHash<QString, QDate> dates;
    QString focus;
};
