#include "ui/PngImage.h"

#include <QFile>
#include <QPainter>

#include <array>
#include <cstdlib>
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

// The CRC of every byte value, for the chunk checks.
constexpr std::array<quint32, 256> CrcTable = [] {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 crc = n;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        table[n] = crc;
    }
    return table;
}();

quint8 paeth(int left, int up, int upperLeft)
{
    const int p = left + up - upperLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upperLeft);
    return quint8(pa <= pb && pa <= pc ? left : pb <= pc ? up : upperLeft);
}

// The pixels of an 8-bit RGB or RGBA file without interlacing, decoded here: the
// program's own pictures are all of that kind, and Qt's reader would load every
// image format plugin to read them. RGB gives Format_RGB32 and RGBA Format_ARGB32,
// as Qt's reader does. Anything this does not read plainly (another kind of file, a
// damaged chunk, a chunk out of its place, image data of the wrong length) gives
// nothing, and the file goes to Qt's reader, which decides.
std::optional<QImage> decodePlainRgb(const QByteArray &data)
{
    const quint32 width = bigEndian32(data, WidthOffset);
    const quint32 height = bigEndian32(data, HeightOffset);
    const int type = quint8(data[ColorTypeOffset]);
    const int channels = type == TPngImage::RGBAlpha ? 4 : 3;
    // Depth, colour type, compression, filter method and interlacing.
    if (quint8(data[BitDepthOffset]) != 8 || (type != TPngImage::RGB && type != TPngImage::RGBAlpha) || data[26] != 0
        || data[27] != 0 || data[28] != 0)
        return std::nullopt;
    if (bigEndian32(data, 8) != 13 || width == 0 || height == 0 || width > 4096 || height > 4096)
        return std::nullopt;

    QByteArray compressed;
    bool ended = false;
    bool idatSeen = false;
    bool idatDone = false;
    qsizetype at = PngSignature.size();
    while (!ended) {
        if (data.size() - at < 12)
            return std::nullopt;
        const quint32 length = bigEndian32(data, at);
        if (length > quint64(data.size() - at - 12))
            return std::nullopt;
        const QByteArrayView body = QByteArrayView(data).sliced(at + 4, 4 + qsizetype(length));
        if (pngChunkCrc(body) != bigEndian32(data, at + 8 + qsizetype(length)))
            return std::nullopt;
        const QByteArrayView kind = body.first(4);
        const bool critical = (kind[0] & 0x20) == 0;
        if (kind == "IDAT") {
            if (idatDone)
                return std::nullopt;
            idatSeen = true;
            compressed.append(body.sliced(4));
        } else {
            idatDone = idatSeen;
            if (kind == "IEND")
                ended = idatSeen;
            else if (critical && !(kind == "IHDR" && at == PngSignature.size())
                && !(kind == "PLTE" && type == TPngImage::RGB && !idatSeen))
                return std::nullopt;
            if (kind == "IEND" && !ended)
                return std::nullopt;
        }
        at += 12 + qsizetype(length);
    }

    const qsizetype stride = qsizetype(width) * channels;
    const qsizetype expected = (stride + 1) * qsizetype(height);
    // qUncompress reads a zlib stream after the size it is to give.
    QByteArray sized(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        sized[i] = char(quint32(expected) >> (24 - 8 * i));
    const QByteArray raw = qUncompress(sized + compressed);
    if (raw.size() != expected)
        return std::nullopt;

    QImage image(int(width), int(height), channels == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    QByteArray previous(stride, '\0');
    QByteArray line(stride, Qt::Uninitialized);
    for (quint32 y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const quint8 *>(raw.constData()) + qsizetype(y) * (stride + 1);
        const int filter = in[0];
        ++in;
        auto *out = reinterpret_cast<quint8 *>(line.data());
        const auto *up = reinterpret_cast<const quint8 *>(previous.constData());
        for (qsizetype i = 0; i < stride; ++i) {
            const int left = i >= channels ? out[i - channels] : 0;
            const int upperLeft = i >= channels ? up[i - channels] : 0;
            switch (filter) {
            case 0:
                out[i] = in[i];
                break;
            case 1:
                out[i] = quint8(in[i] + left);
                break;
            case 2:
                out[i] = quint8(in[i] + up[i]);
                break;
            case 3:
                out[i] = quint8(in[i] + (left + up[i]) / 2);
                break;
            case 4:
                out[i] = quint8(in[i] + paeth(left, up[i], upperLeft));
                break;
            default:
                return std::nullopt;
            }
        }
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const quint8 *p = out + qsizetype(x) * channels;
            pixels[x] = qRgba(p[0], p[1], p[2], channels == 4 ? p[3] : 255);
        }
        std::swap(previous, line);
    }
    return image;
}

} // namespace

quint32 pngChunkCrc(QByteArrayView bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = CrcTable[(crc ^ quint8(byte)) & 0xffu] ^ (crc >> 8);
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
    std::optional<QImage> plain = decodePlainRgb(bytes);
    const QImage decoded = plain ? *std::move(plain) : QImage::fromData(bytes, "PNG");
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
