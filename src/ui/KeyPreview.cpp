#include "ui/KeyPreview.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

TKeyPreview::TKeyPreview(QWidget *window)
    : QObject(window)
{
    watch(window);
}

void TKeyPreview::watchPopup(QWidget *popup)
{
    watch(popup->window());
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
    case QEvent::KeyRelease:
        if (watched->isWindowType())
            Q_EMIT keyReleased(static_cast<QKeyEvent *>(event));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
