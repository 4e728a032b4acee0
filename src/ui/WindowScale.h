#pragma once

#include <QSize>
#include <QtGlobal>

#include <memory>

class QApplication;

// The scale the window is shown at. Its least size (its width, and the least height
// an import leaves it) does not fit every screen at the screen's own scale: 1366 x
// 768 at 150 % leaves 910 of Qt's pixels for a window 931 wide, 1024 x 768 at 125 %
// 819. There the window is shown at the largest smaller scale at which it fits, one
// of the steps a quarter apart that the system offers (125 %, 100 %), never below
// 100 %; on the other screens at the screen's own.
namespace WindowScale {

// The scale for a screen of this scale factor whose free area (without the taskbar,
// panels and docks) measures freeArea in device pixels.
qreal fitting(qreal screenScale, QSize freeArea);

// The application. Where the screen that the window opens on (the primary one)
// would show it at a scale that does not fit, the application is started again at
// the scale that fits: Qt's global scale factor takes the difference, for this
// start only, so that the programs it starts (the file manager) do not inherit it.
std::unique_ptr<QApplication> startApplication(int &argc, char **argv);

} // namespace WindowScale
