#include "ui/PNGButton.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

// Integer halving as the placement needs it: toward zero, so -25 gives -12.
constexpr int half(int v)
{
    return v / 2;
}

QPoint clientPoint(const QMouseEvent *event)
{
    const QPointF at = event->position();
    return {int(std::floor(at.x())), int(std::floor(at.y()))};
}

QColor systemColour(const QWidget *widget, QPalette::ColorRole role)
{
    return widget->palette().color(QPalette::Active, role);
}

// A one-pixel 3D frame on the outermost ring of r. The top-right and bottom-left
// corners belong to the right and bottom lines.
void frame3D(QPainter &canvas, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    canvas.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    canvas.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    canvas.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    canvas.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

// The classic push button face: button-face fill edged by a raised bevel (highlight
// top and left; dark shadow outside and shadow inside along bottom and right) or,
// pressed, a sunken one (dark shadow outside and shadow inside along top and left;
// highlight bottom and right).
void buttonFace(QPainter &canvas, const QWidget *widget, const QRect &r, bool pressed)
{
    const QColor face = systemColour(widget, QPalette::Button);
    const QColor highlight = systemColour(widget, QPalette::Light);
    const QColor shadow = systemColour(widget, QPalette::Dark);
    const QColor darkShadow = systemColour(widget, QPalette::Shadow);
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    const auto line = [&canvas](int x1, int y1, int x2, int y2, const QColor &colour) {
        canvas.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colour);
    };
    canvas.fillRect(r, face);
    if (pressed) {
        line(l, t, rt, t, darkShadow);
        line(l, t, l, b, darkShadow);
        line(l + 1, t + 1, rt - 1, t + 1, shadow);
        line(l + 1, t + 1, l + 1, b - 1, shadow);
        line(l + 1, b, rt, b, highlight);
        line(rt, t + 1, rt, b, highlight);
    } else {
        line(l, t, rt - 1, t, highlight);
        line(l, t, l, b - 1, highlight);
        line(l, b, rt, b, darkShadow);
        line(rt, t, rt, b, darkShadow);
        line(l + 1, b - 1, rt - 1, b - 1, shadow);
        line(rt - 1, t + 1, rt - 1, b - 1, shadow);
    }
}

} // namespace

TPNGButton::Placement TPNGButton::place(
    QSize client, QSize imageSize, bool hasCaption, QSize captionSize, TPNGButtonLayout layout, bool pressed)
{
    const int W = client.width();
    const int H = client.height();
    const int iw = imageSize.width();
    int ih = imageSize.height();
    int tw = 0;
    int th = 0;
    if (hasCaption) {
        tw = captionSize.width();
        th = captionSize.height();
        ih += 4;
    }
    const int d = Slide[pressed ? 1 : 0];

    Placement at;
    at.image = {half(W - iw) + d, half(H - ih)};
    at.text = {half(W - tw) + d, half(H - th)};
    switch (layout) {
    case pbsImageAbove:
        at.image.setY(half(H - ih - th));
        at.text.setY(at.image.y() + ih);
        break;
    case pbsImageBellow:
        at.text.setY(half(H - ih - th));
        at.image.setY(at.text.y() + th);
        break;
    case pbsImageLeft:
        at.image.setX(half(W - iw - tw));
        at.text.setX(at.image.x() + iw + 5);
        break;
    case pbsImageRight:
        at.text.setX(half(W - iw - tw));
        at.image.setX(at.text.x() + tw + 5);
        break;
    }
    at.image.ry() += d;
    at.text.ry() += d;
    return at;
}

TPNGButton::TPNGButton(QWidget *parent)
    : QWidget(parent)
{
    resize(23, 23);
    setFocusPolicy(Qt::NoFocus);
    // The hover test runs on every move over the button, not only while a button is held.
    setMouseTracking(true);
}

void TPNGButton::setButtonLayout(TPNGButtonLayout value)
{
    FButtonLayout = value;
    repaint();
}

void TPNGButton::setButtonStyle(TPNGButtonStyle value)
{
    fButtonStyle = value;
    repaint();
}

void TPNGButton::setButtonState(TPNGButtonState value)
{
    FButtonState = value;
    repaint();
}

void TPNGButton::setCaption(const QString &value)
{
    FCaption = value;
    repaint();
}

void TPNGButton::setImageNormal(const TPngImage &value)
{
    fImageNormal = value;
    MakeImageHalfTransparent(fImageNormal, fImageDisabled);
    repaint();
}

void TPNGButton::setImageDown(const TPngImage &value)
{
    FImageDown = value;
    repaint();
}

void TPNGButton::setImageOver(const TPngImage &value)
{
    fImageOver = value;
    repaint();
}

void TPNGButton::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    Paint(canvas);
}

const TPngImage &TPNGButton::chosenImage(bool pressed) const
{
    if (pressed && !FImageDown.isEmpty())
        return FImageDown;
    if (fMouseOverControl && !fImageOver.isEmpty() && isEnabled())
        return fImageOver;
    if (FButtonState == pbsDisabled && !fImageDisabled.isEmpty())
        return fImageDisabled;
    return fImageNormal;
}

void TPNGButton::Paint(QPainter &canvas)
{
    canvas.setFont(font());
    const bool pressed = FButtonState == pbsDown && fMouseOverControl;
    const TPngImage &image = chosenImage(pressed);

    const QFontMetrics metrics = canvas.fontMetrics();
    const bool hasCaption = !FCaption.isEmpty();
    const QSize captionSize = hasCaption ? QSize(metrics.horizontalAdvance(FCaption), metrics.height()) : QSize();
    const Placement at
        = place(size(), QSize(image.width(), image.height()), hasCaption, captionSize, FButtonLayout, pressed);

    QRect r = rect();
    switch (fButtonStyle) {
    case pbsFlat:
        if (FButtonState == pbsDisabled)
            break;
        if (pressed) {
            frame3D(canvas, r, systemColour(this, QPalette::Dark), systemColour(this, QPalette::Light));
            r.adjust(1, 1, -1, -1);
        } else if (fMouseOverControl || FButtonState == pbsDown) {
            frame3D(canvas, r, systemColour(this, QPalette::Light), systemColour(this, QPalette::Dark));
            r.adjust(1, 1, -1, -1);
        }
        break;
    case pbsDefault:
        buttonFace(canvas, this, r, pressed);
        break;
    case pbsNoFrame:
        break;
    }

    canvas.setBrush(Qt::NoBrush);
    canvas.setBackgroundMode(Qt::TransparentMode);
    image.draw(canvas, at.image);

    if (!hasCaption)
        return;
    canvas.setPen(FButtonState == pbsDisabled ? palette().color(QPalette::Disabled, QPalette::WindowText)
                                              : systemColour(this, foregroundRole()));
    canvas.setClipRect(r);
    canvas.drawText(at.text + QPoint(0, metrics.ascent()), FCaption);
}

void TPNGButton::MouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton && FButtonState == pbsNormal)
        setButtonState(pbsDown);
}

void TPNGButton::Click()
{
    if (FButtonState == pbsDown)
        setButtonState(pbsNormal);
    Q_EMIT clicked();
}

void TPNGButton::MouseUp()
{
    if (FButtonState == pbsDown)
        setButtonState(pbsNormal);
}

void TPNGButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_clickPending = true;
    MouseDown(event->button());
    // Accepted, so that the press does not travel on to the parent (a title bar that
    // drags the window, for one).
    event->accept();
    Q_EMIT mouseDown(event->button(), event->modifiers(), clientPoint(event));
}

void TPNGButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this in place of the second press of a double click. It draws the
    // button pressed again but leaves no click pending: a double click clicks once.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        const QPointer<TPNGButton> alive(this);
        Q_EMIT doubleClicked();
        if (!alive)
            return;
    }
    MouseDown(event->button());
    Q_EMIT mouseDown(event->button(), event->modifiers(), clientPoint(event));
}

void TPNGButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(clientPoint(event));
    // While a button is held Qt keeps the pointer with this control and reports no
    // enter or leave until the release; the pressed look depends on them, so they are
    // reported here as the pointer crosses the edge.
    if (event->buttons() != Qt::NoButton) {
        if (inside)
            pointerEntered();
        else
            pointerLeft();
    }
    if (inside && !fMouseOverControl && FButtonState != pbsDown) {
        fMouseOverControl = true;
        repaint();
    }
    event->accept();
    Q_EMIT mouseMove(event->modifiers(), clientPoint(event));
}

void TPNGButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const bool click = m_clickPending && rect().contains(clientPoint(event));
        m_clickPending = false;
        if (click) {
            // A command run by the click may delete its button.
            const QPointer<TPNGButton> alive(this);
            Click();
            if (!alive)
                return;
        }
    }
    MouseUp();
    event->accept();
    Q_EMIT mouseUp(event->button(), event->modifiers(), clientPoint(event));
}

void TPNGButton::enterEvent(QEnterEvent *)
{
    pointerEntered();
}

void TPNGButton::leaveEvent(QEvent *)
{
    pointerLeft();
}

void TPNGButton::hideEvent(QHideEvent *event)
{
    // Qt gives the release of a press held on a button that is hidden to the window
    // instead, so the press ends here, without a click: shown again, the button is drawn
    // released and its next press presses it afresh.
    m_clickPending = false;
    if (FButtonState == pbsDown)
        setButtonState(pbsNormal);
    QWidget::hideEvent(event);
}

void TPNGButton::pointerEntered()
{
    if (m_pointerInside)
        return;
    m_pointerInside = true;
    CMMouseEnter();
}

void TPNGButton::pointerLeft()
{
    if (!m_pointerInside)
        return;
    m_pointerInside = false;
    CMMouseLeave();
}

void TPNGButton::CMMouseEnter()
{
    if (!isEnabled())
        return;
    Q_EMIT mouseEnter();
    fMouseOverControl = true;
    repaint();
}

void TPNGButton::CMMouseLeave()
{
    if (!isEnabled())
        return;
    Q_EMIT mouseExit();
    fMouseOverControl = false;
    repaint();
}

void TPNGButton::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::EnabledChange) {
        QWidget::changeEvent(event);
        return;
    }
    // The enabled change is handled here in full, in place of QWidget's repaint, which
    // also tells assistive technology; that notice is sent here instead.
    CMEnabledChanged();
#if QT_CONFIG(accessibility)
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent notice(this, changed);
    QAccessible::updateAccessibility(&notice);
#endif
}

void TPNGButton::CMEnabledChanged()
{
    if (isEnabled()) {
        setButtonState(pbsNormal);
        return;
    }
    // A press that began before the button was disabled no longer makes a click.
    m_clickPending = false;
    try {
        MakeImageHalfTransparent(fImageNormal, fImageDisabled);
    } catch (const PngError &error) {
        // Qt cannot carry an exception out of its event delivery. As when the error
        // reaches whoever disabled the button, it is left disabled in its old state.
        qWarning("TPNGButton: %s", error.what());
        return;
    }
    setButtonState(pbsDisabled);
}
