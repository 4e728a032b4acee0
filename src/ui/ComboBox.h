#pragma once

#include <QComboBox>

// A combo box that tells the operator's choices apart from text set by the program.
// An editable one completes typed text to the first item that starts with it, in
// any letter case, keeping the typed letters as typed, and so chooses that item.
// Every change of its text, by the operator or by the program, is reported by
// QComboBox::currentTextChanged. It takes the mouse wheel only while it has the
// focus, so a wheel turned over the window to scroll never changes a choice. A text
// too long for the box shows whole as its tooltip.
class TComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TComboBox(QWidget *parent = nullptr);

    void setEditable(bool editable);

Q_SIGNALS:
    // The operator chose an item: with the mouse, the keys, or by completion.
    void itemChosen();

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void typed(const QString &text);

    QString m_textBefore;
};
