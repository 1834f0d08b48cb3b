#include "platform/gui/XWaylandPlacement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#ifdef VANTAMSG_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace platform {

#ifdef VANTAMSG_HAVE_XCB
namespace {

// A window is framed once its parent is no longer the root; placed once the frame is away from
// the corner, where weston's manager creates it.
enum class Frame { NotYet, AtCorner, Placed };

Frame FrameOf(xcb_connection_t* c, xcb_window_t window)
{
    const auto free = [](void* p) { std::free(p); };
    std::unique_ptr<xcb_query_tree_reply_t, decltype(free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), free);
    if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
        return Frame::NotYet;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, tree->parent), nullptr), free);
    if (!geometry)
        return Frame::NotYet;
    return geometry->x == 0 && geometry->y == 0 ? Frame::AtCorner : Frame::Placed;
}

}  // namespace
#endif

void KeepPlacedThroughXWayland(QWidget* window)
{
#ifdef VANTAMSG_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t id = xcb_window_t(window->winId());
    // Looked at five times a second for half a minute at most: the compositor takes the window
    // within that on any machine that shows it at all.
    constexpr int Looks = 150;
    auto* timer = new QTimer(window);
    timer->setInterval(200);
    auto looks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, window, [=] {
        const Frame frame = window->isVisible() ? FrameOf(c, id) : Frame::NotYet;
        if (frame == Frame::Placed || ++*looks >= Looks) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (frame == Frame::AtCorner)
            window->repaint();
    });
    timer->start();
#else
    (void)window;
#endif
}

}  // namespace platform
