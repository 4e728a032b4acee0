#pragma once

#include "core/FieldAccess.h"
#include "core/MemTable.h"
#include "core/Totalizers.h"

#include <QHash>

// The window's controls and tables without the window: the controls hold their
// texts and dates, starting as the window's layout starts them, and the four tables
// are those of the window. A command line chooses an imported reduction and exports
// it through the very code the window runs, with no display.
class HeadlessForm : public FieldAccess, public ReductionTotals
{
public:
    HeadlessForm();

    QString fieldText(QStringView control) const override;
    void setFieldText(QStringView control, const QString &text) override;
    void setFieldColor(QStringView control, const QColor &colour) override;
    void setFieldFocus(QStringView control) override;
    QDate fieldDate(QStringView control) const override;
    void setFieldDate(QStringView control, const QDate &date) override;

    // Types a text into a box as the operator does, replacing what it held, and
    // leaves the box: the amount boxes are then rewritten as "#,##0.00". Throws
    // ConversionError, leaving the typed text, when an amount box's text is no number.
    void typeAndLeave(QStringView control, const QString &text);

    MemTable Cds_Aliq;
    MemTable Cds;
    MemTable cds_import_E12;
    MemTable cdsTemp;

private:
    QHash<QString, QString> m_texts;
    QHash<QString, QDate> m_dates;
};
