#include "ui/KeyPreview.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

TKeyPreview::TKeyPreview(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    watch(window);
}

void TKeyPreview::watchPopupsOf(QWidget *control)
{
    control->installEventFilter(this);
    for (QWidget *child : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            watch(child);
    }
}

// The native window exists once the widget has been shown; it is watched from then on.
void TKeyPreview::watch(QWidget *topLevel)
{
    topLevel->installEventFilter(this);
    watchNativeWindow(topLevel);
}

void TKeyPreview::watchNativeWindow(QWidget *topLevel)
{
    if (QWindow *handle = topLevel->windowHandle())
        handle->installEventFilter(this); // a second installation replaces the first
}

bool TKeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // A pop-up that a control has just made; the window's own top-level children
        // (its dialogs and message boxes) keep their keys.
        if (watched != m_window) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType() && static_cast<QWidget *>(child)->isWindow())
                watch(static_cast<QWidget *>(child));
        }
        break;
    case QEvent::Show:
        if (watched->isWidgetType())
            watchNativeWindow(static_cast<QWidget *>(watched));
        break;
    case QEvent::KeyPress:
        if (watched->isWindowType()) {
            // The control that gets the key next starts from the key's own state.
            const bool accepted = event->isAccepted();
            event->ignore();
            Q_EMIT keyPressed(static_cast<QKeyEvent *>(event));
            const bool taken = event->isAccepted();
            event->setAccepted(accepted);
            if (taken)
                return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
