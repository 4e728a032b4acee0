#include "ui/Accessibility.h"

#include "ui/PNGButton.h"

#include <QAccessibleWidget>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The status line saying what was refused.
constexpr const char *AlertProperty = "reducaozAlert";

class AccessibleImageButton : public QAccessibleWidget
{
public:
    explicit AccessibleImageButton(TPNGButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        QString result = QAccessibleWidget::text(t);
        // The caption only fills in for an empty name, so an accessible name set on the widget
        // wins.
        if (t == QAccessible::Name && result.isEmpty())
            result = button()->caption();
        return result;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &actionName) override
    {
        // Emitting the signal bypasses the widget's own input handling, so a disabled button has
        // to be ruled out here.
        if (actionName == pressAction() && button()->isEnabled())
            Q_EMIT button()->clicked();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    TPNGButton *button() const { return static_cast<TPNGButton *>(widget()); }
};

// The status line: an alert while it says what was refused, else a label.
class AccessibleStatusLine : public QAccessibleWidget
{
public:
    explicit AccessibleStatusLine(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QAccessible::Role role() const override
    {
        return widget()->property(AlertProperty).toBool() ? QAccessible::AlertMessage : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *controlFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == u"TPNGButton"_s)
        return new AccessibleImageButton(static_cast<TPNGButton *>(object));
    if (className == u"QLabel"_s && object->property(AlertProperty).isValid())
        return new AccessibleStatusLine(static_cast<QLabel *>(object));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void markInvalid(QWidget *control, bool invalid)
{
    // The accessibility of the Qt we build on (6.4) has no state for a refused value
    // (its invalid entry is left out): the box says it in its description, which a
    // screen reader reads with its name and is told of when it changes.
    const QString description = invalid ? InvalidDescription.toString() : QString();
    if (control->accessibleDescription() != description)
        control->setAccessibleDescription(description);
}

void setAlert(QLabel *statusLine, bool alert)
{
    statusLine->setProperty(AlertProperty, alert);
    if (!alert)
        return;
    // An alert is told as it appears: shown again for each sentence, which a screen
    // reader announces; and the alert itself, which Windows sounds.
    statusLine->hide();
    statusLine->show();
    QAccessibleEvent event(statusLine, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
