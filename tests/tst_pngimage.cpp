/*
 * Checks PNG decoding, the adding of an alpha channel, fading and error reporting by feeding small
 * PNG files, built in memory, to TPngImage. The helpers at the top produce the input bytes or
 * reduce a loaded image to a short list or message that can be compared. Qt Test calls each slot
 * named with _data first to fill a table, then runs the slot of the same name once for each row.
 * Expected pixels are non-premultiplied 0xAARRGGBB values of the top row only. The tests share no
 * image: each loads its own from the fixture bytes.
 */
#include "PngFixtures.h"
#include "support/Locale.h"
#include "ui/PngImage.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace PngFixtures;

namespace {

// The first row of the picture, non-premultiplied: a fully transparent pixel still
// shows its colour.
QList<QRgb> firstRow(const TPngImage &image)
{
    const QImage picture = image.toImage();
    QList<QRgb> row;
    for (int x = 0; x < picture.width(); ++x)
        row << picture.pixel(x, 0);
    return row;
}

// An empty list means AlphaScanline gave null, which is how the tables below express a picture
// without an alpha channel. Palette pictures and pictures with a transparent colour expect it too,
// although toImage shows their transparency.
QList<int> alphaRow(const TPngImage &image)
{
    QList<int> alphas;
    if (const uchar *row = image.AlphaScanline(0)) {
        for (int x = 0; x < image.width(); ++x)
            alphas << row[x];
    }
    return alphas;
}

// Gives an empty string when nothing is thrown, so comparing with an expected message also fails
// if the operation wrongly succeeds. An exception of another type passes through to the caller.
QString errorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const PngError &error) {
        return error.message();
    }
    return {};
}

// Takes ints because values from 128 to 255 in a braced list of char would be a narrowing error
// where char is signed. The cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// A palette of two entries, three bytes each: index 0 is red and index 1 is green.
const QByteArray RedGreen = bytes({255, 0, 0, 0, 255, 0});

// The arguments of encodePng run width, height, bit depth, colour type, packed samples, then
// optionally palette and transparency data.
QByteArray greyPng()
{
    return encodePng(2, 1, 8, 0, bytes({10, 200}));
}
QByteArray rgbPng()
{
    return encodePng(2, 1, 8, 2, bytes({1, 2, 3, 4, 5, 6}));
}
// The transparency data holds one 16-bit big-endian value per channel even for 8-bit pictures, so
// 0, 1, 0, 2, 0, 3 names the colour (1, 2, 3), which is the first pixel.
QByteArray rgbKeyedPng()
{
    return encodePng(2, 1, 8, 2, bytes({1, 2, 3, 4, 5, 6}), {}, bytes({0, 1, 0, 2, 0, 3}));
}
QByteArray greyKeyedPng(const QByteArray &transparency = bytes({0, 10}))
{
    return encodePng(2, 1, 8, 0, bytes({10, 200}), {}, transparency);
}
// Samples 0 to 3, the second one transparent.
QByteArray grey2KeyedPng()
{
    // 0x1b is 00 01 10 11 in binary: four 2-bit samples in one byte, the leftmost pixel in the
    // highest bits.
    return encodePng(4, 1, 2, 0, bytes({0x1b}), {}, bytes({0, 1}));
}
// The last pixel matches the transparent colour in its high bytes only.
QByteArray rgb16KeyedPng()
{
    // The last pixel's red is 0x1213 against 0x1212 in the key. Both shrink to 0x12, so a
    // comparison made after reduction to 8 bits would wrongly make this pixel transparent.
    return encodePng(5, 1, 16, 2,
        bytes({0x12, 0x12, 0x56, 0x56, 0x9a, 0x9a, 0x13, 0x13, 0x57, 0x57, 0x9a, 0x9a, 0, 0, 0, 0, 0, 0, //
            255, 255, 255, 255, 255, 255, 0x12, 0x13, 0x56, 0x56, 0x9a, 0x9a}),
        {}, bytes({0x12, 0x12, 0x56, 0x56, 0x9a, 0x9a}));
}
QByteArray palettePng(const std::optional<QByteArray> &transparency = {})
{
    return encodePng(2, 1, 8, 3, bytes({0, 1}), RedGreen, transparency);
}
// Alphas of 0 and 2 are so low that premultiplying would destroy the colour: 4 * 2 / 255 rounds to
// 0.
QByteArray rgbaPng()
{
    return encodePng(2, 1, 8, 6, bytes({1, 2, 3, 0, 4, 5, 6, 2}));
}

// A picture whose rows make every filter's predictor matter: each channel of each
// pixel differs from its neighbours, and some steps wrap past 255.
QByteArray variedSamples(int width, int height, int channels)
{
    // For example, at y = 1 and c = 1 the sample is 212 for x = 1, and 322 & 0xff = 66 for x = 2,
    // so the step between them wraps.
    QByteArray samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                samples.append(char((x * 97 + y * 61 + c * 41 + x * y * 13) & 0xff));
    return samples;
}

// An 8-bit RGB or RGBA file of filtered rows as given (each row's filter type, then its
// bytes), the compressed data cut into chunks of at most idatSize bytes, with an
// ancillary chunk before and after it.
QByteArray pngOfRows(int width, int height, int colorType, const QByteArray &rows, qsizetype idatSize = 1 << 16)
{
    // The header is 13 bytes: two 4-byte sizes, depth, colour type, and three zeros for the
    // compression, filter and interlace methods.
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    header.append(char(8)).append(char(colorType)).append(3, '\0');
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "bKGD", bytes({0, 255, 0, 255, 0, 255}));
    // The IDAT chunks together carry one zlib stream, so a cut may fall anywhere, even inside a
    // row, and a reader has to join the pieces before or while inflating.
    const QByteArray stream = qCompress(rows).mid(4); // qCompress puts the length first
    for (qsizetype at = 0; at < stream.size(); at += idatSize)
        appendChunk(png, "IDAT", stream.mid(at, idatSize));
    // The explicit length of 13 keeps the zero byte between keyword and text; without it the array
    // would end after "Comment".
    appendChunk(png, "tEXt", QByteArray("Comment\0after", 13));
    appendChunk(png, "IEND", {});
    return png;
}

// An 8-bit RGB or RGBA file whose rows carry the given filter types, repeated over the
// rows.
QByteArray filteredPng(int width, int height, int colorType, const QList<int> &filters, qsizetype idatSize)
{
    const int channels = colorType == 6 ? 4 : 3;
    const QByteArray samples = variedSamples(width, height, channels);
    const qsizetype stride = qsizetype(width) * channels;
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        // The list starts again when it runs out: with 8 filters and 10 rows, rows 8 and 9 use the
        // first two filters again.
        const int filter = filters.at(y % filters.size());
        raw.append(char(filter));
        for (qsizetype i = 0; i < stride; ++i) {
            // Neighbours above the first row or left of the first pixel count as 0, as the PNG
            // filters require. They are read from the unfiltered samples, never from the filtered
            // bytes in raw.
            const auto at = [&](int row, qsizetype column) {
                return row < 0 || column < 0 ? 0 : int(quint8(samples[row * stride + column]));
            };
            // The left neighbour is the same channel of the previous pixel, hence a step back of a
            // whole pixel and not of one byte.
            const int left = at(y, i - channels);
            const int up = at(y - 1, i);
            const int upperLeft = at(y - 1, i - channels);
            const int p = left + up - upperLeft;
            const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upperLeft);
            // Picks the neighbour nearest to p, with ties going to left, then up, then upper left;
            // another order would not match what decoders undo. With left 61, up 97 and upper left
            // 0, p is 158 and the distances are 97, 61 and 158, so up is chosen.
            int paeth = upperLeft;
            if (pa <= pb && pa <= pc)
                paeth = left;
            else if (pb <= pc)
                paeth = up;
            // The index is the filter type, 0 to 4. The average is taken in int, so left + up
            // cannot overflow a byte before it is halved.
            const int predictors[] = {0, left, up, (left + up) / 2, paeth};
            // The cast keeps the difference modulo 256, so a negative result such as 10 - 200 is
            // stored as 66 and adding the predictor back restores 10.
            raw.append(char(at(y, i) - predictors[filter]));
        }
    }
    return pngOfRows(width, height, colorType, raw, idatSize);
}

} // namespace

class TestPngImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first test function.
    void initTestCase() { pinBrazilianLocale(); }

    void readsHeaderAndPixels_data()
    {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("colorType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<QList<QRgb>>("pixels");
        QTest::addColumn<QList<int>>("alphas");

        QTest::newRow("grey") << greyPng() << QSize(2, 1) << 0 << 8 << QList<QRgb>{0xff0a0a0a, 0xffc8c8c8}
                              << QList<int>{};
        // Each row starts on a new byte: 0xa0 gives 1, 0, 1 for the top row and 0x40 gives the
        // second row, whose pixels are not compared.
        QTest::newRow("grey, 1 bit, 3 x 2") << encodePng(3, 2, 1, 0, bytes({0xa0, 0x40})) << QSize(3, 2) << 0 << 1
                                            << QList<QRgb>{0xffffffff, 0xff000000, 0xffffffff} << QList<int>{};
        QTest::newRow("grey, 16 bits") << encodePng(2, 1, 16, 0, bytes({255, 255, 0, 0})) << QSize(2, 1) << 0 << 16
                                       << QList<QRgb>{0xffffffff, 0xff000000} << QList<int>{};
        QTest::newRow("grey with a transparent colour")
            << greyKeyedPng() << QSize(2, 1) << 0 << 8 << QList<QRgb>{0x000a0a0a, 0xffc8c8c8} << QList<int>{};
        // Samples 0 to 3 are scaled by 85 to fill 8 bits, so the transparent sample 1 shows as
        // 0x55.
        QTest::newRow("grey, 2 bits, with a transparent colour")
            << grey2KeyedPng() << QSize(4, 1) << 0 << 2 << QList<QRgb>{0xff000000, 0x00555555, 0xffaaaaaa, 0xffffffff}
            << QList<int>{};
        QTest::newRow("grey, 16 bits, transparent colour compared at 16 bits")
            << encodePng(2, 1, 16, 0, bytes({0x12, 0x34, 0x12, 0x35}), {}, bytes({0x12, 0x34})) << QSize(2, 1) << 0
            << 16 << QList<QRgb>{0x00121212, 0xff121212} << QList<int>{};
        // Changes the key from 200 to 10 after the chunk's checksum was computed: four bytes of
        // name, then the high byte, then the low byte. Either key would match one of the two
        // pixels, so two opaque pixels prove that the chunk was dropped.
        QByteArray damagedKey = greyKeyedPng(bytes({0, 200}));
        damagedKey[damagedKey.indexOf("tRNS") + 5] = char(10);
        QTest::newRow("transparency chunk damaged, ignored")
            << damagedKey << QSize(2, 1) << 0 << 8 << QList<QRgb>{0xff0a0a0a, 0xffc8c8c8} << QList<int>{};
        QTest::newRow("transparency chunk of the wrong size, ignored")
            << greyKeyedPng(bytes({0, 10, 0, 10, 0, 10})) << QSize(2, 1) << 0 << 8
            << QList<QRgb>{0xff0a0a0a, 0xffc8c8c8} << QList<int>{};
        QTest::newRow("RGB") << rgbPng() << QSize(2, 1) << 2 << 8 << QList<QRgb>{0xff010203, 0xff040506}
                             << QList<int>{};
        QTest::newRow("RGB with a transparent colour")
            << rgbKeyedPng() << QSize(2, 1) << 2 << 8 << QList<QRgb>{0x00010203, 0xff040506} << QList<int>{};
        QTest::newRow("RGB, 16 bits, with a transparent colour")
            << rgb16KeyedPng() << QSize(5, 1) << 2 << 16
            << QList<QRgb>{0x0012569a, 0xff13579a, 0xff000000, 0xffffffff, 0xff12569a} << QList<int>{};
        QTest::newRow("palette") << palettePng() << QSize(2, 1) << 3 << 8 << QList<QRgb>{0xffff0000, 0xff00ff00}
                                 << QList<int>{};
        // One alpha byte for two palette entries: it applies to entry 0, and entry 1, which has
        // none, stays opaque.
        QTest::newRow("palette with transparency")
            << palettePng(bytes({128})) << QSize(2, 1) << 3 << 8 << QList<QRgb>{0x80ff0000, 0xff00ff00} << QList<int>{};
        QTest::newRow("palette, 1 bit") << encodePng(2, 1, 1, 3, bytes({0x40}), RedGreen) << QSize(2, 1) << 3 << 1
                                        << QList<QRgb>{0xffff0000, 0xff00ff00} << QList<int>{};
        QTest::newRow("grey and alpha") << encodePng(2, 1, 8, 4, bytes({10, 128, 200, 255})) << QSize(2, 1) << 4 << 8
                                        << QList<QRgb>{0x800a0a0a, 0xffc8c8c8} << QList<int>{128, 255};
        QTest::newRow("RGBA") << rgbaPng() << QSize(2, 1) << 6 << 8 << QList<QRgb>{0x00010203, 0x02040506}
                              << QList<int>{0, 2};
        QTest::newRow("RGBA, 16 bits") << encodePng(
            1, 1, 16, 6, bytes({0x12, 0x12, 0x56, 0x56, 0x9a, 0x9a, 0x80, 0x80}))
                                       << QSize(1, 1) << 6 << 16 << QList<QRgb>{0x8012569a} << QList<int>{128};
    }
    void readsHeaderAndPixels()
    {
        QFETCH(QByteArray, png);
        QFETCH(QSize, size);
        QFETCH(int, colorType);
        QFETCH(int, bitDepth);
        QFETCH(QList<QRgb>, pixels);
        QFETCH(QList<int>, alphas);

        const TPngImage image = load(png);
        QVERIFY(!image.isEmpty());
        QCOMPARE(QSize(image.width(), image.height()), size);
        QCOMPARE(int(image.colorType()), colorType);
        QCOMPARE(image.bitDepth(), bitDepth);
        QCOMPARE(firstRow(image), pixels);
        QCOMPARE(alphaRow(image), alphas);
        // The row just past the bottom must give null, also for pictures that do have an alpha
        // channel.
        QCOMPARE(image.AlphaScanline(size.height()), nullptr);
    }

    // The program's own pictures (8-bit RGB and RGBA) are decoded without Qt's reader;
    // the pixels are those Qt's reader gives.
    void readsFilteredRowsAsQtsReaderDoes_data()
    {
        QTest::addColumn<QByteArray>("png");
        for (const int type : {2, 6}) {
            const QString kind = type == 6 ? u"RGBA"_s : u"RGB"_s;
            // Each filter is used on the top row as well, where there is no row above to predict
            // from.
            for (int filter = 0; filter <= 4; ++filter)
                QTest::addRow("%s, filter %d", qPrintable(kind), filter) << filteredPng(7, 5, type, {filter}, 1 << 16);
            QTest::addRow("%s, filters mixed, data in 3-byte chunks", qPrintable(kind))
                << filteredPng(9, 10, type, {4, 0, 3, 1, 2, 4, 4, 3}, 3);
        }
    }
    void readsFilteredRowsAsQtsReaderDoes()
    {
        QFETCH(QByteArray, png);
        // QImage treats pictures of different formats as unequal, so Qt's result is brought to
        // ARGB32 before the comparison. A failed read stays null through the conversion and is
        // caught by the next check.
        const QImage expected = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!expected.isNull());
        QCOMPARE(load(png).toImage(), expected);
    }

    void refusesWhatIsNotAPng_data()
    {
        QTest::addColumn<QByteArray>("data");
        QByteArray damaged = rgbPng();
        // Offset 6 skips the chunk name and the two-byte zlib header, so the flipped bits land in
        // the compressed data, and the stored checksum no longer matches.
        damaged[damaged.indexOf("IDAT") + 6] ^= 0x55;
        QByteArray secondChunkFirst = rgbPng();
        secondChunkFirst.replace("IHDR", "IHDX");

        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("another format") << QByteArray("GIF89a").append(40, '\0');
        // The signature and the complete IHDR chunk take 33 bytes, so 30 cuts into the header's
        // checksum.
        QTest::newRow("header cut short") << rgbPng().left(30);
        QTest::newRow("no IHDR first") << secondChunkFirst;
        QTest::newRow("colour type 5") << encodePng(2, 1, 8, 5, bytes({1, 2}));
        // Colour type 2 permits only 8 or 16 bits per channel.
        QTest::newRow("RGB of 4 bits") << encodePng(2, 1, 4, 2, bytes({1, 2, 3}));
        QTest::newRow("damaged image data") << damaged;
        // A row is 13 bytes: one filter type and three RGBA pixels of four bytes.
        QByteArray badFilter(2 * 13, '\0');
        badFilter[13] = char(5); // the second row's filter type
        QTest::newRow("filter type 5") << pngOfRows(3, 2, 6, badFilter);
        QTest::newRow("image data a row short") << pngOfRows(3, 2, 6, QByteArray(13, '\0'));
    }
    void refusesWhatIsNotAPng()
    {
        QFETCH(QByteArray, data);
        // Starts from a loaded picture so that the last check can show a failed load leaves the
        // old contents untouched.
        TPngImage image = load(rgbaPng());
        const TPngImage before = image;
        QCOMPARE(errorOf([&] { image.loadFromData(data); }), u"The data is not a valid PNG image."_s);
        QCOMPARE(image, before);
    }

    void loadsFromAFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"picture.png"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(palettePng());
        // Closing flushes the buffered bytes, which must be on disk before the path is read again.
        file.close();

        QCOMPARE(TPngImage::fromFile(path), load(palettePng()));
        const QString missing = dir.filePath(u"missing.png"_s);
        // Only the start of the message is compared; whatever follows the path is left open.
        QVERIFY(errorOf([&] { TPngImage::fromFile(missing); }).startsWith(u"Cannot open \"%1\""_s.arg(missing)));
    }

    void createAlphaGivesAnOpaqueChannel_data()
    {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<int>("colorType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<QList<QRgb>>("pixels");
        QTest::addColumn<QList<int>>("alphas");

        QTest::newRow("grey becomes grey and alpha")
            << greyPng() << 4 << 8 << QList<QRgb>{0xff0a0a0a, 0xffc8c8c8} << QList<int>{255, 255};
        QTest::newRow("grey of 1 bit becomes 8 bits") << encodePng(2, 1, 1, 0, bytes({0x80})) << 4 << 8
                                                      << QList<QRgb>{0xffffffff, 0xff000000} << QList<int>{255, 255};
        // The first pixel was the transparent colour and comes out with alpha 255, so the old key
        // must not carry over into the new channel.
        QTest::newRow("RGB loses its transparent colour")
            << rgbKeyedPng() << 6 << 8 << QList<QRgb>{0xff010203, 0xff040506} << QList<int>{255, 255};
        // A palette picture keeps colour type 3 and gains no alpha scanline; instead the alphas 0
        // and 128 of its entries both become 255.
        QTest::newRow("palette gets an opaque table")
            << palettePng(bytes({0, 128})) << 3 << 8 << QList<QRgb>{0xffff0000, 0xff00ff00} << QList<int>{};
        QTest::newRow("RGBA keeps its alpha")
            << rgbaPng() << 6 << 8 << QList<QRgb>{0x00010203, 0x02040506} << QList<int>{0, 2};
    }
    void createAlphaGivesAnOpaqueChannel()
    {
        QFETCH(QByteArray, png);
        QFETCH(int, colorType);
        QFETCH(int, bitDepth);
        QFETCH(QList<QRgb>, pixels);
        QFETCH(QList<int>, alphas);

        TPngImage image = load(png);
        image.CreateAlpha();
        QCOMPARE(int(image.colorType()), colorType);
        QCOMPARE(image.bitDepth(), bitDepth);
        QCOMPARE(firstRow(image), pixels);
        QCOMPARE(alphaRow(image), alphas);
    }

    void createAlphaNeedsAHeader()
    {
        TPngImage image;
        QCOMPARE(errorOf([&] { image.CreateAlpha(); }),
            u"This operation is not valid because the current image contains no valid header."_s);
    }

    void fadedCopyDividesAlphaByThree_data()
    {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<int>("colorType");
        QTest::addColumn<QList<QRgb>>("pixels");

        // The division drops the remainder: 255 gives 85 (0x55), 128 gives 42 (0x2a), 3 gives 1,
        // and 2, 1 and 0 give 0. The colours survive even where alpha reaches 0.
        QTest::newRow("RGBA") << encodePng(6, 1, 8, 6,
            bytes({10, 20, 30, 255, 11, 21, 31, 128, 12, 22, 32, 3, 13, 23, 33, 2, 14, 24, 34, 1, 15, 25, 35, 0}))
                              << 6
                              << QList<QRgb>{0x550a141e, 0x2a0b151f, 0x010c1620, 0x000d1721, 0x000e1822, 0x000f1923};
        QTest::newRow("grey") << greyPng() << 4 << QList<QRgb>{0x550a0a0a, 0x55c8c8c8};
        // The transparent pixel ends at 0x55 like its neighbour, because it counts as opaque
        // before the division rather than as alpha 0.
        QTest::newRow("grey with a transparent colour") << greyKeyedPng() << 4 << QList<QRgb>{0x550a0a0a, 0x55c8c8c8};
        QTest::newRow("grey, 2 bits, with a transparent colour")
            << grey2KeyedPng() << 4 << QList<QRgb>{0x55000000, 0x55555555, 0x55aaaaaa, 0x55ffffff};
        QTest::newRow("RGB") << rgbPng() << 6 << QList<QRgb>{0x55010203, 0x55040506};
        QTest::newRow("RGB with a transparent colour") << rgbKeyedPng() << 6 << QList<QRgb>{0x55010203, 0x55040506};
        QTest::newRow("RGB, 16 bits, with a transparent colour")
            << rgb16KeyedPng() << 6 << QList<QRgb>{0x5512569a, 0x5513579a, 0x55000000, 0x55ffffff, 0x5512569a};
        // There is no alpha channel to divide here, so the picture is not faded; it even loses the
        // transparency it had, as with CreateAlpha.
        QTest::newRow("palette stays opaque")
            << palettePng(bytes({0, 128})) << 3 << QList<QRgb>{0xffff0000, 0xff00ff00};
    }
    void fadedCopyDividesAlphaByThree()
    {
        QFETCH(QByteArray, png);
        QFETCH(int, colorType);
        QFETCH(QList<QRgb>, pixels);

        const TPngImage source = load(png);
        // Kept to show that fading writes to its second argument and leaves the source as it was.
        const TPngImage original = source;
        TPngImage faded;
        MakeImageHalfTransparent(source, faded);

        QCOMPARE(source, original);
        QCOMPARE(int(faded.colorType()), colorType);
        QCOMPARE(firstRow(faded), pixels);
    }

    void fadedCopyOfNothingFails()
    {
        // The target holds a picture beforehand, so finding it empty afterwards shows that the
        // failed call cleared it, unlike a failed loadFromData, which keeps the old picture.
        TPngImage faded = load(rgbaPng());
        QCOMPARE(errorOf([&] { MakeImageHalfTransparent(TPngImage(), faded); }),
            u"This operation is not valid because the current image contains no valid header."_s);
        QVERIFY(faded.isEmpty());
    }
};

// Runs the tests under QCoreApplication, which is enough for QImage and needs no display. The moc
// include that follows is required because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestPngImage)
#include "tst_pngimage.moc"
