#include "ui/PngImage.h"

#include <QFile>
#include <QPainter>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView PngSignature{"\x89PNG\r\n\x1a\n", 8};

// Offsets in the file: the signature, then the IHDR chunk's length and type, then
// its data: width, height, bit depth, colour type.
constexpr qsizetype ChunkTypeOffset = 12;
constexpr qsizetype WidthOffset = 16;
constexpr qsizetype HeightOffset = 20;
constexpr qsizetype BitDepthOffset = 24;
constexpr qsizetype ColorTypeOffset = 25;
constexpr qsizetype HeaderEnd = 33; // after the IHDR data and its CRC

quint32 bigEndian32(const QByteArray &data, qsizetype offset)
{
    quint32 value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = (value << 8) | quint8(data[offset + i]);
    return value;
}

bool validDepth(int colorType, int depth)
{
    switch (colorType) {
    case TPngImage::Grayscale:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case TPngImage::Palette:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case TPngImage::RGB:
    case TPngImage::GrayscaleAlpha:
    case TPngImage::RGBAlpha:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

PngError notAPng()
{
    return PngError(u"The data is not a valid PNG image."_s);
}

} // namespace

void TPngImage::loadFromData(const QByteArray &data)
{
    if (data.size() < HeaderEnd || !data.startsWith(PngSignature)
        || QByteArrayView(data).sliced(ChunkTypeOffset, 4) != "IHDR")
        throw notAPng();
    const int depth = quint8(data[BitDepthOffset]);
    const int type = quint8(data[ColorTypeOffset]);
    if (!validDepth(type, depth))
        throw notAPng();

    const QImage decoded = QImage::fromData(data, "PNG");
    if (decoded.isNull() || quint32(decoded.width()) != bigEndian32(data, WidthOffset)
        || quint32(decoded.height()) != bigEndian32(data, HeightOffset))
        throw notAPng();

    TPngImage loaded;
    loaded.m_colorType = ColorType(type);
    loaded.m_bitDepth = quint8(depth);
    switch (loaded.m_colorType) {
    case Palette:
        // The decoder gives 1-bit palettes as Mono; both keep the file's palette.
        loaded.m_pixels = decoded.convertToFormat(QImage::Format_Indexed8);
        break;
    case GrayscaleAlpha:
    case RGBAlpha: {
        const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
        loaded.m_alpha = argb.convertToFormat(QImage::Format_Alpha8);
        loaded.m_pixels = argb.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
        break;
    }
    case Grayscale:
    case RGB:
        // A transparent colour (tRNS) arrives as pixels of alpha 0.
        loaded.m_pixels = decoded.convertToFormat(QImage::Format_ARGB32);
        break;
    }
    *this = std::move(loaded);
}

void TPngImage::loadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw PngError(u"Cannot open \"%1\": %2"_s.arg(fileName, file.errorString()));
    loadFromData(file.readAll());
}

TPngImage TPngImage::fromFile(const QString &fileName)
{
    TPngImage image;
    image.loadFromFile(fileName);
    return image;
}

void TPngImage::CreateAlpha()
{
    if (isEmpty())
        throw PngError(QString(NoHeaderMessage));
    switch (m_colorType) {
    case Grayscale:
    case RGB:
        m_alpha = QImage(m_pixels.size(), QImage::Format_Alpha8);
        for (int y = 0; y < m_alpha.height(); ++y)
            std::memset(m_alpha.scanLine(y), 255, size_t(m_alpha.width()));
        m_pixels = m_pixels.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
        m_colorType = m_colorType == Grayscale ? GrayscaleAlpha : RGBAlpha;
        if (m_bitDepth < 8)
            m_bitDepth = 8;
        break;
    case Palette: {
        QList<QRgb> table = m_pixels.colorTable();
        for (QRgb &entry : table)
            entry |= 0xff000000u;
        m_pixels.setColorTable(table);
        break;
    }
    case GrayscaleAlpha:
    case RGBAlpha:
        break;
    }
}

uchar *TPngImage::AlphaScanline(int row)
{
    if (!hasAlphaChannel() || row < 0 || row >= height())
        return nullptr;
    return m_alpha.scanLine(row);
}

const uchar *TPngImage::AlphaScanline(int row) const
{
    if (!hasAlphaChannel() || row < 0 || row >= height())
        return nullptr;
    return m_alpha.constScanLine(row);
}

QImage TPngImage::toImage() const
{
    if (isEmpty() || !hasAlphaChannel())
        return m_pixels.convertToFormat(QImage::Format_ARGB32);
    QImage image = m_pixels.copy();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *alpha = m_alpha.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = (line[x] & 0x00ffffffu) | (QRgb(alpha[x]) << 24);
    }
    return image;
}

void TPngImage::draw(QPainter &painter, QPoint topLeft) const
{
    if (!isEmpty())
        painter.drawImage(topLeft, toImage());
}

void MakeImageHalfTransparent(const TPngImage &Source, TPngImage &Dest)
{
    Dest = Source;
    Dest.CreateAlpha();
    if (Dest.colorType() == TPngImage::Palette)
        return;
    for (int y = 0; y < Source.height(); ++y) {
        uchar *alpha = Dest.AlphaScanline(y);
        for (int x = 0; x < Source.width(); ++x)
            alpha[x] = uchar(alpha[x] / 3);
    }
}
