#pragma once

#include "ui/PngImage.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

// Writes small PNG files byte by byte, so that a test chooses the colour type, bit
// depth, palette and transparency chunk exactly (QImage's writer picks its own).
namespace PngFixtures {

inline void appendBigEndian(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

inline void appendChunk(QByteArray &out, QByteArrayView type, const QByteArray &data)
{
    appendBigEndian(out, quint32(data.size()));
    const QByteArray body = type.toByteArray() + data;
    out.append(body);
    appendBigEndian(out, pngChunkCrc(body));
}

// samples: the packed pixel bytes of every row, rows one after another.
inline QByteArray encodePng(int width, int height, int bitDepth, int colorType, const QByteArray &samples,
    const QByteArray &palette = {}, const std::optional<QByteArray> &transparency = {})
{
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    const qsizetype rowBytes = (qsizetype(width) * channels * bitDepth + 7) / 8;
    Q_ASSERT(samples.size() == rowBytes * height);

    QByteArray raw;
    for (int y = 0; y < height; ++y)
        raw.append('\0').append(samples.mid(y * rowBytes, rowBytes)); // filter type None

    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    header.append(char(bitDepth)).append(char(colorType)).append(3, '\0');

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    if (!palette.isEmpty())
        appendChunk(png, "PLTE", palette);
    if (transparency)
        appendChunk(png, "tRNS", *transparency);
    appendChunk(png, "IDAT", qCompress(raw).mid(4)); // qCompress puts the length before a zlib stream
    appendChunk(png, "IEND", {});
    return png;
}

// An 8-bit RGBA file of an ARGB32 picture.
inline QByteArray rgbaPng(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray samples;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            samples.append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p))).append(char(qAlpha(p)));
        }
    }
    return encodePng(argb.width(), argb.height(), 8, 6, samples);
}

// An 8-bit palette file of an Indexed8 picture; entries with alpha below 255 go
// into a transparency chunk.
inline QByteArray palettePng(const QImage &indexed)
{
    QByteArray palette;
    QByteArray alphas;
    bool translucent = false;
    for (const QRgb entry : indexed.colorTable()) {
        palette.append(char(qRed(entry))).append(char(qGreen(entry))).append(char(qBlue(entry)));
        alphas.append(char(qAlpha(entry)));
        translucent = translucent || qAlpha(entry) != 255;
    }
    QByteArray samples;
    for (int y = 0; y < indexed.height(); ++y)
        samples.append(reinterpret_cast<const char *>(indexed.constScanLine(y)), indexed.width());
    return encodePng(indexed.width(), indexed.height(), 8, 3, samples, palette,
        translucent ? std::optional<QByteArray>(alphas) : std::nullopt);
}

inline TPngImage load(const QByteArray &png)
{
    TPngImage image;
    image.loadFromData(png);
    return image;
}

} // namespace PngFixtures
