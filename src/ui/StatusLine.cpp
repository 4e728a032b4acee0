#include "ui/StatusLine.h"

#include "ui/CutText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

TStatusLine::TStatusLine(QWidget *parent)
    : QLabel(parent)
{ }

// The text laid out in the line's width: as many lines as its height holds, the last
// one cut with "…" where more of the text follows.
TStatusLine::Shown TStatusLine::shown() const
{
    Shown result;
    const QString whole = text();
    if (whole.isEmpty())
        return result;
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
    const int room = std::max(1, contentsRect().height() / metrics.lineSpacing());
    QTextLayout layout(whole, font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (result.lines.size() == room - 1 && line.textStart() + line.textLength() < whole.size()) {
            // The last line the height holds takes the rest of the text, cut.
            result.lines << metrics.elidedText(whole.mid(line.textStart()), Qt::ElideRight, width);
            result.cut = true;
            break;
        }
        const QString text = whole.mid(line.textStart(), line.textLength());
        result.lines << text.trimmed();
        // A line that starts with its first word is drawn from the glyphs the layout
        // placed, which its text laid out again would place the same; one with a
        // control character (which a painter's line of text does not lay out as a
        // layout does) from its text.
        QList<QGlyphRun> glyphs;
        const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; });
        if (plain && !text.isEmpty() && !text.front().isSpace()) {
            glyphs = line.glyphRuns();
            const QPointF baseline(0, line.y() + line.ascent());
            for (QGlyphRun &run : glyphs) {
                QList<QPointF> positions = run.positions();
                for (QPointF &position : positions)
                    position -= baseline;
                run.setPositions(positions);
            }
        }
        result.glyphs << glyphs;
    }
    layout.endLayout();
    return result;
}

QStringList TStatusLine::shownLines() const
{
    return shown().lines;
}

bool TStatusLine::isCut() const
{
    return shown().cut;
}

// The lines stand in the middle of the line's height, from its left edge.
void TStatusLine::paintEvent(QPaintEvent *)
{
    const Shown lines = shown();
    if (lines.lines.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics = fontMetrics();
    const QRect area = contentsRect();
    int y = area.top() + (area.height() - int(lines.lines.size()) * metrics.lineSpacing()) / 2 + metrics.ascent();
    for (qsizetype i = 0; i < lines.lines.size(); ++i) {
        const QList<QGlyphRun> &glyphs = lines.glyphs.value(i);
        if (glyphs.isEmpty()) {
            painter.drawText(area.left(), y, lines.lines.at(i));
        } else {
            for (const QGlyphRun &run : glyphs)
                painter.drawGlyphRun(QPointF(area.left(), y), run);
        }
        y += metrics.lineSpacing();
    }
}

bool TStatusLine::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        CutText::answer(static_cast<QHelpEvent *>(event), isCut(), text(), this);
        return true;
    }
    return QLabel::event(event);
}
