/*
 * Registers a factory with Qt that wraps each image button in an accessible object, which reports
 * the button role, supplies a name and turns a press request into the button's clicked signal.
 */
#include "ui/Accessibility.h"

#include "ui/PNGButton.h"

#include <QAccessibleWidget>

using namespace Qt::StringLiterals;

namespace {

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

QAccessibleInterface *imageButtonFactory(const QString &className, QObject *object)
{
    if (className == u"TPNGButton"_s && object && object->isWidgetType())
        return new AccessibleImageButton(static_cast<TPNGButton *>(object));
    // Null lets Qt go on to other factories and the base class's name.
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(imageButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
