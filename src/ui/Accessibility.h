#pragma once

#include <QStringView>

class QLabel;
class QWidget;

// Tells assistive technology what the window's own controls are: an image button
// is announced as a button, by its accessible name or caption, and can be pressed;
// the status line, while it says what was refused, is an alert. Safe to call more
// than once.
void installAccessibility();

// What a box whose value a check refused says of itself to assistive technology.
inline constexpr QStringView InvalidDescription = u"Em destaque: preencha ou corrija este campo.";

// A box whose value a check refused (highlighted), or no longer refused.
void markInvalid(QWidget *control, bool invalid);

// The status line saying what was refused (an alert, raised anew for each
// sentence), or reporting what was done (a label).
void setAlert(QLabel *statusLine, bool alert);
