#pragma once
// The Qt platform a window program runs on. A Wayland compositor places every new window
// itself, so notes would not open at their cascade; through XWayland (an X server of the
// Wayland session) they open where the program puts them.
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// What the session says about its display servers.
struct DisplaySession {
    QString qpaPlatform;     // QT_QPA_PLATFORM: the person's own choice
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString sessionType;     // XDG_SESSION_TYPE
    QString display;         // DISPLAY: an X server, XWayland in a Wayland session
};

DisplaySession CurrentDisplaySession();

// "xcb" in a Wayland session with XWayland when QT_QPA_PLATFORM names no platform; else empty,
// Qt's own choice (native Wayland where the session has only Wayland).
QString WindowPlatformFor(const DisplaySession& session);

// The program's arguments for its QApplication, "-platform xcb" after the program's name when
// WindowPlatformFor chose it (a -platform of the person's own, later on the line, still wins).
// Nothing else changes: a program the window program starts gets the environment as it was,
// and a note decides for itself at its own start. Make it before the QApplication; it must
// outlive it.
class WindowProgramArguments {
public:
    WindowProgramArguments(int argc, char** argv,
                           const DisplaySession& session = CurrentDisplaySession());
    WindowProgramArguments(const WindowProgramArguments&) = delete;
    WindowProgramArguments& operator=(const WindowProgramArguments&) = delete;

    int& count() { return count_; }
    char** values() { return values_.data(); }
    QStringList list() const;

private:
    QByteArray platform_;
    int count_ = 0;
    std::vector<char*> values_;
};

}  // namespace platform
