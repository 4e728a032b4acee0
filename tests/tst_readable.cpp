#include "support/Locale.h"
#include "support/TestData.h"
#include "ui/DBGrid.h"
#include "ui/Edit.h"
#include "ui/FocusRing.h"
#include "ui/FormLayout.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double luminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb a, QRgb b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// A text's contrast as its pixels show it: the colour that fills most of the area
// is the background, the pixel farthest from it the text's strongest stroke. A
// thin, smoothed face never reaches its own colour, so this is the stricter measure.
double shownContrast(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    const QRgb background
        = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) { return a.second < b.second; })
              ->first;
    double best = 1;
    for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it)
        best = std::max(best, contrast(*it, background));
    return best;
}

} // namespace

// Every text of the window reads at 4.5:1 or more against what lies behind it,
// measured from the window's own pixels: the red of a refusal on the bottom bar,
// the greyed boxes, every caption. Where the keys go shows, in the grids too.
class TestReadable : public QObject
{
    Q_OBJECT

private:
    TForm1 *form = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        pinBrazilianLocale();
        QApplication::setStyle(u"Fusion"_s);
        form = new TForm1;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->showStatus(u"Preencha os Campos em Destaque."_s, TForm1::StatusTone::Failure);
    }

    void cleanupTestCase() { delete form; }

    void textsRead_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("the status line, a failure") << u"Label21"_s;
        QTest::newRow("the gross sales, locked") << u"ed_VendaBruta"_s;
        QTest::newRow("the rate, locked") << u"ed_aliq"_s;
        QTest::newRow("the value") << u"ed_valor"_s;
        QTest::newRow("the dates") << u"DateTimePicker1"_s;
        for (const FormLayout::Control &c : FormLayout::Controls) {
            if (c.kind == FormLayout::Kind::Label && c.name != u"Label21" && !(c.flags & FormLayout::Hidden))
                QTest::newRow(qPrintable(c.name.toString())) << c.name.toString();
        }
    }
    void textsRead()
    {
        QFETCH(QString, control);
        QWidget *w = form->findChild<QWidget *>(control);
        QVERIFY(w);
        // A label as wide as its text: its own area. A box: inside its frame.
        QRect area = qobject_cast<QLabel *>(w) ? w->rect() : w->rect().adjusted(3, 3, -3, -3);
        if (control == u"Label21")
            area.setWidth(w->fontMetrics().horizontalAdvance(form->Label21->text()));
        const QImage shown = w->grab(area).toImage();
        const double ratio = shownContrast(shown);
        QVERIFY2(ratio >= 4.5, qPrintable(u"%1: %2:1"_s.arg(control).arg(ratio, 0, 'f', 2)));
    }

    // A grid with the focus is ringed in the highlight colour, 3:1 at least against
    // the window and the grid; without the focus it looks as before.
    void focusShowsOnTheGrids_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("the totalizer list") << u"DBGrid1"_s;
        QTest::newRow("the reductions of a file") << u"DBGrid2"_s;
    }
    void focusShowsOnTheGrids()
    {
        QFETCH(QString, grid);
        form->importFile(fiscalMemoryFile(u"two-reductions.txt"_s));
        auto *list = form->findChild<TDBGrid *>(grid);
        QVERIFY(list->isVisible());
        // The middle of the grid's left edge, on the window's pixels.
        const QPoint edge = list->mapTo(form, QPoint(TFocusRing::Width / 2, list->height() / 2));
        const QColor ring = form->palette().color(QPalette::Active, QPalette::Highlight);
        form->ed_valor->setFocus();
        const QColor unfocused = form->grab().toImage().pixelColor(edge);
        QVERIFY(unfocused != ring);

        list->setFocus(Qt::TabFocusReason);
        QCOMPARE(form->grab().toImage().pixelColor(edge), ring);
        for (const QColor behind : {form->palette().color(QPalette::Window), list->palette().color(QPalette::Base)})
            QVERIFY(contrast(ring.rgb(), behind.rgb()) >= 3);
        form->ed_valor->setFocus();
        QCOMPARE(form->grab().toImage().pixelColor(edge), unfocused);
    }
};

QTEST_MAIN(TestReadable)
#include "tst_readable.moc"
