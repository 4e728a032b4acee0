#include "ui/Artwork.h"

#include "ui/PngImage.h"

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Artwork {

namespace {

// The logo's files for the title bar (40 px at 100 %, 125 %, 150 % and 200 %); a size
// beyond them is taken from the large logo.
constexpr std::array LogoSizes{40, 50, 60, 80};

QImage picture(const QString &resource)
{
    return TPngImage::fromFile(resource).toImage();
}

} // namespace

QImage logo(int side, qreal ratio)
{
    const int pixels = std::max(1, int(std::lround(side * ratio)));
    QString file = u":/logo.png"_s;
    for (const int size : LogoSizes) {
        if (size >= pixels) {
            file = u":/logo-%1.png"_s.arg(size);
            break;
        }
    }
    QImage image = picture(file);
    if (image.width() != pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    return image;
}

QList<QImage> windowIcon()
{
    QList<QImage> sizes;
    for (const int size : {16, 24, 32, 48})
        sizes << picture(u":/appicon/icon-%1.png"_s.arg(size));
    return sizes;
}

} // namespace Artwork
