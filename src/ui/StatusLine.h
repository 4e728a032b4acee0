#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QList>
#include <QStringList>

// The window's status line: one sentence, or a few, on as many lines as its height
// holds, broken between words; where the text goes on past the last line, that line
// ends with "…" and the whole text is the line's tooltip. Its text is always the
// whole of it, as assistive technology reads it.
class TStatusLine : public QLabel
{
    Q_OBJECT

public:
    explicit TStatusLine(QWidget *parent = nullptr);

    // The lines shown, the last one cut where the text goes on.
    QStringList shownLines() const;
    bool isCut() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Shown
    {
        QStringList lines;
        // Each line's glyphs as the text's layout placed them, the baseline at 0,
        // where the line is drawn as laid out; none for a line drawn from its text.
        QList<QList<QGlyphRun>> glyphs;
        bool cut = false;
    };
    Shown shown() const;
};
