/*
 * Puts one event filter on a window and its widget tree, so a drag is examined before the widget
 * under the pointer gets it. The constructor walks the existing tree, and ChildAdded events extend
 * the watch to later widgets. A drag with exactly one local file is accepted and consumed.
 */
#include "ui/FileDrop.h"

#include <QChildEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

TFileDrop::TFileDrop(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // Where no control takes drops, the window does; where one does, the drag is
    // seen here before it.
    window->setAcceptDrops(true);
    watch(window);
}

void TFileDrop::watch(QObject *object)
{
    if (!object->isWidgetType())
        return;
    // Installing the same filter again does not double it, so a widget watched twice still reports
    // a drop once.
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

QString TFileDrop::fileOf(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

bool TFileDrop::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ChildAdded) {
        watch(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Dialogs and pop-ups can be children of the window, yet window() returns themselves, so their
    // drags are left alone.
    if (!widget || widget->window() != m_window)
        return false;
    // Qt derives the drag-enter and drag-move events from QDropEvent, so one cast serves the three
    // types.
    auto *drop = static_cast<QDropEvent *>(event);
    const QString file = fileOf(drop->mimeData());
    if (file.isEmpty())
        return false;
    // Copy tells the source to keep its file; after a move it could delete it.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        Q_EMIT fileDropped(file);
    return true;
}
