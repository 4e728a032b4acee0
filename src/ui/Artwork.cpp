/*
 * Decodes the program's pictures from its resources. Pictures are kept by resource name, and one
 * logo is kept for a single side and ratio. Decoding ahead fills both stores, so that later
 * requests for the same ones are answered from memory; a logo of other measures is decoded on each
 * request.
 */
#include "ui/Artwork.h"

#include <QHash>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Artwork {

namespace {

// The logo's files for the title bar (40 px at 100 %, 125 %, 150 % and 200 %); a size
// beyond them is taken from the large logo.
constexpr std::array LogoSizes{40, 50, 60, 80};

QImage image(const QString &resource)
{
    return TPngImage::fromFile(resource).toImage();
}

// Read only from the window's thread.
QHash<QString, TPngImage> &decodedPictures()
{
    static QHash<QString, TPngImage> pictures;
    return pictures;
}

struct DecodedLogo
{
    int side = 0;
    qreal ratio = 0;
    QImage image;
};

DecodedLogo &decodedLogo()
{
    static DecodedLogo decoded;
    return decoded;
}

QImage decodeLogo(int side, qreal ratio)
{
    const int pixels = std::max(1, int(std::lround(side * ratio)));
    QString file = u":/logo.png"_s;
    // The sizes ascend, so the first one large enough wins: a side of 40 at 1.75 needs 70 pixels
    // and takes the 80 file, scaled down, while 120 pixels leave the large logo chosen.
    for (const int size : LogoSizes) {
        if (size >= pixels) {
            file = u":/logo-%1.png"_s.arg(size);
            break;
        }
    }
    QImage logo = image(file);
    if (logo.width() != pixels)
        logo = logo.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logo.setDevicePixelRatio(ratio);
    return logo;
}

} // namespace

QImage logo(int side, qreal ratio)
{
    const DecodedLogo &decoded = decodedLogo();
    // Until decodeAhead has run, the stored side is 0, which matches no logo of a positive side.
    if (decoded.side == side && qFuzzyCompare(decoded.ratio, ratio))
        return decoded.image;
    return decodeLogo(side, ratio);
}

TPngImage picture(const QString &resource)
{
    QHash<QString, TPngImage> &pictures = decodedPictures();
    const auto found = pictures.constFind(resource);
    if (found != pictures.cend())
        return *found;
    return *pictures.insert(resource, TPngImage::fromFile(resource));
}

void decodeAhead(const QList<QString> &pictures, int logoSide, qreal ratio)
{
    for (const QString &resource : pictures)
        picture(resource);
    decodedLogo() = {logoSide, ratio, decodeLogo(logoSide, ratio)};
}

QList<QImage> windowIcon()
{
    QList<QImage> sizes;
    for (const int size : {16, 24, 32, 48})
        sizes << image(u":/appicon/icon-%1.png"_s.arg(size));
    return sizes;
}

} // namespace Artwork
