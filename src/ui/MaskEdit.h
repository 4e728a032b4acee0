#pragma once

#include "ui/Edit.h"

// An edit box with an edit mask of digits and literals, such as "!90:00:00;1;_":
// "0" is a required digit, "9" an optional one, other characters are literals kept
// in the text, and the character after the last ";" marks an empty position while
// typing. Its text keeps a blank for every empty position ("  :  :  " when blank).
// Leaving it after a change while a required position is empty is refused: it
// beeps, takes the focus back and reports the refusal. Escape abandons the changes
// of the current visit. Leaving is the rule of every box of the window.
class TMaskEdit : public TEdit
{
    Q_OBJECT

public:
    static constexpr QStringView InvalidInputMessage = u"Valor inválido. Tecle Esc para desfazer a alteração.";

    explicit TMaskEdit(QWidget *parent = nullptr);

    // An empty mask turns the box into a plain edit box.
    void setEditMask(const QString &mask);
    QString editMask() const { return m_mask; }

    // The text as the reduction reads it: blanks in empty positions, literals kept.
    QString maskedText() const;

    // True when every required position holds a character.
    bool isComplete() const;

Q_SIGNALS:
    // Leaving was refused; the focus is back in the box.
    void inputRefused(const QString &message);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refuseExit();

    QString m_mask; // the whole mask, as set
    QString m_positions; // its mask part, one character per position
    QChar m_blank = u'_';
    QString m_textOnEntry;
    bool m_changedThisVisit = false;
    bool m_returningAfterRefusal = false;
};
