#pragma once
// Top-level windows placed by their outer rectangle, frame included, as the
// user sees them and as the settings file keeps the main window.
//
// A window manager draws the frame and tells its widths only once it has
// framed the window (_NET_FRAME_EXTENTS on X11) or when asked before mapping
// (_NET_REQUEST_FRAME_EXTENTS). Until then Qt reports a guess, at first even a
// frame one pixel big, so nothing here fits a window to an unknown frame: a
// window placed before its frame is known takes the outer rectangle as its
// client rectangle and is fitted once, when the manager tells the frame.
// Platforms without a window manager of their own (offscreen) report Qt's
// frame margins, which are then known at once.
#include <QMargins>
#include <QRect>
#include <functional>
#include <optional>

class QWidget;

namespace tekpal {

// Asks the window manager for the frame it will draw around `window` (created
// here if it is not yet), so that it is known before the window is mapped,
// and follows the frame it tells from then on.
void RequestFrameExtents(QWidget& window);

// The frame's widths around `window`'s client area, or the last ones known
// once the window is unmapped; nullopt while unknown. In Qt's coordinates, as
// the window's geometry: under a scale factor (QT_SCALE_FACTOR=2) the
// manager's widths in the screen's pixels are divided by it and rounded, so
// an outer rectangle is the client's and the frame's in one unit. One round
// trip to the X server.
std::optional<QMargins> FrameExtents(const QWidget& window);

// The outer rectangle: the client's with the frame's widths, or the client's
// own while the frame is unknown.
QRect OuterRect(const QWidget& window);

// Puts `window`'s frame where `outer` says for a frame of given widths: its
// client at that rectangle less the frame. A pending fit of the window is
// replaced.
using OuterForFrame = std::function<QRect(const QMargins& frame)>;
void PlaceByFrame(QWidget& window, const OuterForFrame& outer);
// The frame at `outer`, whatever its widths.
void PlaceByFrame(QWidget& window, const QRect& outer);
// The window at its present client size, its frame centred on `screen`.
void CentreByFrame(QWidget& window, const QRect& screen);

// `outer`'s size centred on `screen`, never above or left of its top-left
// corner, so the title bar stays on the screen.
QRect CentredOn(const QRect& screen, const QSize& outer);

}  // namespace tekpal
