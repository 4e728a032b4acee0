/*
 * Translates an edit mask into Qt's input mask and guards the box against being left half filled.
 * A visit starts when the focus arrives from another control: the text is remembered and the
 * change flag cleared. Typing sets the flag; leaving with it set and a required position empty
 * queues refuseExit(), which takes the focus back within the same visit.
 */
#include "ui/MaskEdit.h"

#include <QApplication>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

TMaskEdit::TMaskEdit(QWidget *parent)
    : TEdit(parent)
{
    // textEdited comes from the user's edits, not from setText(), so a value loaded by the program
    // does not count as a change.
    connect(this, &QLineEdit::textEdited, this, [this] { m_changedThisVisit = true; });
    connect(this, &TEdit::exited, this, [this] {
        // Queued because the focus is still moving when exited() arrives; the refusal runs once
        // that move is over.
        if (!m_positions.isEmpty() && m_changedThisVisit && !isComplete())
            QMetaObject::invokeMethod(this, &TMaskEdit::refuseExit, Qt::QueuedConnection);
    });
}

void TMaskEdit::setEditMask(const QString &mask)
{
    m_mask = mask;
    const QStringList parts = mask.split(u';');
    m_positions = parts.value(0);
    if (m_positions.startsWith(u'!'))
        m_positions.remove(0, 1);
    m_blank = parts.size() > 2 && !parts.at(2).isEmpty() ? parts.at(2).at(0) : u'_';

    if (m_positions.isEmpty()) {
        setInputMask(QString());
        return;
    }
    // Qt's mask letters for digits are the other way round: 9 required, 0 optional.
    QString qtMask;
    // "90:00:00" becomes "09\:99\:99". The backslash keeps Qt from reading a literal as a mask
    // letter.
    for (const QChar c : std::as_const(m_positions)) {
        if (c == u'0')
            qtMask += u'9';
        else if (c == u'9')
            qtMask += u'0';
        else
            qtMask += u'\\' + QString(c);
    }
    setInputMask(qtMask + u';' + m_blank);
}

QString TMaskEdit::maskedText() const
{
    if (m_positions.isEmpty())
        return text();
    // text() would drop the empty positions; displayText() keeps them, so "1_:30:__" gives "1 :30:
    // ".
    QString shown = displayText();
    return shown.replace(m_blank, u' ');
}

bool TMaskEdit::isComplete() const
{
    const QString shown = displayText();
    for (qsizetype i = 0; i < m_positions.size(); ++i) {
        // With "90:00:00", "_1:30:00" is complete but "1_:30:00" is not.
        if (m_positions.at(i) == u'0' && (i >= shown.size() || shown.at(i) == m_blank))
            return false;
    }
    return true;
}

void TMaskEdit::focusInEvent(QFocusEvent *event)
{
    // Escape returns to the text of this visit's start. Coming back after a refused
    // exit, or from another window, continues the same visit.
    const bool sameVisit = m_returningAfterRefusal || event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason;
    m_returningAfterRefusal = false;
    if (!sameVisit) {
        m_textOnEntry = text();
        m_changedThisVisit = false;
    }
    TEdit::focusInEvent(event);
}

void TMaskEdit::refuseExit()
{
    QApplication::beep();
    // Set before setFocus(), which can run focusInEvent() at once; that handler uses the flag once
    // and clears it.
    m_returningAfterRefusal = true;
    setFocus(Qt::OtherFocusReason);
    Q_EMIT inputRefused(InvalidInputMessage.toString());
}

void TMaskEdit::keyPressEvent(QKeyEvent *event)
{
    // With nothing changed, Escape goes on to the base class.
    if (event->key() == Qt::Key_Escape && !m_positions.isEmpty() && m_changedThisVisit) {
        setText(m_textOnEntry);
        m_changedThisVisit = false;
        selectAll();
        return;
    }
    // A character that no position takes is refused without touching the text.
    const QString typed = event->text();
    if (!m_positions.isEmpty() && typed.size() == 1 && typed.at(0).isPrint() && !typed.at(0).isDigit()
        && !m_positions.contains(typed.at(0))) {
        QApplication::beep();
        return;
    }
    TEdit::keyPressEvent(event);
}
