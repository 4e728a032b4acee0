/*
 * Tests a picture button as its user meets it: Host shows it in a window with known colours and
 * sends pointer events through that window. Action words such as "in pressL releaseL" drive the
 * button, ProbeButton and the signal connections write what happened into one trace, and tests
 * compare that text or the pixels of a shot of the window. The pointer position and the held
 * buttons live in Host, so a press lands where the last move went, and Host lets go of held
 * buttons when it ends. Other tests call the layout arithmetic directly or use signal spies.
 */
#include "PngFixtures.h"
#include "support/Locale.h"
#include "ui/PNGButton.h"

#include <QAccessible>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace PngFixtures;

namespace {

// Host gives these to the palette roles. They all differ, so the colour of a pixel tells which
// role painted it.
const QRgb Background = 0xff204060;
const QRgb Light = 0xffeeddcc;
const QRgb Dark = 0xff884422;
const QRgb DarkShadow = 0xff221100;
const QRgb Face = 0xffccbbaa;
const QRgb Text = 0xff000080;
const QRgb GreyText = 0xff909090;

// Host window coordinates of the button's top-left corner, a point on the button and
// a point of the window beside it.
const QPoint ButtonAt{10, 10};
// This point and the next are relative to the button, and both lie on it, so going from one to the
// other is a move without an enter or exit.
const QPoint Inside{11, 11};
const QPoint Elsewhere{5, 5};
// In window coordinates, unlike the two above. It lies inside the 200 x 100 window and below even
// the widest button, which covers y 10 to 32.
const QPoint Outside{150, 80};

// 48 x 48, opaque; each pixel tells where it lies (red x * 5, green y * 5), blue tells
// the pictures apart.
QImage coordinates(int tag)
{
    // The largest coordinate gives 47 * 5 = 235, which fits a colour channel, so no two pixels of
    // a picture are alike and a shift by one pixel shows as a difference of 5.
    QImage picture(48, 48, QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            picture.setPixel(x, y, qRgba(x * 5, y * 5, tag, 255));
    return picture;
}
// The pictures are made before main runs, which QImage allows and QPixmap would not. Their tags
// lie 64 apart, far beyond the difference that near forgives.
const QImage NormalPicture = coordinates(0x10);
const QImage DownPicture = coordinates(0x50);
const QImage OverPicture = coordinates(0x90);

QRgb blend(QRgb over, QRgb under, int alpha)
{
    // Whole-number mixing, with 127 added for rounding. Black at alpha 85 over red 32 gives 32 +
    // (-2720 + 127) / 255 = 32 - 10 = 22, where the exact value is 21.33.
    const auto channel = [alpha](int o, int u) { return u + ((o - u) * alpha + 127) / 255; };
    return qRgb(
        channel(qRed(over), qRed(under)), channel(qGreen(over), qGreen(under)), channel(qBlue(over), qBlue(under)));
}

bool near(QRgb a, QRgb b)
{
    // The painter and blend may round a mix differently, so each channel may be off by one. Alpha
    // is not compared.
    return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 && qAbs(qBlue(a) - qBlue(b)) <= 1;
}

QString hex(QRgb colour)
{
    // The mask drops the alpha byte, and the zero padding keeps six digits: Background reads
    // "#204060".
    return u"#%1"_s.arg(uint(colour & 0xffffffu), 6, 16, QChar(u'0'));
}

// Empty when every pixel of shot is picture placed at origin over the background,
// its alpha divided by 3 when faded; else the first pixel that differs.
QString mismatch(const QImage &shot, const QImage &picture, QPoint origin, bool faded = false)
{
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Goes from a button pixel back to a picture pixel. With origin (-12,-12) the button's
            // (0,0) shows the picture's (12,12); a point that falls outside the picture must show
            // the background.
            const QPoint source = QPoint(x, y) - origin;
            QRgb expected = Background;
            if (picture.rect().contains(source)) {
                const QRgb p = picture.pixel(source);
                expected = blend(p, Background, faded ? qAlpha(p) / 3 : qAlpha(p));
            }
            // Stops at the first difference and gives its place in button coordinates with both
            // colours, so a failed comparison with the empty string explains itself.
            if (!near(shot.pixel(x, y), expected))
                return u"(%1,%2) is %3, not %4"_s.arg(x).arg(y).arg(hex(shot.pixel(x, y)), hex(expected));
        }
    }
    return {};
}

// 48 x 48, every pixel clear.
QImage clearPicture()
{
    QImage picture(48, 48, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    picture.fill(Qt::transparent);
    return picture;
}

QString stateCode(const TPNGButton &button)
{
    static const QString letters[] = {u"N"_s, u"D"_s, u"X"_s};
    // The state is used as an index, so the letters must stand in the order of the enumeration's
    // values: normal, down, disabled.
    return letters[button.buttonState()] + (button.isMouseOver() ? u'+' : u'-');
}

// Records the mouse button events that reach the control, each with the state and
// hover flag the control's own handling left.
class ProbeButton : public TPNGButton
{
public:
    using TPNGButton::TPNGButton;
    // Host::note adds the button's signals to this same list, which puts signals and handler
    // entries in the order they happened.
    QStringList trace;

protected:
    void mousePressEvent(QMouseEvent *event) override { record(event, u"press"_s); }
    void mouseReleaseEvent(QMouseEvent *event) override { record(event, u"release"_s); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { record(event, u"dclick"_s); }

private:
    void record(QMouseEvent *event, const QString &kind)
    {
        // A clicked handler may delete the button while the base class handles the release. trace
        // is then gone too, so the guard is taken before the call and asked before the entry is
        // written.
        const QPointer<ProbeButton> alive(this);
        // The base handler runs first and the entry follows, so signals raised inside it stand
        // before it: "click@N+ release>N+".
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            TPNGButton::mousePressEvent(event);
            break;
        case QEvent::MouseButtonRelease:
            TPNGButton::mouseReleaseEvent(event);
            break;
        default:
            TPNGButton::mouseDoubleClickEvent(event);
            break;
        }
        if (alive)
            trace << kind + u'>' + stateCode(*this);
    }
};

// A shown window holding one button, the pointer driven through the window system
// as a user would drive it.
struct Host
{
    explicit Host(QSize buttonSize = {23, 23})
    {
        window.resize(200, 100);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Background);
        palette.setColor(QPalette::Light, Light);
        palette.setColor(QPalette::Dark, Dark);
        palette.setColor(QPalette::Shadow, DarkShadow);
        palette.setColor(QPalette::Button, Face);
        palette.setColor(QPalette::WindowText, Text);
        // Has to follow the line above: setting a role without a group sets it for all groups and
        // would overwrite the disabled colour.
        palette.setColor(QPalette::Disabled, QPalette::WindowText, GreyText);
        window.setPalette(palette);
        // As a child of window the button inherits the palette and is deleted with the window, so
        // the pointer here does not own it.
        button = new ProbeButton(&window);
        button->setGeometry(QRect(ButtonAt, buttonSize));
        QObject::connect(button, &TPNGButton::mouseEnter, [this] { note(u"enter"_s); });
        QObject::connect(button, &TPNGButton::mouseExit, [this] { note(u"exit"_s); });
        QObject::connect(button, &TPNGButton::clicked, [this] { note(u"click"_s); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Parks the pointer beside the button, so that the first "in" of a test is a real enter
        // wherever an earlier Host left the pointer. What this step may trace does not count: run
        // looks only at entries added after it starts.
        act(u"out"_s);
    }
    ~Host()
    {
        // Qt keeps the held mouse buttons for the application, not for one window. A test that
        // ends on "in pressL" would otherwise hand the next Host a left button that is still down.
        for (const Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (held & pressed)
                QTest::mouseRelease(window.windowHandle(), held, {}, pointer);
    }

    // Takes the state at the moment of the signal. In a trace "@" marks a signal, ">" the end of a
    // handler and "=" the state after the whole step.
    void note(const QString &signal) { button->trace << signal + u'@' + stateCode(*button); }

    // Adds the mouse event signals to the trace: "downL", "upR", "move", "dclick".
    void traceMouseEvents()
    {
        static const QHash<Qt::MouseButton, QChar> letters{
            {Qt::LeftButton, u'L'}, {Qt::RightButton, u'R'}, {Qt::MiddleButton, u'M'}};
        // These connections are made on request, since stateAndHover expects traces without them.
        // Call this before run, or the first steps lack their entries.
        QObject::connect(button, &TPNGButton::mouseDown,
            [this](Qt::MouseButton held, Qt::KeyboardModifiers, QPoint) { note(u"down"_s + letters.value(held)); });
        QObject::connect(button, &TPNGButton::mouseUp,
            [this](Qt::MouseButton held, Qt::KeyboardModifiers, QPoint) { note(u"up"_s + letters.value(held)); });
        QObject::connect(button, &TPNGButton::mouseMove, [this] { note(u"move"_s); });
        // Reads "dclick@" in the trace, while the entry of the double click handler reads
        // "dclick>".
        QObject::connect(button, &TPNGButton::doubleClicked, [this] { note(u"dclick"_s); });
    }

    // Performs one action word. Presses and releases act at the point the last move left in
    // pointer, and their last letter names the mouse button.
    void act(const QString &action)
    {
        static const QHash<QChar, Qt::MouseButton> buttons{
            {u'L', Qt::LeftButton}, {u'R', Qt::RightButton}, {u'M', Qt::MiddleButton}};
        QWindow *handle = window.windowHandle();
        if (action == u"in") {
            pointer = ButtonAt + Inside;
            QTest::mouseMove(handle, pointer);
        } else if (action == u"move") {
            // Still on the button, at a second point, so after "in" the window system has a change
            // of position to report.
            pointer = ButtonAt + Elsewhere;
            QTest::mouseMove(handle, pointer);
        } else if (action == u"out") {
            pointer = Outside;
            QTest::mouseMove(handle, pointer);
        } else if (action.startsWith(u"press")) {
            // Remembered for the destructor, which releases what is still held.
            pressed |= buttons.value(action.back());
            QTest::mousePress(handle, buttons.value(action.back()), {}, pointer);
        } else if (action.startsWith(u"release")) {
            pressed &= ~buttons.value(action.back());
            QTest::mouseRelease(handle, buttons.value(action.back()), {}, pointer);
        } else if (action.startsWith(u"dclick")) {
            // pressed stays as it is, because QTest sends the closing release of a double click
            // itself.
            QTest::mouseDClick(handle, buttons.value(action.back()), {}, pointer);
        } else if (action == u"disable" || action == u"enable") {
            button->setEnabled(action == u"enable");
        } else if (action == u"hide" || action == u"show") {
            button->setVisible(action == u"show");
        } else if (action == u"state=X" || action == u"state=D") {
            // Writes the state directly and leaves the widget enabled, so mouse events still
            // arrive. This is what sets "state=X" apart from "disable".
            button->setButtonState(action.back() == u'X' ? TPNGButton::pbsDisabled : TPNGButton::pbsDown);
        } else {
            QFAIL(qPrintable(u"unknown action "_s + action));
        }
    }

    // Runs the actions; each step reads "action: what happened =state".
    QString run(const QString &actions)
    {
        // Needs the button alive after each action, as it reads trace and the state from it. A
        // test whose click deletes the button calls act instead.
        QStringList steps;
        for (const QString &action : actions.split(u' ', Qt::SkipEmptyParts)) {
            // Entries from here on belong to this action. For "in" the step then reads "in:
            // enter@N- =N+".
            const qsizetype from = button->trace.size();
            act(action);
            const QStringList happened = button->trace.mid(from) << u'=' + stateCode(*button);
            steps << action + u": "_s + happened.join(u' ');
        }
        return steps.join(u" | "_s);
    }

    // Grabs the window's area rather than the button alone, so clear parts of the picture show the
    // window's background.
    QImage shot() { return window.grab(button->geometry()).toImage().convertToFormat(QImage::Format_ARGB32); }

    QWidget window;
    ProbeButton *button = nullptr;
    QPoint pointer;
    Qt::MouseButtons pressed;
};

// Catches PngError alone; another exception goes on and fails the test.
QString errorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const PngError &error) {
        return error.message();
    }
    return {};
}

#ifdef REDUCAOZ_SEE_ACCESSIBILITY_UPDATES
// QAccessible passes a notice on only while assistive technology listens, which never
// happens on the offscreen platform. The test is linked with this function in the
// place of QAccessible::updateAccessibility (ld --wrap), so it sees what is sent.
QHash<QObject *, QStringList> accessibilityNotices;

// With --wrap the linker sends calls of the wrapped function to the __wrap_ name and ties the
// __real_ name to Qt's own function. Both must contain its exact mangled symbol, and extern "C"
// keeps the compiler from mangling them a second time.
extern "C" void __real__ZN11QAccessible19updateAccessibilityEP16QAccessibleEvent(QAccessibleEvent *event);
extern "C" void __wrap__ZN11QAccessible19updateAccessibilityEP16QAccessibleEvent(QAccessibleEvent *event)
{
    QString notice = QString::fromLatin1(QMetaEnum::fromType<QAccessible::Event>().valueToKey(event->type()));
    // StateChanged covers many states. The suffix is added when the disabled state is among the
    // changed ones, so announcesEnabledChanges can tell these notices apart.
    if (event->type() == QAccessible::StateChanged
        && static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().disabled)
        notice += u" disabled"_s;
    accessibilityNotices[event->object()] << notice;
    // Passes the event on, so the program behaves as it would without the wrapper.
    __real__ZN11QAccessible19updateAccessibilityEP16QAccessibleEvent(event);
}
#endif

} // namespace

class TestPNGButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }

    void startsAsAPlainLightweightButton()
    {
        Host host;
        const TPNGButton &button = *host.button;
        QCOMPARE(button.size(), QSize(23, 23));
        // Read by name through the property system, which also checks that the properties exist
        // under exactly these names.
        QCOMPARE(button.property("ButtonLayout").value<TPNGButton::TPNGButtonLayout>(), TPNGButton::pbsImageAbove);
        QCOMPARE(button.property("ButtonState").value<TPNGButton::TPNGButtonState>(), TPNGButton::pbsNormal);
        QCOMPARE(button.property("ButtonStyle").value<TPNGButton::TPNGButtonStyle>(), TPNGButton::pbsDefault);
        QCOMPARE(button.property("Caption").toString(), QString());
        QVERIFY(button.property("ImageNormal").value<TPngImage>().isEmpty());
        QVERIFY(button.imageDown().isEmpty() && button.imageOver().isEmpty() && button.imageDisabled().isEmpty());
        QCOMPARE(button.property("IsMouseOver").toBool(), false);
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
        QVERIFY(!button.autoFillBackground());
        QVERIFY(!button.testAttribute(Qt::WA_OpaquePaintEvent));
        QVERIFY(!button.testAttribute(Qt::WA_NativeWindow));
        // The button has no native window of its own: it paints into its parent's, which is why
        // the window's background shows through around the picture.
        QCOMPARE(button.internalWinId(), WId(0));
    }

    void placesImageAndCaption_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<bool>("hasCaption");
        QTest::addColumn<QSize>("caption");
        QTest::addColumn<TPNGButton::TPNGButtonLayout>("layout");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QPoint>("imageAt");
        QTest::addColumn<QPoint>("textAt");

        // Centring halves the spare room and drops the fraction towards zero: (23 - 48) / 2 gives
        // -12 and (25 - 48) / 2 gives -11. A picture larger than the button thus starts at a
        // negative position and is cut off on both sides.
        const QSize icon(48, 48);
        const QSize wide(199, 23);
        const QSize text(100, 15);
        // clang-format off
        QTest::newRow("48 in 23x23") << QSize(23, 23) << icon << false << QSize() << TPNGButton::pbsImageAbove << false << QPoint(-12, -12) << QPoint(11, 36);
        // A press moves picture and caption by 2 in both directions when they are stacked.
        QTest::newRow("48 in 23x23, pressed") << QSize(23, 23) << icon << false << QSize() << TPNGButton::pbsImageAbove << true << QPoint(-10, -10) << QPoint(13, 38);
        QTest::newRow("48 in 33x25") << QSize(33, 25) << icon << false << QSize() << TPNGButton::pbsImageAbove << false << QPoint(-7, -11) << QPoint(16, 37);
        QTest::newRow("48 in 23x25") << QSize(23, 25) << icon << false << QSize() << TPNGButton::pbsImageAbove << false << QPoint(-12, -11) << QPoint(11, 37);
        QTest::newRow("no caption, below, pressed") << QSize(23, 23) << icon << false << QSize() << TPNGButton::pbsImageBellow << true << QPoint(-10, -10) << QPoint(13, -10);
        // Side by side, a press moves them down by 2 but not sideways: x stays -12. The text
        // stands 5 right of the picture, at -12 + 48 + 5 = 41, even with no caption to show.
        QTest::newRow("no caption, left, pressed") << QSize(23, 23) << icon << false << QSize() << TPNGButton::pbsImageLeft << true << QPoint(-12, -10) << QPoint(41, 13);
        QTest::newRow("no caption, right") << QSize(23, 23) << icon << false << QSize() << TPNGButton::pbsImageRight << false << QPoint(-7, -12) << QPoint(-12, 11);
        // Picture, a gap of 4 and caption take 48 + 4 + 15 = 67, so the picture starts at (23 -
        // 67) / 2 = -22 and the text at -22 + 48 + 4 = 30. Without a caption the gap is 0, as in
        // the first rows.
        QTest::newRow("caption, above") << wide << icon << true << text << TPNGButton::pbsImageAbove << false << QPoint(75, -22) << QPoint(49, 30);
        QTest::newRow("caption, above, pressed") << wide << icon << true << text << TPNGButton::pbsImageAbove << true << QPoint(77, -20) << QPoint(51, 32);
        // The caption comes first, at the same -22, and the picture begins where it ends: -22 + 15
        // = -7.
        QTest::newRow("caption, below") << wide << icon << true << text << TPNGButton::pbsImageBellow << false << QPoint(75, -7) << QPoint(49, -22);
        // The widths alone are centred: (199 - 48 - 100) / 2 = 25, then the text at 25 + 48 + 5 =
        // 78. With a caption the gap of 4 also counts in the picture's height: (23 - 48 - 4) / 2 =
        // -14.
        QTest::newRow("caption, left") << wide << icon << true << text << TPNGButton::pbsImageLeft << false << QPoint(25, -14) << QPoint(78, 4);
        QTest::newRow("caption, left, pressed") << wide << icon << true << text << TPNGButton::pbsImageLeft << true << QPoint(25, -12) << QPoint(78, 6);
        // The mirror of the left layout: the text at 25, the picture at 25 + 100 + 5 = 130.
        QTest::newRow("caption, right") << wide << icon << true << text << TPNGButton::pbsImageRight << false << QPoint(130, -14) << QPoint(25, 4);
        // An empty picture still takes part with size 0 and keeps its gap: (23 - 0 - 4 - 15) / 2 =
        // 2, and the text at 2 + 4 = 6.
        QTest::newRow("caption, no image, above") << wide << QSize(0, 0) << true << text << TPNGButton::pbsImageAbove << false << QPoint(99, 2) << QPoint(49, 6);
        QTest::newRow("caption, no image, left") << wide << QSize(0, 0) << true << text << TPNGButton::pbsImageLeft << false << QPoint(49, 9) << QPoint(54, 4);
        // clang-format on
    }
    void placesImageAndCaption()
    {
        QFETCH(QSize, client);
        QFETCH(QSize, image);
        QFETCH(bool, hasCaption);
        QFETCH(QSize, caption);
        QFETCH(TPNGButton::TPNGButtonLayout, layout);
        QFETCH(bool, pressed);
        QFETCH(QPoint, imageAt);
        QFETCH(QPoint, textAt);

        // Works on sizes alone, with the caption's size given, so the result does not depend on
        // the fonts of the machine.
        const auto at = TPNGButton::place(client, image, hasCaption, caption, layout, pressed);
        QCOMPARE(at.image, imageAt);
        QCOMPARE(at.text, textAt);
    }

    void drawsTheChosenImage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("withDown");
        QTest::addColumn<bool>("withOver");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QPoint>("origin");

        // clang-format off
        QTest::newRow("idle") << QSize(23, 23) << true << true << u""_s << u"normal"_s << QPoint(-12, -12);
        QTest::newRow("idle, 33x25") << QSize(33, 25) << false << false << u""_s << u"normal"_s << QPoint(-7, -11);
        QTest::newRow("hovered") << QSize(23, 23) << true << true << u"in"_s << u"over"_s << QPoint(-12, -12);
        // Without a picture for hovering the normal one stays.
        QTest::newRow("hovered, no over image") << QSize(23, 23) << true << false << u"in"_s << u"normal"_s << QPoint(-12, -12);
        QTest::newRow("pressed") << QSize(23, 23) << true << true << u"in pressL"_s << u"down"_s << QPoint(-10, -10);
        // The over picture stands in for the missing down picture, yet it is drawn at the pressed
        // position, 2 further right and down.
        QTest::newRow("pressed, no down image") << QSize(23, 23) << false << true << u"in pressL"_s << u"over"_s << QPoint(-10, -10);
        QTest::newRow("pressed, normal image only") << QSize(33, 25) << false << false << u"in pressL"_s << u"normal"_s << QPoint(-5, -9);
        // The state is still down here, but with the pointer off the button it shows the idle
        // picture in the idle place. Coming back, as in the next row, shows it pressed again.
        QTest::newRow("pressed and dragged off") << QSize(23, 23) << true << true << u"in pressL out"_s << u"normal"_s << QPoint(-12, -12);
        QTest::newRow("dragged back") << QSize(23, 23) << true << true << u"in pressL out in"_s << u"down"_s << QPoint(-10, -10);
        QTest::newRow("disabled under the pointer") << QSize(23, 23) << true << true << u"in disable"_s << u"faded"_s << QPoint(-12, -12);
        // A disabled button does not hear the pointer leave, so the hover flag is still set when
        // it is enabled again.
        QTest::newRow("enabled after the pointer left") << QSize(23, 23) << true << true << u"in disable out enable"_s << u"over"_s << QPoint(-12, -12);
        QTest::newRow("state written disabled") << QSize(23, 23) << true << true << u"state=X"_s << u"faded"_s << QPoint(-12, -12);
        // State and hover flag are the same as in "disabled under the pointer". What differs is
        // the widget's own enabled flag, and it decides between the over and the faded picture.
        QTest::newRow("state written disabled, hovered") << QSize(23, 23) << true << true << u"state=X in"_s << u"over"_s << QPoint(-12, -12);
        QTest::newRow("state written disabled, left press") << QSize(23, 23) << true << true << u"state=X in pressL"_s << u"over"_s << QPoint(-12, -12);
        // Hiding ends the press, so the button comes back hovered and not down.
        QTest::newRow("hidden while pressed, shown under the pointer") << QSize(23, 23) << true << true << u"in pressL hide releaseL out show in"_s << u"over"_s << QPoint(-12, -12);
        // clang-format on
    }
    void drawsTheChosenImage()
    {
        QFETCH(QSize, size);
        QFETCH(bool, withDown);
        QFETCH(bool, withOver);
        QFETCH(QString, actions);
        QFETCH(QString, shown);
        QFETCH(QPoint, origin);

        Host host(size);
        // With a frame, its lines would cover picture pixels and the comparison would fail.
        host.button->setButtonStyle(TPNGButton::pbsNoFrame);
        host.button->setImageNormal(load(rgbaPng(NormalPicture)));
        if (withDown)
            host.button->setImageDown(load(rgbaPng(DownPicture)));
        if (withOver)
            host.button->setImageOver(load(rgbaPng(OverPicture)));
        host.run(actions);

        // "faded" picks the normal picture too; mismatch then expects a third of its alpha.
        const QImage &picture = shown == u"down" ? DownPicture : shown == u"over" ? OverPicture : NormalPicture;
        QCOMPARE(mismatch(host.shot(), picture, origin, shown == u"faded"), QString());
    }

    void fadesToAThirdWhenDisabled()
    {
        // Three black pixels of alpha 255, 128 and 2 where the 23 x 23 button shows them.
        QImage picture = clearPicture();
        // Divided by 3 in whole numbers these give 85, 42 and 0, so the last pixel vanishes when
        // disabled.
        const int alphas[] = {255, 128, 2};
        for (int i = 0; i < 3; ++i)
            picture.setPixel(20 + 3 * i, 24, qRgba(0, 0, 0, alphas[i]));

        Host host;
        host.button->setButtonStyle(TPNGButton::pbsNoFrame);
        host.button->setImageNormal(load(rgbaPng(picture)));
        // First shows that the enabled button leaves the alphas alone, so the later difference
        // comes from disabling.
        QCOMPARE(mismatch(host.shot(), picture, {-12, -12}), QString());
        host.button->setEnabled(false);
        const QImage faded = host.shot();
        const int expected[] = {85, 42, 0};
        for (int i = 0; i < 3; ++i) {
            // The picture starts at (-12,-12), so its pixel (20,24) is seen at (8,12), and the
            // others 3 apart in the same row.
            const QRgb seen = faded.pixel(8 + 3 * i, 12);
            const QRgb wanted = blend(0xff000000, Background, expected[i]);
            QVERIFY2(
                near(seen, wanted), qPrintable(u"alpha %1: %2, not %3"_s.arg(alphas[i]).arg(hex(seen), hex(wanted))));
        }
    }

    void palettePictureTurnsOpaqueWhenDisabled()
    {
        // Clear white around an opaque red middle; the disabled copy shows both opaque.
        QImage picture(48, 48, QImage::Format_Indexed8);
        // Index 0 is clear white and index 1 opaque red, so the fill below makes the whole picture
        // clear.
        picture.setColorTable({qRgba(255, 255, 255, 0), qRgb(255, 0, 0)});
        picture.fill(0);
        for (int y = 20; y < 28; ++y)
            for (int x = 20; x < 28; ++x)
                picture.setPixel(x, y, 1);

        Host host;
        host.button->setButtonStyle(TPNGButton::pbsNoFrame);
        host.button->setImageNormal(load(palettePng(picture)));
        QCOMPARE(mismatch(host.shot(), picture.convertToFormat(QImage::Format_ARGB32), {-12, -12}), QString());
        // The disabled copy exists as soon as the normal picture is set, before the button is
        // disabled, and it keeps the palette form.
        QCOMPARE(int(host.button->imageDisabled().colorType()), int(TPngImage::Palette));
        host.button->setEnabled(false);
        // Changes the colour table of a copy; the indexes stay the same and picture keeps its
        // clear white.
        QImage opaque = picture;
        opaque.setColorTable({qRgb(255, 255, 255), qRgb(255, 0, 0)});
        QCOMPARE(mismatch(host.shot(), opaque.convertToFormat(QImage::Format_ARGB32), {-12, -12}), QString());
    }

    void framesByStyle_data()
    {
        QTest::addColumn<TPNGButton::TPNGButtonStyle>("style");
        QTest::addColumn<QString>("actions");
        // At (0,0), (22,0), (0,22), (22,22), (1,1), (21,21) and (11,11).
        QTest::addColumn<QList<QRgb>>("pixels");

        const QRgb B = Background;
        const QList<QRgb> nothing{B, B, B, B, B, B, B};
        // One line wide: light along the top and left, dark along the right and bottom. The
        // corners (22,0) and (0,22) take the colour of the right and bottom lines, and (1,1) is
        // already background.
        const QList<QRgb> raised{Light, Dark, Dark, Dark, B, B, B};
        const QList<QRgb> sunken{Dark, Light, Light, Light, B, B, B};
        // Two lines wide: the outer one runs from Light to DarkShadow, the inner one from Face to
        // Dark, and the middle is filled with Face.
        const QList<QRgb> face{Light, DarkShadow, DarkShadow, DarkShadow, Face, Dark, Face};
        // The outer line changes sides and the inner one runs from Dark to Face; here the corners
        // (22,0) and (0,22) take the top and left colour.
        const QList<QRgb> pressedFace{DarkShadow, DarkShadow, DarkShadow, Light, Dark, Face, Face};

        // clang-format off
        QTest::newRow("no frame") << TPNGButton::pbsNoFrame << u""_s << nothing;
        QTest::newRow("no frame, pressed") << TPNGButton::pbsNoFrame << u"in pressL"_s << nothing;
        QTest::newRow("flat") << TPNGButton::pbsFlat << u""_s << nothing;
        QTest::newRow("flat, hovered") << TPNGButton::pbsFlat << u"in"_s << raised;
        QTest::newRow("flat, pressed") << TPNGButton::pbsFlat << u"in pressL"_s << sunken;
        // A press that left the button keeps the frame but raises it. The sunken frame needs both
        // the down state and the hover flag.
        QTest::newRow("flat, pressed and dragged off") << TPNGButton::pbsFlat << u"in pressL out"_s << raised;
        QTest::newRow("flat, disabled under the pointer") << TPNGButton::pbsFlat << u"in disable"_s << nothing;
        // The written state suppresses the flat frame even under the pointer, although the same
        // actions do show the over picture.
        QTest::newRow("flat, state written disabled, hovered") << TPNGButton::pbsFlat << u"state=X in"_s << nothing;
        QTest::newRow("default") << TPNGButton::pbsDefault << u""_s << face;
        QTest::newRow("default, pressed") << TPNGButton::pbsDefault << u"in pressL"_s << pressedFace;
        QTest::newRow("default, disabled") << TPNGButton::pbsDefault << u"disable"_s << face;
        // clang-format on
    }
    void framesByStyle()
    {
        QFETCH(TPNGButton::TPNGButtonStyle, style);
        QFETCH(QString, actions);
        QFETCH(QList<QRgb>, pixels);

        Host host;
        host.button->setButtonStyle(style);
        // A clear picture leaves the frame alone in the shot. It cannot be left out, because
        // without a normal picture "disable" keeps the old state and warns.
        host.button->setImageNormal(load(rgbaPng(clearPicture())));
        host.run(actions);
        const QImage shot = host.shot();
        QStringList seen, expected;
        // Same order as the columns of pixels; both sides become hex text so that a failure can be
        // read.
        for (const QPoint at :
            {QPoint(0, 0), QPoint(22, 0), QPoint(0, 22), QPoint(22, 22), QPoint(1, 1), QPoint(21, 21), QPoint(11, 11)})
            seen << hex(shot.pixel(at));
        for (const QRgb colour : pixels)
            expected << hex(colour);
        QCOMPARE(seen, expected);
    }

    void captionColour_data()
    {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("enabled") << u""_s << Text;
        QTest::newRow("disabled") << u"disable"_s << GreyText;
        QTest::newRow("state written disabled") << u"state=X"_s << GreyText;
    }
    void captionColour()
    {
        QFETCH(QString, actions);
        QFETCH(QRgb, colour);

        Host host({199, 23});
        QFont font = host.button->font();
        font.setPixelSize(15);
        // Smoothed letters would mix the caption colour with the background. Without smoothing an
        // inked pixel has exactly the caption's colour, which the final comparison relies on.
        font.setStyleStrategy(QFont::NoAntialias);
        host.button->setFont(font);
        host.button->setButtonStyle(TPNGButton::pbsNoFrame);
        host.button->setButtonLayout(TPNGButton::pbsImageLeft);
        host.button->setCaption(u"Importar Arquivo MF"_s);
        host.button->setImageNormal(load(rgbaPng(clearPicture())));
        host.run(actions);

        const QImage shot = host.shot();
        // Gathers the colours that are not background. The set must hold the expected colour and
        // nothing else, so a caption that was not painted fails as well.
        QSet<QRgb> inked;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != Background)
                    inked.insert(shot.pixel(x, y));
        QCOMPARE(inked, QSet<QRgb>{colour});
    }

    void stateAndHover_data()
    {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("trace");

        // States: N pbsNormal, D pbsDown, X pbsDisabled; + hover flag on, - off.
        // "enter@N-" is the signal with the state and hover flag it found.
        QTest::newRow("click") << u"in pressL releaseL"_s
                               << u"in: enter@N- =N+ | pressL: press>D+ =D+ | releaseL: click@N+ release>N+ =N+"_s;
        // A release clicks only while the pointer is over the button. Here exit cleared the hover
        // flag, so the press ends in state N without a click.
        QTest::newRow("released off the button")
            << u"in pressL out releaseL"_s
            << u"in: enter@N- =N+ | pressL: press>D+ =D+ | out: exit@D+ =D- | releaseL: release>N- =N-"_s;
        QTest::newRow("dragged off and back")
            << u"in pressL out in releaseL"_s
            << u"in: enter@N- =N+ | pressL: press>D+ =D+ | out: exit@D+ =D- | in: enter@D- =D+ | "
               u"releaseL: click@N+ release>N+ =N+"_s;
        // The press went to the window, which receives the pointer until the release. The button
        // learns of the pointer only then, with an enter and no click.
        QTest::newRow("pressed elsewhere, released over it")
            << u"pressL in releaseL"_s << u"pressL: =N- | in: =N- | releaseL: enter@N- =N+"_s;
        QTest::newRow("right and middle buttons")
            << u"in pressR releaseR pressM releaseM"_s
            << u"in: enter@N- =N+ | pressR: press>N+ =N+ | releaseR: release>N+ =N+ | pressM: press>N+ =N+ | "
               u"releaseM: release>N+ =N+"_s;
        // The release of the right button already takes the state back to N, but the left press is
        // still remembered, so its own release clicks.
        QTest::newRow("any release ends the press")
            << u"in pressL pressR releaseR releaseL"_s
            << u"in: enter@N- =N+ | pressL: press>D+ =D+ | pressR: press>D+ =D+ | releaseR: release>N+ =N+ | "
               u"releaseL: click@N+ release>N+ =N+"_s;
        QTest::newRow("double click clicks once")
            << u"in dclickL"_s
            << u"in: enter@N- =N+ | dclickL: press>D+ click@N+ release>N+ dclick>D+ release>N+ =N+"_s;
        // A disabled button gets neither enter nor leave, so the flag outlives the pointer. The
        // next "in" signals enter with the flag already on, seen as "enter@N+".
        QTest::newRow("disabled keeps a stale hover flag")
            << u"in disable out enable in out"_s
            << u"in: enter@N- =N+ | disable: =X+ | out: =X+ | enable: =N+ | in: enter@N+ =N+ | out: exit@N+ =N-"_s;
        // The pointer was on the button before it was enabled, so no enter follows. The first move
        // sets the flag instead, without a mouseEnter signal.
        QTest::newRow("enabled under the pointer, a move hovers")
            << u"disable in enable move"_s << u"disable: =X- | in: =X- | enable: =N- | move: =N+"_s;
        QTest::newRow("a move does not hover a pressed button")
            << u"disable in enable state=D move"_s
            << u"disable: =X- | in: =X- | enable: =N- | state=D: =D- | move: =D-"_s;
        // Disabling drops the press: the later release reaches the enabled button but does not
        // click.
        QTest::newRow("disabled while pressed")
            << u"in pressL disable enable releaseL"_s
            << u"in: enter@N- =N+ | pressL: press>D+ =D+ | disable: =X+ | enable: =N+ | releaseL: release>N+ =N+"_s;
        // The release is lost on the disabled button, and nothing of the old press may remain to
        // disturb the next click.
        QTest::newRow("disabled while pressed, released, then a fresh click")
            << u"in pressL disable releaseL enable pressL releaseL"_s
            << u"in: enter@N- =N+ | pressL: press>D+ =D+ | disable: =X+ | releaseL: =X+ | enable: =N+ | "
               u"pressL: press>D+ =D+ | releaseL: click@N+ release>N+ =N+"_s;
        // Qt gives the release to the window; the press ends when the button is hidden.
        QTest::newRow("hidden while pressed, then a fresh click")
            << u"in pressL hide releaseL out show in pressL releaseL"_s
            << u"in: enter@N- =N+ | pressL: press>D+ =D+ | hide: exit@N+ =N- | releaseL: =N- | out: =N- | "
               u"show: =N- | in: enter@N- =N+ | pressL: press>D+ =D+ | releaseL: click@N+ release>N+ =N+"_s;
        // Writing the state does not disable the widget. It never turns to D, yet the click signal
        // still comes, with the state kept at X.
        QTest::newRow("state written disabled")
            << u"state=X in pressL releaseL"_s
            << u"state=X: =X- | in: enter@X- =X+ | pressL: press>X+ =X+ | releaseL: click@X+ release>X+ =X+"_s;
    }
    void stateAndHover()
    {
        QFETCH(QString, actions);
        QFETCH(QString, trace);

        Host host;
        host.button->setImageNormal(load(rgbaPng(NormalPicture)));
        QCOMPARE(host.run(actions), trace);
    }

    void raisesMouseEvents_data()
    {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("trace");

        // As in stateAndHover, with "downL@D+" for mouseDown of the left button, "upL",
        // "move" and "dclick" likewise.
        QTest::newRow("click") << u"in pressL releaseL"_s
                               << u"in: enter@N- move@N+ =N+ | pressL: downL@D+ press>D+ =D+ | "
                                  u"releaseL: click@N+ upL@N+ release>N+ =N+"_s;
        // While the left button is held, moves beside the button still reach it. exit comes first,
        // so the move is already traced with the flag off.
        QTest::newRow("dragged off and released")
            << u"in pressL out releaseL"_s
            << u"in: enter@N- move@N+ =N+ | pressL: downL@D+ press>D+ =D+ | out: exit@D+ move@D- =D- | "
               u"releaseL: upL@N- release>N- =N-"_s;
        QTest::newRow("right and middle buttons")
            << u"in pressR releaseR pressM releaseM"_s
            << u"in: enter@N- move@N+ =N+ | pressR: downR@N+ press>N+ =N+ | releaseR: upR@N+ release>N+ =N+ | "
               u"pressM: downM@N+ press>N+ =N+ | releaseM: upM@N+ release>N+ =N+"_s;
        // The second press arrives as a double click event: doubleClicked is signalled first, then
        // mouseDown, then the handler ends. Its release gives no second click.
        QTest::newRow("double click")
            << u"in dclickL"_s
            << u"in: enter@N- move@N+ =N+ | dclickL: downL@D+ press>D+ click@N+ upL@N+ release>N+ dclick@N+ downL@D+ "
               u"dclick>D+ upL@N+ release>N+ =N+"_s;
        // doubleClicked belongs to the left button. The handler still runs, hence "dclick>N+", but
        // raises no signal of that name.
        QTest::newRow("right double click is no double click")
            << u"in dclickR"_s
            << u"in: enter@N- move@N+ =N+ | dclickR: downR@N+ press>N+ upR@N+ release>N+ downR@N+ dclick>N+ upR@N+ "
               u"release>N+ =N+"_s;
        QTest::newRow("disabled, nothing") << u"disable in pressL releaseL move"_s
                                           << u"disable: =X- | in: =X- | pressL: =X- | releaseL: =X- | move: =X-"_s;
    }
    void raisesMouseEvents()
    {
        QFETCH(QString, actions);
        QFETCH(QString, trace);

        Host host;
        host.button->setImageNormal(load(rgbaPng(NormalPicture)));
        host.traceMouseEvents();
        QCOMPARE(host.run(actions), trace);
    }

    void mouseEventsCarryButtonModifiersAndPosition()
    {
        Host host;
        QSignalSpy downs(host.button, &TPNGButton::mouseDown);
        QSignalSpy moves(host.button, &TPNGButton::mouseMove);
        QSignalSpy ups(host.button, &TPNGButton::mouseUp);
        QSignalSpy doubles(host.button, &TPNGButton::doubleClicked);
        QWindow *handle = host.window.windowHandle();
        const QPoint beyond(40, 3); // right of the 23 x 23 button, in its coordinates
        // QTest::mouseMove takes no modifiers, so moves are sent through the more general
        // mouseEvent.
        QTest::mouseEvent(QTest::MouseMove, handle, Qt::NoButton, Qt::NoModifier, ButtonAt + Inside);
        QTest::mousePress(handle, Qt::LeftButton, Qt::ShiftModifier, ButtonAt + Inside);
        // The held left button keeps the move and the release coming, and (40,3) must arrive as it
        // is, not limited to the button's edge.
        QTest::mouseEvent(QTest::MouseMove, handle, Qt::NoButton, Qt::ControlModifier, ButtonAt + beyond);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::AltModifier, ButtonAt + beyond);

        using Args = QList<QVariant>;
        // The modifiers are wrapped as KeyboardModifiers, the type the signal carries; a plain
        // enumerator would be stored as another type and compare unequal.
        QCOMPARE(downs,
            (QList<Args>{{QVariant::fromValue(Qt::LeftButton),
                QVariant::fromValue(Qt::KeyboardModifiers(Qt::ShiftModifier)), Inside}}));
        QCOMPARE(moves.count(), 2);
        QCOMPARE(moves.constLast(), (Args{QVariant::fromValue(Qt::KeyboardModifiers(Qt::ControlModifier)), beyond}));
        QCOMPARE(ups,
            (QList<Args>{{QVariant::fromValue(Qt::LeftButton),
                QVariant::fromValue(Qt::KeyboardModifiers(Qt::AltModifier)), beyond}}));
        QCOMPARE(doubles.count(), 0);
    }

    void announcesEnabledChanges()
    {
#ifndef REDUCAOZ_SEE_ACCESSIBILITY_UPDATES
        QSKIP("Built without a way to see accessibility notices");
#else
        Host host;
        host.button->setImageNormal(load(rgbaPng(NormalPicture)));
        // Drops what building and showing the button announced, so that the changes below are
        // counted alone.
        accessibilityNotices.clear();
        host.button->setEnabled(false);
        host.button->setEnabled(true);
        // Writing the state adds no notice, as the widget's enabled flag does not change: two
        // entries are expected for three calls.
        host.button->setButtonState(TPNGButton::pbsDisabled);

        const QString disabledChanged = u"StateChanged disabled"_s;
        QCOMPARE(accessibilityNotices.value(host.button), (QStringList{disabledChanged, disabledChanged}));
#endif
    }

    void clickSignalsOncePerClick()
    {
        Host host;
        QSignalSpy clicks(host.button, &TPNGButton::clicked);
        QSignalSpy enters(host.button, &TPNGButton::mouseEnter);
        QSignalSpy exits(host.button, &TPNGButton::mouseExit);
        host.run(u"in pressL releaseL dclickL pressR releaseR out"_s);
        // One click from the press and release, one from the whole double click, none from the
        // right button.
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(enters.count(), 1);
        QCOMPARE(exits.count(), 1);
    }

    void aClickMayDeleteItsButton()
    {
        Host host;
        // Host connected its own handler to clicked first, so that one has written its entry
        // before the button goes. Clearing the pointer lets the test see that the handler ran.
        QObject::connect(host.button, &TPNGButton::clicked, [&host] {
            delete host.button;
            host.button = nullptr;
        });
        // act does not look at the button after the release, as run would.
        for (const QString &action : {u"in"_s, u"pressL"_s, u"releaseL"_s})
            host.act(action);
        QCOMPARE(host.button, nullptr);
    }

    void emptyNormalImageFails()
    {
        Host host;
        host.button->setImageNormal(load(rgbaPng(NormalPicture)));
        QCOMPARE(errorOf([&] { host.button->setImageNormal(TPngImage()); }),
            u"This operation is not valid because the current image contains no valid header."_s);
        // The failed call does not keep the old picture: both the normal one and the disabled copy
        // made from it are gone.
        QVERIFY(host.button->imageNormal().isEmpty());
        QVERIFY(host.button->imageDisabled().isEmpty());

        // Disabling cannot throw through Qt's event delivery: it warns and keeps the state.
        host.button->setButtonState(TPNGButton::pbsDown);
        // Has to be announced before the call. The test also fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg,
            "TPNGButton: This operation is not valid because the current image contains no valid header.");
        host.button->setEnabled(false);
        // Qt's own flag does change although the button's state stays D; the two agree again once
        // it is enabled, which needs no picture.
        QVERIFY(!host.button->isEnabled());
        QCOMPARE(host.button->buttonState(), TPNGButton::pbsDown);
        host.button->setEnabled(true);
        QCOMPARE(host.button->buttonState(), TPNGButton::pbsNormal);
    }
};

// Widgets need a full QApplication, unlike the table tests.
QTEST_MAIN(TestPNGButton)
#include "tst_pngbutton.moc"
