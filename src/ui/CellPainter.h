#pragma once

#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>

// Draws a grid's cells as Qt's item delegate draws them, and keeps each drawing: a
// cell that looks as one drawn before (the same text, font, size, state, colours and
// surface) is copied from it, instead of the style laying its text out again, which
// it does several times for each cell and which is most of a grid's paint. A drawing
// is kept only where its copy gives the same pixels: on a solid background, onto an
// image of a whole device pixel ratio, moved by whole pixels at most; any other cell
// is drawn as Qt draws it.
class TCellPainter : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // A grid shows a page of some two hundred cells (some 10 KB each); past this many,
    // the drawings of pages scrolled away go.
    static constexpr qsizetype MostKept = 320;
    mutable QHash<QString, QImage> m_drawn;
};
