#pragma once
// A window placed by the program, kept at its place on the X server of a Wayland session.
//
// Weston's X window manager puts a window where it was created, but the X server learns where
// the compositor shows the frame only from a commit of the window's surface after the
// compositor has taken the surface as a window. Where the window had drawn all it had to draw
// before that (a loaded machine, the compositor behind the X server), the X server keeps the
// frame at the screen's corner: menus and the window's own idea of its place are wrong there.
// Until the frame is away from the corner the window is painted again, which commits its
// surface; nothing moves it, so a window the person has moved stays where they put it.
class QWidget;

namespace platform {

// Call after the window's first show. Does nothing but on Qt's X11 platform in a Wayland
// session: a plain X server places the window itself.
void KeepPlacedThroughXWayland(QWidget* window);

}  // namespace platform
