#include "ui/PngImage.h"

#include <QFile>
#include <QPainter>

#include <cstring>
#include <optional>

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


// The transparent colour of a grey (one sample) or RGB (red, green, blue) file, at the
// file's bit depth.
using ColourKey = QList<quint16>;

// Qt's reader misreads a transparent colour in grey files of 2 to 8 bits (it keeps the
// keyed pixels as transparent black) and in 16-bit RGB files (it shifts the channels),
// so the transparency chunks before the image data are taken out of data and the key
// is applied afterwards. A damaged chunk or one of the wrong size goes unused, as the
// PNG reader ignores it. Chunks are walked only while their lengths fit; whatever
// follows a broken length is left for the decoder to refuse.
std::optional<ColourKey> takeColourKey(QByteArray &data, int colorType)
{
    const quint32 keySize = colorType == TPngImage::Grayscale ? 2 : 6;
    std::optional<ColourKey> key;
    qsizetype at = PngSignature.size();
    while (data.size() - at >= 12) {
        const quint32 length = bigEndian32(data, at);
        if (length > quint64(data.size() - at - 12))
            break;
        const QByteArrayView type = QByteArrayView(data).sliced(at + 4, 4);
        if (type == "IDAT")
            break;
        if (type != "tRNS") {
            at += 12 + qsizetype(length);
            continue;
        }
        const QByteArray body = data.sliced(at + 4, 4 + qsizetype(length));
        // The first intact chunk counts; the reader drops any later one as a duplicate.
        if (!key && length == keySize && pngChunkCrc(body) == bigEndian32(data, at + 8 + qsizetype(length))) {
            key.emplace();
            for (quint32 i = 0; i < keySize; i += 2)
                key->append(quint16(quint8(body[4 + i]) << 8 | quint8(body[5 + i])));
        }
        data.remove(at, 12 + qsizetype(length));
    }
    return key;
}

// Alpha 0 on every pixel whose samples equal key at full depth, alpha 255 elsewhere;
// the colours stay, so a copy made opaque shows the keyed pixels as they are.
QImage applyColourKey(const QImage &decoded, const ColourKey &key, int depth)
{
    // Qt widens every sample to 16 bits by repeating its bits (0b10 becomes 0xaaaa),
    // which is the key times this factor.
    const quint32 widen = 0xffffu / ((1u << depth) - 1);
    quint32 wanted[3];
    for (int c = 0; c < 3; ++c)
        wanted[c] = quint32(key.size() == 1 ? key[0] : key[c]) * widen;

    const QImage full = decoded.convertToFormat(QImage::Format_RGBA64);
    QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < full.height(); ++y) {
        const auto *samples = reinterpret_cast<const QRgba64 *>(full.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < full.width(); ++x) {
            const QRgba64 s = samples[x];
            if (s.red() == wanted[0] && s.green() == wanted[1] && s.blue() == wanted[2])
                line[x] &= 0x00ffffffu;
        }
    }
    return argb;
}

} // namespace

quint32 pngChunkCrc(QByteArrayView bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void TPngImage::loadFromData(const QByteArray &data)
{
    if (data.size() < HeaderEnd || !data.startsWith(PngSignature)
        || QByteArrayView(data).sliced(ChunkTypeOffset, 4) != "IHDR")
        throw notAPng();
    const int depth = quint8(data[BitDepthOffset]);
    const int type = quint8(data[ColorTypeOffset]);
    if (!validDepth(type, depth))
        throw notAPng();

    QByteArray bytes = data;
    std::optional<ColourKey> key;
    if (type == Grayscale || type == RGB)
        key = takeColourKey(bytes, type);
    const QImage decoded = QImage::fromData(bytes, "PNG");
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
        loaded.m_pixels = key ? applyColourKey(decoded, *key, depth) : decoded.convertToFormat(QImage::Format_ARGB32);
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
