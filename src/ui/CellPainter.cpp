#include "ui/CellPainter.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>

#include <cmath>
#include <optional>

namespace {

// The background the view gives a cell before its delegate draws it: a solid one.
std::optional<QColor> cellBackground(const QStyleOptionViewItem &option)
{
    if (option.features & QStyleOptionViewItem::Alternate)
        return std::nullopt;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
        : option.state & QStyle::State_Active                                  ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QBrush &base = option.palette.brush(group, QPalette::Base);
    return base.style() == Qt::SolidPattern ? std::optional(base.color()) : std::nullopt;
}

// Everything the style's drawing of a cell depends on.
QString keyOf(const QStyleOptionViewItem &option, const QImage &surface, qreal ratio)
{
    QString key = option.text;
    key += QChar(0);
    key += option.font.key();
    for (const qint64 value :
        {qint64(option.rect.width()), qint64(option.rect.height()), qint64(option.state), qint64(option.features),
            qint64(option.displayAlignment), qint64(option.textElideMode), qint64(option.viewItemPosition),
            qint64(option.direction), qint64(option.palette.cacheKey()), qint64(option.backgroundBrush.style()),
            qint64(option.backgroundBrush.color().rgba()), qint64(surface.format()), qint64(std::lround(ratio))}) {
        key += QChar(0);
        key += QString::number(value);
    }
    return key;
}

} // namespace

void TCellPainter::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    // A widget's painter draws into its window's image, moved by the widget's place.
    const QPaintDevice *target = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    const auto *surface
        = target && target->devType() == QInternal::Image ? static_cast<const QImage *>(target) : nullptr;
    const qreal ratio = surface ? surface->devicePixelRatio() : 0;
    const std::optional<QColor> background = cellBackground(cell);
    const bool copied = surface && ratio == std::floor(ratio) && ratio >= 1 && background
        && painter->transform().type() <= QTransform::TxTranslate
        && painter->transform().dx() == std::floor(painter->transform().dx())
        && painter->transform().dy() == std::floor(painter->transform().dy()) && painter->opacity() == 1
        && painter->compositionMode() == QPainter::CompositionMode_SourceOver && cell.icon.isNull()
        && !(cell.features & QStyleOptionViewItem::HasCheckIndicator) && !cell.rect.isEmpty();
    if (!copied) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }

    const QString key = keyOf(cell, *surface, ratio);
    auto drawn = m_drawn.constFind(key);
    if (drawn == m_drawn.cend()) {
        QImage image(cell.rect.size() * ratio, surface->format());
        image.setDevicePixelRatio(ratio);
        image.fill(*background);
        {
            // The painter as the view hands it to the delegate.
            QPainter drawing(&image);
            drawing.setRenderHints(painter->renderHints());
            drawing.setLayoutDirection(painter->layoutDirection());
            drawing.setFont(painter->font());
            drawing.setPen(painter->pen());
            drawing.setBrush(painter->brush());
            drawing.translate(-cell.rect.topLeft());
            style->drawControl(QStyle::CE_ItemViewItem, &cell, &drawing, widget);
        }
        if (m_drawn.size() >= MostKept)
            m_drawn.clear();
        drawn = m_drawn.insert(key, image);
    }
    painter->drawImage(cell.rect.topLeft(), *drawn);
}
