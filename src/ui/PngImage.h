#pragma once

#include "core/Errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QPoint>
#include <QString>

class QPainter;

// A PNG image that cannot do what was asked of it: no header yet, or bytes that are
// not a PNG file.
class PngError : public ReducaoError
{
public:
    using ReducaoError::ReducaoError;
};

// The CRC of a PNG chunk, computed over its type and data.
quint32 pngChunkCrc(QByteArrayView bytes);

// A PNG picture as the image buttons need it: the colour type of the file it came
// from, an alpha channel that can be added and edited row by row, and drawing with
// its transparency blended over what is already painted.
//
// The alpha channel of a grey+alpha or RGBA image is kept apart from the colours, one
// byte per pixel, so that AlphaScanline can hand out a row of it. A palette image
// keeps its palette, whose entries carry the file's transparency table; a grey or RGB
// image with a transparent colour keeps the pixels of that colour (compared at the
// file's bit depth) with their colour and an alpha of 0.
//
// Copies are independent (the pixel data is shared until one of them is changed).
class TPngImage
{
public:
    enum ColorType : quint8 {
        Grayscale = 0,
        RGB = 2,
        Palette = 3,
        GrayscaleAlpha = 4,
        RGBAlpha = 6,
    };

    static constexpr QLatin1StringView NoHeaderMessage{
        "This operation is not valid because the current image contains no valid header."};

    TPngImage() = default;

    // Replaces the content with the PNG file in data; throws PngError when the bytes
    // are not a PNG file that can be decoded, leaving the image as it was.
    void loadFromData(const QByteArray &data);
    // As loadFromData, with the bytes of a file or a resource (":/icons/cross.png").
    void loadFromFile(const QString &fileName);
    static TPngImage fromFile(const QString &fileName);

    // Empty: no header, no pixels (a new image, or one never loaded).
    bool isEmpty() const { return m_pixels.isNull(); }
    int width() const { return m_pixels.width(); }
    int height() const { return m_pixels.height(); }
    // As in the file's header; CreateAlpha turns 0 into 4 and 2 into 6.
    ColorType colorType() const { return m_colorType; }
    int bitDepth() const { return m_bitDepth; }

    // Gives the image an alpha channel: grey becomes grey+alpha and RGB becomes RGBA,
    // every pixel opaque (a transparent colour is dropped); an image with alpha keeps
    // it; a palette image gets a transparency table of 255s in place of its own.
    // Throws PngError (NoHeaderMessage) when the image is empty.
    void CreateAlpha();

    // One row of alpha bytes, width() of them; nullptr when the image has no alpha
    // channel (colour types 0, 2 and 3) or row is outside the image.
    uchar *AlphaScanline(int row);
    const uchar *AlphaScanline(int row) const;

    // The picture as non-premultiplied ARGB32; a null image when empty.
    QImage toImage() const;
    // Draws the image at its natural size with its top-left corner at topLeft,
    // blending its transparency over what the painter's device already holds.
    void draw(QPainter &painter, QPoint topLeft) const;

    friend bool operator==(const TPngImage &, const TPngImage &) = default;

private:
    bool hasAlphaChannel() const { return m_colorType == GrayscaleAlpha || m_colorType == RGBAlpha; }

    // Format_Indexed8 for palette images, else Format_ARGB32 whose alpha is 255 except
    // where a transparent colour hides a pixel; for grey+alpha and RGBA images the
    // alpha lives in m_alpha instead and m_pixels is opaque.
    QImage m_pixels;
    QImage m_alpha; // Format_Alpha8, only for colour types 4 and 6
    ColorType m_colorType = Grayscale;
    quint8 m_bitDepth = 0;
};

// Makes Dest a copy of Source faded to a third of its opacity: each alpha byte is
// divided by 3 (255 gives 85, 128 gives 42, 2 gives 0), colours are left as they are.
// A palette image has no alpha bytes to fade, so its copy ends up opaque. Throws
// PngError when Source is empty; Dest is then empty as well.
void MakeImageHalfTransparent(const TPngImage &Source, TPngImage &Dest);
