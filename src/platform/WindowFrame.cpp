#include "WindowFrame.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tekpal {

namespace {

xcb_connection_t* X11Connection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  // The reply is allocated by xcb and belongs to the caller, so it is released with free.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                                               &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_atom_t FrameExtentsAtom(xcb_connection_t* connection) {
  // An atom keeps its value while the X server runs, so one round trip serves all later calls.
  static const xcb_atom_t atom = Atom(connection, "_NET_FRAME_EXTENTS");
  return atom;
}

const char* const kLastFrame = "tekpal_last_frame";

// The window's own X window, created if it has none yet. QWidget::winId
// marks the widget native and, unless the application says otherwise, every
// other child of its parent with it: a box the main window owns would give the
// main window's menu bar and central area X windows of their own.
xcb_window_t NativeId(const QWidget& window) {
  if (window.internalWinId() != 0) return static_cast<xcb_window_t>(window.internalWinId());
  const bool siblingsToo = !QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  const WId id = window.winId();
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, !siblingsToo);
  return static_cast<xcb_window_t>(id);
}

// Follows the frame the manager tells for one window: keeps the last widths
// on the window (the manager takes them away when it unmaps it) and fits the
// window once, when they first arrive, where a placement waits for them.
class FrameWatcher : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit FrameWatcher(QWidget& window) : QObject(&window), window_(&window) {
    setObjectName(QStringLiteral("FrameWatcher"));
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~FrameWatcher() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  // Replaces an earlier waiting function, so only the latest placement is applied.
  void FitWhenKnown(OuterForFrame outer) { pendingFit_ = std::move(outer); }
  void Forget() { pendingFit_ = nullptr; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || window_ == nullptr) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (change->window != NativeId(*window_) || change->atom != FrameExtentsAtom(X11Connection())) return false;
    const std::optional<QMargins> frame = FrameExtents(*window_);  // keeps them on the window
    if (frame && pendingFit_) {
      window_->setGeometry(pendingFit_(*frame) - *frame);
      pendingFit_ = nullptr;
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  OuterForFrame pendingFit_;
};

FrameWatcher* WatcherOf(QWidget& window) {
  // The class has no meta-object of its own, so the object name is what tells it from other
  // children; no other direct child may bear it.
  auto* watcher = window.findChild<FrameWatcher*>(QStringLiteral("FrameWatcher"), Qt::FindDirectChildrenOnly);
  return watcher != nullptr ? watcher : new FrameWatcher(window);
}

}  // namespace

void RequestFrameExtents(QWidget& window) {
  const xcb_window_t id = NativeId(window);
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  WatcherOf(window);
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = id;
  request.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(connection);
}

std::optional<QMargins> FrameExtents(const QWidget& window) {
  const xcb_window_t id = NativeId(window);
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
  }
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, id, FrameExtentsAtom(connection), XCB_ATOM_CARDINAL, 0, 4);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    const QVariant last = window.property(kLastFrame);
    return last.isValid() ? std::optional<QMargins>(last.value<QMargins>()) : std::nullopt;
  }
  // Left, right, top, bottom in the screen's pixels; the window's geometry is
  // in Qt's, which a scale factor makes larger. Each width is rounded the
  // same way every time, so a rectangle stored from it is placed back at
  // itself.
  const auto* widths = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const qreal ratio = window.devicePixelRatio();
  const auto scaled = [ratio](std::uint32_t width) { return qRound(width / ratio); };
  const QMargins frame(scaled(widths[0]), scaled(widths[2]), scaled(widths[1]), scaled(widths[3]));
  const_cast<QWidget&>(window).setProperty(kLastFrame, QVariant::fromValue(frame));
  return frame;
}

QRect OuterRect(const QWidget& window) {
  const QRect client = window.geometry();
  const std::optional<QMargins> frame = FrameExtents(window);
  return frame ? client + *frame : client;
}

void PlaceByFrame(QWidget& window, const OuterForFrame& outer) {
  const std::optional<QMargins> frame = FrameExtents(window);
  // An unknown frame counts as zero margins here, so the client takes the whole outer rectangle
  // for now.
  window.setGeometry(outer(frame.value_or(QMargins())) - frame.value_or(QMargins()));
  if (X11Connection() == nullptr) return;
  FrameWatcher* watcher = WatcherOf(window);
  if (frame) {
    // A fit left waiting by an earlier placement would otherwise move the window again at the next
    // property change.
    watcher->Forget();
  } else {
    watcher->FitWhenKnown(outer);
  }
}

void PlaceByFrame(QWidget& window, const QRect& outer) {
  PlaceByFrame(window, [outer](const QMargins&) { return outer; });
}

void CentreByFrame(QWidget& window, const QRect& screen) {
  const QSize client = window.size();
  // The size is captured by value, as the function may run after this call returns; the fit then
  // restores the original client size, not the provisional one.
  PlaceByFrame(window, [client, screen](const QMargins& frame) { return CentredOn(screen, client.grownBy(frame)); });
}

QRect CentredOn(const QRect& screen, const QSize& outer) {
  // On a screen 1000 wide, a width of 400 starts 300 from the left; a width of 1200 would start at
  // -100, so it is held at 0 and runs off the right.
  return QRect(screen.left() + std::max(0, (screen.width() - outer.width()) / 2),
               screen.top() + std::max(0, (screen.height() - outer.height()) / 2), outer.width(), outer.height());
}

}  // namespace tekpal
