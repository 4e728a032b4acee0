#pragma once

#include "ui/PngImage.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

// How far image and caption move while the button is drawn pressed, indexed by the
// pressed flag.
inline constexpr qint32 Slide[2] = {0, 2};

// A push button that paints a PNG image with per-pixel transparency and an optional
// one-line caption, without a window of its own and without filling its background:
// its parent shows through wherever the image is clear.
//
// It keeps four images: normal, down (while pressed under the pointer), over (while
// the pointer is over it) and a disabled one that it makes itself by fading the normal
// image to a third of its opacity, when the normal image is assigned and when the
// button is disabled (never while painting).
//
// The pressed look needs both the state pbsDown and the hover flag, so a button held
// down and dragged off draws released until the pointer comes back.
class TPNGButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(TPNGButtonLayout ButtonLayout READ buttonLayout WRITE setButtonLayout)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(TPngImage ImageNormal READ imageNormal WRITE setImageNormal)
    Q_PROPERTY(TPngImage ImageDown READ imageDown WRITE setImageDown)
    Q_PROPERTY(TPngImage ImageOver READ imageOver WRITE setImageOver)
    Q_PROPERTY(TPNGButtonStyle ButtonStyle READ buttonStyle WRITE setButtonStyle)
    Q_PROPERTY(TPNGButtonState ButtonState READ buttonState WRITE setButtonState STORED false)
    Q_PROPERTY(bool IsMouseOver READ isMouseOver STORED false)

public:
    enum TPNGButtonStyle : quint8 { pbsDefault, pbsFlat, pbsNoFrame };
    Q_ENUM(TPNGButtonStyle)
    // pbsImageBellow: the image below the caption.
    enum TPNGButtonLayout : quint8 { pbsImageAbove, pbsImageBellow, pbsImageLeft, pbsImageRight };
    Q_ENUM(TPNGButtonLayout)
    enum TPNGButtonState : quint8 { pbsNormal, pbsDown, pbsDisabled };
    Q_ENUM(TPNGButtonState)

    // Where Paint puts the image and the caption's top-left corners.
    struct Placement
    {
        QPoint image;
        QPoint text;
        friend bool operator==(const Placement &, const Placement &) = default;
    };

    // Placement in a client area of the given size. With a caption the image counts
    // as 4 pixels taller; without one captionSize is ignored (taken as 0 x 0). Both
    // are centred, then arranged by layout; pressed moves both by Slide[true] down,
    // and right only where the layout does not set the x positions (above and
    // below). Halves truncate toward zero, so an image larger than the area starts
    // at a negative position and is cut off at the edges.
    static Placement place(
        QSize client, QSize imageSize, bool hasCaption, QSize captionSize, TPNGButtonLayout layout, bool pressed);

    explicit TPNGButton(QWidget *parent = nullptr);

    TPNGButtonLayout buttonLayout() const { return FButtonLayout; }
    TPNGButtonStyle buttonStyle() const { return fButtonStyle; }
    TPNGButtonState buttonState() const { return FButtonState; }
    QString caption() const { return FCaption; }
    const TPngImage &imageNormal() const { return fImageNormal; }
    const TPngImage &imageDown() const { return FImageDown; }
    const TPngImage &imageOver() const { return fImageOver; }
    // The faded copy of the normal image, as last built.
    const TPngImage &imageDisabled() const { return fImageDisabled; }
    bool isMouseOver() const { return fMouseOverControl; }

    // Each setter stores its value and repaints at once, even when nothing changed.
    void setButtonLayout(TPNGButtonLayout value);
    void setButtonStyle(TPNGButtonStyle value);
    void setButtonState(TPNGButtonState value);
    void setCaption(const QString &value);
    // Also rebuilds the disabled image. An empty image empties both and throws
    // PngError before repainting.
    void setImageNormal(const TPngImage &value);
    void setImageDown(const TPngImage &value);
    void setImageOver(const TPngImage &value);

Q_SIGNALS:
    // The pointer came onto or left the enabled button; sent before the hover flag
    // changes.
    void mouseEnter();
    void mouseExit();
    // A left button went down on the button and came up over it. The state is back
    // at pbsNormal by then. The second press of a double click gives no click.
    void clicked();
    // Every press, release and move that reaches the button, sent after the button has
    // handled it (a press has drawn the button pressed, a release released). position
    // is in the button's own coordinates; while a button is held it may lie outside.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseMove(Qt::KeyboardModifiers modifiers, QPoint position);
    // The second press of a left double click, sent before that press's mouseDown.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Paint(QPainter &canvas);
    const TPngImage &chosenImage(bool pressed) const;
    void MouseDown(Qt::MouseButton button);
    void Click();
    void MouseUp();
    void CMEnabledChanged();
    void CMMouseEnter();
    void CMMouseLeave();
    // The pointer crossed the edge: from Qt's enter and leave events, and from moves
    // while a button is held, when Qt reports neither.
    void pointerEntered();
    void pointerLeft();

    TPNGButtonStyle fButtonStyle = pbsDefault;
    bool fMouseOverControl = false;
    QString FCaption;
    TPNGButtonLayout FButtonLayout = pbsImageAbove;
    TPNGButtonState FButtonState = pbsNormal;
    TPngImage FImageDown;
    TPngImage fImageNormal;
    TPngImage fImageDisabled;
    TPngImage fImageOver;

    // Where the pointer is as far as enter and leave have been reported, apart from
    // the hover flag, which a disabled button leaves as it was.
    bool m_pointerInside = false;
    // A left button went down on the button and has not come up yet.
    bool m_clickPending = false;
};
