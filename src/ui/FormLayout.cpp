/*
 * Turns the header's tables into the window's widgets and later moves them as the window changes
 * size. build() makes the controls in table order and returns them by name; fonts, pictures,
 * captions and tab order are then applied through that hash. alignToEdges() and fitChooser() take
 * the same hash and work from the table's numbers, not from the widgets' current sizes, so
 * repeated calls do not drift. decodePicturesAhead() needs the tables alone and can run before a
 * widget exists.
 */
#include "ui/FormLayout.h"

#include "core/Totalizers.h"
#include "ui/Artwork.h"
#include "ui/BrandModels.h"
#include "ui/ComboBox.h"
#include "ui/DBGrid.h"
#include "ui/DateTimePicker.h"
#include "ui/Edit.h"
#include "ui/MaskEdit.h"
#include "ui/PNGButton.h"
#include "ui/StatusLine.h"
#include "ui/TitleBar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

using namespace Qt::StringLiterals;

namespace FormLayout {

namespace {

// The panels' painted background: the colour of an application's workspace.
const QColor WorkspaceColour(171, 171, 171);

struct FontSetting
{
    QStringView name;
    int pixelSize;
    QFont::Weight weight;
};

constexpr std::array<FontSetting, 2> Fonts{{
    {u"Label16", 20, QFont::Bold},
    {u"Label5", 11, QFont::Light},
}};

// The name must be in Controls: there is no result for a missing one, and reaching the end is
// undefined behaviour.
const Control &find(QStringView name)
{
    for (const Control &c : Controls) {
        if (c.name == name)
            return c;
    }
    Q_UNREACHABLE();
}

// The size of a text on one line in a label without frame, margin or indent, as
// QLabel's size hint gives it: the text's advance and the font's height, from one
// layout of the text where the hint lays it out three times.
QSize oneLineSize(QStringView text, const QFont &font)
{
    // Rounded up, since a width cut to whole pixels could clip the last letter.
    return {int(std::ceil(QFontMetricsF(font).horizontalAdvance(text.toString()))), QFontMetrics(font).height()};
}

template <typename Items> void fill(QComboBox *combo, const Items &items)
{
    for (const QStringView item : items)
        combo->addItem(item.toString());
    // Adding the first item to an empty combo box selects it; this leaves the box with no choice
    // made.
    combo->setCurrentIndex(-1);
}

QWidget *create(const Control &c, QWidget *parent)
{
    const QString text = c.text.toString();
    // Each Kind has its case and there is no default, so a compiler can warn when a new Kind is
    // left out.
    switch (c.kind) {
    case Kind::TitleBar:
    case Kind::Panel: {
        auto *panel = c.kind == Kind::TitleBar ? new TTitleBar(parent) : new QFrame(parent);
        panel->setFrameShape(QFrame::NoFrame);
        // Without this the panel would not paint its palette's Window colour, and the form would
        // show through.
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, WorkspaceColour);
        panel->setPalette(palette);
        return panel;
    }
    case Kind::Picture:
        return new QLabel(parent);
    case Kind::Label:
        return new QLabel(text, parent);
    case Kind::StatusLine:
        return new TStatusLine(parent);
    case Kind::ImageButton: {
        auto *button = new TPNGButton(parent);
        button->setButtonStyle(TPNGButton::pbsNoFrame);
        button->setButtonLayout(text.isEmpty() ? TPNGButton::pbsImageAbove : TPNGButton::pbsImageLeft);
        button->setCaption(text);
        // A press on a button never reaches the bar below it.
        button->setAttribute(Qt::WA_NoMousePropagation);
        return button;
    }
    case Kind::Edit:
    case Kind::DigitsEdit:
        return new TEdit(text, parent);
    case Kind::MaskEdit: {
        auto *edit = new TMaskEdit(parent);
        edit->setEditMask(u"!90:00:00;1;_"_s);
        edit->setMaxLength(8);
        return edit;
    }
    case Kind::EditCombo: {
        auto *combo = new TComboBox(parent);
        combo->setEditable(true);
        return combo;
    }
    case Kind::ListCombo:
        return new TComboBox(parent);
    case Kind::DatePicker: {
        auto *picker = new TDateTimePicker(parent);
        picker->setCalendarPopup(true);
        return picker;
    }
    case Kind::Grid:
        return new TDBGrid(parent);
    case Kind::GroupBox:
        return new QGroupBox(text, parent);
    case Kind::Memo:
        return new QPlainTextEdit(parent);
    }
    Q_UNREACHABLE();
}

} // namespace

QHash<QString, QWidget *> build(QWidget *form)
{
    QHash<QString, QWidget *> controls;
    for (const Control &c : Controls) {
        // A parent must stand before its children in Controls. For a name not yet built value()
        // gives null, and the widget would become a window of its own.
        QWidget *parent = c.parent.isEmpty() ? form : controls.value(c.parent.toString());
        QWidget *widget = create(c, parent);
        widget->setObjectName(c.name.toString());
        // Places count from the parent's corner: Image1 at 3, 1 lies inside Panel1.
        widget->setGeometry(c.left, c.top, c.width, c.height);
        // Hidden explicitly, so that showing the form does not show it too.
        if (c.flags & Hidden)
            widget->setVisible(false);
        if (c.flags & Disabled)
            widget->setEnabled(false);
        if (c.flags & HandCursor)
            widget->setCursor(Qt::PointingHandCursor);
        controls.insert(c.name.toString(), widget);
    }

    // Fonts come before the fitting below, which measures each text in its label's final font.
    for (const FontSetting &setting : Fonts) {
        QWidget *widget = controls.value(setting.name.toString());
        QFont font = widget->font();
        font.setPixelSize(setting.pixelSize);
        font.setWeight(setting.weight);
        widget->setFont(font);
    }
    for (const Control &c : Controls) {
        if (c.flags & FitText) {
            QWidget *label = controls.value(c.name.toString());
            const QSize text = oneLineSize(c.text, label->font());
            // Labels only grow, to the right and downwards, because resize() keeps their top left
            // corner.
            label->resize(std::max(c.width, text.width()), std::max(c.height, text.height()));
        }
    }

    fill(qobject_cast<QComboBox *>(controls.value(u"Cb_Marca"_s)), BrandModels::Offered);
    fill(qobject_cast<QComboBox *>(controls.value(u"Cb_TotParcial"_s)), Totalizers::Categories);
    for (const ImageButton &b : ImageButtons) {
        // The cast is used unchecked, so each name in ImageButtons must be a control of kind
        // ImageButton.
        auto *button = qobject_cast<TPNGButton *>(controls.value(b.name.toString()));
        button->setImageNormal(Artwork::picture(b.picture.toString()));
        button->setAccessibleName(b.accessibleName.toString());
        button->setToolTip(b.toolTip.toString());
    }
    for (const auto &[label, control] : Captions)
        qobject_cast<QLabel *>(controls.value(label.toString()))->setBuddy(controls.value(control.toString()));
    for (const auto &[grid, name] : GridNames)
        controls.value(grid.toString())->setAccessibleName(name.toString());

    // setTabOrder() links two widgets at a time, so each name is chained to the one before it; the
    // first has none.
    QWidget *previous = nullptr;
    for (const QStringView name : KeyboardOrder) {
        QWidget *widget = controls.value(name.toString());
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    return controls;
}

void decodePicturesAhead(qreal ratio)
{
    QList<QString> pictures;
    for (const ImageButton &b : ImageButtons)
        pictures << b.picture.toString();
    // The width comes from the table, as there is no Image1 widget to ask yet.
    Artwork::decodeAhead(pictures, find(u"Image1").width, ratio);
}

void fitChooser(const QHash<QString, QWidget *> &controls, int formHeight)
{
    QWidget *box = controls.value(u"GroupBox1"_s);
    QWidget *grid = controls.value(u"DBGrid2"_s);
    const Control &boxAt = find(u"GroupBox1");
    const Control &gridAt = find(u"DBGrid2");
    // The margins are those of the full height: 742 - (297 + 396) = 49 under the box and 396 - (20
    // + 369) = 7 under the grid. A form 480 high then gets a box of 480 - 297 - 49 = 134 and a
    // grid of 134 - 20 - 7 = 107.
    const int boxMargin = ChooserHeight - (boxAt.top + boxAt.height);
    const int gridMargin = boxAt.height - (gridAt.top + gridAt.height);
    box->resize(box->width(), formHeight - boxAt.top - boxMargin);
    grid->resize(grid->width(), box->height() - gridAt.top - gridMargin);
}

QRect placeWithin(const QRect &window, const QRect &area)
{
    // Right and bottom are corrected first so that left and top have the last word. A window 931
    // wide at 350, in an area 800 wide from 0, is first moved to -131 and then back to 0.
    QRect placed = window;
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    return placed;
}

void alignToEdges(const QHash<QString, QWidget *> &controls, int width, int height)
{
    for (const Control &c : Controls) {
        if (c.flags & AlignTop)
            controls.value(c.name.toString())->setGeometry(0, 0, width, c.height);
        else if (c.flags & AlignBottom)
            controls.value(c.name.toString())->setGeometry(0, height - c.height, width, c.height);
    }
}

} // namespace FormLayout
