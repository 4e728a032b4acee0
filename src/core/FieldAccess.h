#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringView>

// The header values of a reduction live as texts in the window's controls; every
// operation reads them, by control name, at the moment it runs. This is all the
// reduction logic asks of the window, so it can run against any object that
// answers these requests.
class FieldAccess
{
public:
    virtual ~FieldAccess() = default;

    virtual QString fieldText(QStringView control) const = 0;
    virtual void setFieldText(QStringView control, const QString &text) = 0;
    virtual void setFieldColor(QStringView control, const QColor &colour) = 0;
    virtual void setFieldFocus(QStringView control) = 0;
    // The date held by a date picker; its time of day, if any, is not part of it.
    virtual QDate fieldDate(QStringView control) const = 0;
    virtual void setFieldDate(QStringView control, const QDate &date) = 0;
};
