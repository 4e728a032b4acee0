#pragma once

#include <QImage>
#include <QList>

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

} // namespace Artwork
