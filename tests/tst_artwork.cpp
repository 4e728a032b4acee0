#include "support/Locale.h"
#include "ui/Artwork.h"
#include "ui/PngImage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The smallest rectangle holding every pixel whose alpha is at least minAlpha.
QRect inkBounds(const QImage &picture, int minAlpha)
{
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) >= minAlpha)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

class TestArtwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }

    // Qt's image reader loads every image format plugin it finds; the program's own
    // pictures are read without it. Run first, before anything here reads an image
    // through Qt.
    void picturesReadWithoutImagePlugins()
    {
#ifdef Q_OS_LINUX
        int read = 0;
        for (const QString &folder : {u":/"_s, u":/icons"_s, u":/appicon"_s}) {
            QDirIterator pictures(folder, {u"*.png"_s}, QDir::Files);
            while (pictures.hasNext()) {
                QVERIFY(!TPngImage::fromFile(pictures.next()).isEmpty());
                ++read;
            }
        }
        QVERIFY(read >= 12);
        QFile maps(u"/proc/self/maps"_s);
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), "an image format plugin was loaded");
#else
        QSKIP("Looks at the libraries mapped into the process, which Linux lists");
#endif
    }

    void glyphsFitTheButtons_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *name : {"cross", "plus", "bin", "floppy", "folder", "pencil"})
            QTest::newRow(name) << u":/icons/%1.png"_s.arg(QLatin1StringView(name));
    }
    void glyphsFitTheButtons()
    {
        QFETCH(QString, path);
        const TPngImage glyph = TPngImage::fromFile(path);
        QCOMPARE(QSize(glyph.width(), glyph.height()), QSize(48, 48));
        QCOMPARE(glyph.colorType(), TPngImage::RGBAlpha);

        const QImage picture = glyph.toImage();
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (qAlpha(picture.pixel(x, y)) != 0)
                    QVERIFY2((picture.pixel(x, y) & 0xffffffu) == 0, "the glyph is black");

        // Visible 18 to 25 pixels across, and whole within the 23 x 23 middle that
        // every button shows (columns and rows 12 to 34), centred on (23, 23).
        const QRect visible = inkBounds(picture, 128);
        QVERIFY2(qMax(visible.width(), visible.height()) >= 18,
            qPrintable(u"%1 x %2"_s.arg(visible.width()).arg(visible.height())));
        QVERIFY2(qMax(visible.width(), visible.height()) <= 25,
            qPrintable(u"%1 x %2"_s.arg(visible.width()).arg(visible.height())));
        const QRect any = inkBounds(picture, 1);
        QVERIFY2(QRect(12, 12, 23, 23).contains(any),
            qPrintable(u"ink at %1,%2 to %3,%4"_s.arg(any.left()).arg(any.top()).arg(any.right()).arg(any.bottom())));
        const QPointF centre = QRectF(any).center() - QPointF(0.5, 0.5);
        QVERIFY2(qAbs(centre.x() - 23) <= 1 && qAbs(centre.y() - 23) <= 1,
            qPrintable(u"centred on %1,%2"_s.arg(centre.x()).arg(centre.y())));
    }

    void logoIsALightBlueDiscWithAWhiteSheet()
    {
        const TPngImage logo = TPngImage::fromFile(u":/logo.png"_s);
        QCOMPARE(QSize(logo.width(), logo.height()), QSize(512, 512));
        const QImage picture = logo.toImage();
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(picture.pixel(511, 511)), 0);
        const QRgb disc = picture.pixel(60, 256);
        QCOMPARE(qAlpha(disc), 255);
        QVERIFY(qBlue(disc) > 200 && qRed(disc) < qBlue(disc) && qGreen(disc) < qBlue(disc));
        QCOMPARE(picture.pixel(152, 256), qRgb(255, 255, 255)); // the sheet's left edge
        QCOMPARE(picture.pixel(256, 180), disc); // the sheet is an outline
    }

    // The title bar's logo at each scale: as many pixels as it covers, drawn from a
    // file of that size or scaled from the next one, never blank.
    void logoAtTheSizeShown_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("pixels");
        QTest::newRow("100 %") << 1.0 << 40;
        QTest::newRow("125 %") << 1.25 << 50;
        QTest::newRow("150 %") << 1.5 << 60;
        QTest::newRow("175 %, scaled from 80 px") << 1.75 << 70;
        QTest::newRow("200 %") << 2.0 << 80;
        QTest::newRow("300 %, scaled from the large logo") << 3.0 << 120;
    }
    void logoAtTheSizeShown()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, pixels);
        const QImage logo = Artwork::logo(40, ratio);
        QCOMPARE(logo.size(), QSize(pixels, pixels));
        QCOMPARE(logo.devicePixelRatio(), ratio);
        QCOMPARE(qAlpha(logo.pixel(0, 0)), 0);
        // The disc a little inside its left edge, as on the large logo (60 of 512).
        const QRgb disc = logo.pixel(pixels * 60 / 512 + 1, pixels / 2);
        QCOMPARE(qAlpha(disc), 255);
        QVERIFY(qBlue(disc) > 200 && qRed(disc) < qBlue(disc) && qGreen(disc) < qBlue(disc));
    }

    void programIconComesInFiveSizes()
    {
        const QList<int> sizes{16, 24, 32, 48, 256};
        QImageReader ico(QFINDTESTDATA("../resources/appicon/appicon.ico"), "ico");
        QCOMPARE(ico.imageCount(), int(sizes.size()));
        for (int i = 0; i < sizes.size(); ++i) {
            const int size = sizes[i];
            const QImage png = TPngImage::fromFile(u":/appicon/icon-%1.png"_s.arg(size)).toImage();
            QCOMPARE(png.size(), QSize(size, size));
            QCOMPARE(qAlpha(png.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(png.pixel(size / 2, size / 2)), 255);

            QVERIFY(ico.jumpToImage(i));
            // The icon reader premultiplies; compare in that form.
            const QImage entry = ico.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(entry, png.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
};

QTEST_GUILESS_MAIN(TestArtwork)
#include "tst_artwork.moc"
