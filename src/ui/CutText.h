#pragma once

#include <QFontMetrics>
#include <QHelpEvent>
#include <QString>
#include <QToolTip>
#include <QWidget>

// A box or a cell narrower than its text shows only its beginning; the whole text
// is then its tooltip, so what the window will write can always be read.
namespace CutText {

// True when text, in the widget's font, is wider than room.
inline bool isCut(const QWidget &widget, const QString &text, int room)
{
    return widget.fontMetrics().horizontalAdvance(text) > room;
}

// Answers a tooltip request over area of the widget: the whole text while it is cut,
// and nothing (a tooltip shown before goes) while it fits.
inline void answer(QHelpEvent *event, bool cut, const QString &text, QWidget *widget, const QRect &area = {})
{
    if (cut)
        QToolTip::showText(event->globalPos(), text, widget, area);
    else
        QToolTip::hideText();
}

// The same for a text shown in room pixels of the widget's width.
inline void answer(QHelpEvent *event, const QString &text, int room, QWidget *widget)
{
    answer(event, isCut(*widget, text, room), text, widget);
}

} // namespace CutText
