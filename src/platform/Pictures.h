#pragma once
// The editor's pictures, drawn as SVG files in resources/ and compiled in (resources.qrc):
// the 19 toolbar and menu pictures of the image list, the window icon and the About box logo.
//
// Picture index i is the file aliased picture-ii.svg in resources.qrc; the index is what a command
// stores as its image. Icons come from Qt's SVG icon engine, so they render crisp at 16 px and at any
// other size or device pixel ratio; the engine renders the disabled look itself.
//
// Every function needs the QGuiApplication to exist. Each builds its result once, on the first call,
// and afterwards returns the cached copy (QIcon and QPixmap are shared, so a copy costs O(1)).
#include <QIcon>
#include <QPixmap>

#include "CommandTable.h"

namespace tekpal {

// The picture of image index `index` (0 .. kImageCount - 1), designed at 16 x 16 with a transparent
// background. kNoImage, and any other index outside the range, gives an empty icon.
QIcon Picture(int index);

// The application and window icon, designed at 32 x 32 and scalable from 16 to 256 px.
QIcon WindowIcon();

// The About box logo: 105 x 53 device-independent pixels, transparent background, drawn at the
// application's device pixel ratio at the time of the first call.
QPixmap AboutLogo();

}  // namespace tekpal
