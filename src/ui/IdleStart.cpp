#include "ui/IdleStart.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

TIdleStart::TIdleStart(QWidget *window, std::vector<std::function<void()>> tasks)
    : QObject(window)
    , m_tasks(std::move(tasks))
{
    window->installEventFilter(this);
}

bool TIdleStart::eventFilter(QObject *watched, QEvent *event)
{
    // The paint is flushed to the screen within the same pass of the event loop; a
    // timer of no interval runs once that pass is over and nothing else waits.
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            for (const std::function<void()> &task : m_tasks)
                task();
            deleteLater();
        });
    }
    return QObject::eventFilter(watched, event);
}

void layOutCharacters(const QWidget *widget)
{
    // Printable ASCII (digits, the signs of amounts and dates, letters) and the
    // letters of Portuguese.
    QString characters;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        characters += QChar(c);
    characters += u"ÀÁÂÃÇÉÊÍÓÔÕÚàáâãçéêíóôõúº"_s;
    // Drawn into an image of the window's kind and scale: the pictures of the
    // characters are kept by font and scale, for every surface of that kind.
    const qreal ratio = widget->devicePixelRatioF();
    QImage surface(QSize(8, 8) * ratio, QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(ratio);
    surface.fill(Qt::transparent);
    QPainter painter(&surface);
    painter.setFont(widget->font());
    // A character's picture is kept for each quarter of a pixel it may start at; the
    // text drawn from four starts a quarter apart leaves every character at each.
    for (int quarter = 0; quarter < 4; ++quarter)
        painter.drawText(QPointF(quarter / 4.0, 4), characters);
}
