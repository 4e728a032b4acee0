#include "ui/ComboBox.h"

#include "ui/CutText.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

TComboBox::TComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The wheel gives no focus, so a wheel turned over a box never reaches it.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, &TComboBox::itemChosen);
}

// The text part of an editable box hands its tooltip requests on to the box.
bool TComboBox::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QComboBox::event(event);
    int room = 0;
    if (lineEdit()) {
        room = lineEdit()->width() - 4; // the line edit's own margins
    } else {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
    }
    CutText::answer(static_cast<QHelpEvent *>(event), currentText(), room, this);
    return true;
}

void TComboBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void TComboBox::setEditable(bool editable)
{
    if (!editable || isEditable()) {
        QComboBox::setEditable(editable);
        return;
    }
    // A box that takes typed text is one with a line edit. Qt's setEditable would also
    // make the pop-up list at once; the box makes it when it is first opened, as for a
    // box that does not take text.
    setLineEdit(new QLineEdit(this));
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // completion is ours, see typed()
    // Qt would choose a matching item itself when the box is left or Enter is
    // pressed, rewriting the typed text; a choice here is the operator's alone.
    disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::typed);
    // After every change, typed or set, so typed() sees the text before the edit.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) { m_textBefore = text; });
}

void TComboBox::typed(const QString &text)
{
    const bool grew = text.size() > m_textBefore.size() && lineEdit()->cursorPosition() == text.size();
    const int item = grew ? findText(text, Qt::MatchStartsWith) : -1;
    if (item < 0)
        return;
    const QString completed = text + itemText(item).mid(text.size());
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(item);
        lineEdit()->setText(completed);
        lineEdit()->setSelection(int(text.size()), int(completed.size() - text.size()));
    }
    Q_EMIT itemChosen();
}
