#pragma once

#include "ui/PngImage.h"

#include <QImage>
#include <QList>
#include <QString>

// The program's built-in pictures, read at the sizes they are shown: a picture is
// drawn from a file of its size wherever one is shipped, not scaled from a large one
// at each start.
namespace Artwork {

// The logo for a square of side pixels at a device pixel ratio: side * ratio device
// pixels across, the ratio set on the image.
QImage logo(int side, qreal ratio);

// The window's icon at the sizes a title bar and a taskbar show (16, 24, 32 and 48
// pixels). Larger ones come from the desktop entry's icons on Linux and from the
// program file's own icon on Windows.
QList<QImage> windowIcon();

// A picture of the program's resources (":/icons/cross.png"), decoded once.
TPngImage picture(const QString &resource);

// Decodes the pictures the window shows first (the buttons' glyphs, the logo at a
// ratio) ahead of the window, while the start waits for the fonts; the window then
// takes them as they are.
void decodeAhead(const QList<QString> &pictures, int logoSide, qreal ratio);

} // namespace Artwork
