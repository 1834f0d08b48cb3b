#pragma once
// X displays of a test's own: a virtual X server (Xvfb) on a display it finds free, the window
// manager that runs on a display, and what the X server itself says of a window (read with
// x11-utils' xprop and xwininfo, not through Qt).
//
//   VirtualDisplay x;  if (!x.start()) GTEST_SKIP() << x.reason;   // x.display is ":5"
//   WaitUntil([&] { return WindowManagerRuns(x.display); });
//   std::optional<ShownWindow> shown = Shown(x.display, window->winId());  // shown->frame
#include "WaitUntil.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

// A process in a process group of its own, so that what it starts ends with it; it also ends
// when the test program does, however that ends.
inline void StartInOwnGroup(QProcess& p, const QString& program, const QStringList& args,
                            const QProcessEnvironment& env)
{
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

inline void EndGroup(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(10000)) {
        ::kill(-pid_t(p.processId()), SIGKILL);
        p.waitForFinished(10000);
    }
}

// What the X client `program` prints on `display`.
inline QString X11Output(const QString& display, const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(e);
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// True once a window manager manages the windows of `display`: the managers of today's desktops
// announce themselves on the root window (_NET_SUPPORTING_WM_CHECK) when they have taken it.
inline bool WindowManagerRuns(const QString& display)
{
    return X11Output(display, QStringLiteral("xprop"),
                     {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id #"));
}

struct ShownWindow {
    QRect frame;   // on the screen, the window manager's frame around the window included
    QRect inside;  // on the screen, the window itself
    bool framed;   // a window manager put a frame around it
};

// Where the window `id` shows on the screen, with the frame its window manager put around it
// (the root's child that holds it; the window itself where no manager frames it); nullopt
// while it is not shown.
inline std::optional<ShownWindow> Shown(const QString& display, unsigned long id)
{
    const auto info = [&](unsigned long window, bool tree) {
        QStringList args{QStringLiteral("-id"), QString::number(window)};
        if (tree)
            args << QStringLiteral("-tree");
        return X11Output(display, QStringLiteral("xwininfo"), args);
    };
    const auto number = [](const QString& text, const char* pattern) -> std::optional<long> {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1String(pattern), QRegularExpression::MultilineOption)
                .match(text);
        if (!m.hasMatch())
            return std::nullopt;
        bool ok = false;
        const long n = m.captured(1).toLong(&ok, 0);
        return ok ? std::optional<long>(n) : std::nullopt;
    };
    // The window's place on the screen, its own border included; nullopt while not shown.
    const auto place = [&](unsigned long window) -> std::optional<QRect> {
        const QString shown = info(window, false);
        if (!shown.contains(QLatin1String("Map State: IsViewable")))
            return std::nullopt;
        const auto x = number(shown, R"(Absolute upper-left X:\s+(-?\d+))");
        const auto y = number(shown, R"(Absolute upper-left Y:\s+(-?\d+))");
        const auto width = number(shown, R"(^\s*Width:\s+(\d+))");
        const auto height = number(shown, R"(^\s*Height:\s+(\d+))");
        const auto border = number(shown, R"(Border width:\s+(\d+))");
        if (!x || !y || !width || !height || !border)
            return std::nullopt;
        return QRect(int(*x - *border), int(*y - *border), int(*width + 2 * *border),
                     int(*height + 2 * *border));
    };
    unsigned long frame = id;
    for (int depth = 0; depth < 16; ++depth) {
        const QString tree = info(frame, true);
        const auto root = number(tree, R"(Root window id: (0x[0-9a-f]+))");
        const auto parent = number(tree, R"(Parent window id: (0x[0-9a-f]+))");
        if (!root || !parent)
            return std::nullopt;
        if (*parent == *root)
            break;
        frame = static_cast<unsigned long>(*parent);
    }
    const std::optional<QRect> outside = place(frame), inside = place(id);
    if (!outside || !inside)
        return std::nullopt;
    return ShownWindow{*outside, *inside, frame != id};
}

// Xvfb on a display it finds free, with one screen of `size`.
class VirtualDisplay {
public:
    // False, with the reason, where Xvfb is missing or does not start.
    bool start(const QSize& size = {1280, 1024})
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            reason = QStringLiteral("no Xvfb (Debian package xvfb)");
            return false;
        }
        // It writes the display's number once it takes connections.
        StartInOwnGroup(server_, xvfb,
                        {QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                        QProcessEnvironment::systemEnvironment());
        server_.start();
        WaitUntil([this] {
            server_.waitForReadyRead(100);
            return server_.canReadLine() || server_.state() == QProcess::NotRunning;
        });
        const QString number = QString::fromLatin1(server_.readLine()).trimmed();
        if (number.isEmpty()) {
            reason = QStringLiteral("Xvfb did not start: ")
                     + QString::fromLocal8Bit(server_.readAllStandardError());
            return false;
        }
        display = QLatin1Char(':') + number;
        return true;
    }
    ~VirtualDisplay() { EndGroup(server_); }

    QString display, reason;

private:
    QProcess server_;
};
