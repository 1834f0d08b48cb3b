#pragma once
// Weston on its headless backend, with XWayland or without, its socket in the test's runtime
// folder: a Wayland session as GNOME and KDE run one, for the programs an office starts.
//
//   HeadlessWeston weston;
//   if (!weston.start(true)) GTEST_SKIP() << weston.reason.toStdString();
//   office.showOn("john", weston.session());   weston.windows()["Message 1 - 9:05"]
#include "WaitUntil.h"
#include "XDisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

class HeadlessWeston {
public:
    // False, with the reason, when weston (or Xwayland) is missing or weston does not start.
    // With XWayland it returns once weston's X window manager runs: a window mapped before
    // would be placed by the compositor, not where it asked to be.
    bool start(bool xwayland)
    {
        const QStringList programs = xwayland
                                         ? QStringList{"weston", "Xwayland", "xwininfo", "xprop"}
                                         : QStringList{"weston"};
        for (const QString& program : programs) {
            if (QStandardPaths::findExecutable(program).isEmpty()) {
                reason = program + QStringLiteral(" is not installed");
                return false;
            }
        }
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            reason = QStringLiteral("no XDG_RUNTIME_DIR for the compositor's socket");
            return false;
        }
        waylandDisplay =
            QStringLiteral("vantamsg-wayland-%1").arg(QCoreApplication::applicationPid());
        const QString log = logDir_.filePath(QStringLiteral("weston.log"));
        weston_.setProcessChannelMode(QProcess::MergedChannels);
        weston_.setStandardOutputFile(QProcess::nullDevice());
        QStringList args{QStringLiteral("--backend=headless-backend.so"),
                         QStringLiteral("--socket=") + waylandDisplay,
                         QStringLiteral("--idle-time=0"),
                         QStringLiteral("--width=1280"),
                         QStringLiteral("--height=1024"),
                         QStringLiteral("--log=") + log};
        if (xwayland)
            args << QStringLiteral("--xwayland");
        weston_.start(QStringLiteral("weston"), args);
        if (!weston_.waitForStarted(10000)) {
            reason = QStringLiteral("weston did not start: ") + weston_.errorString();
            return false;
        }
        // Ready once its shell runs; XWayland's display is the one weston found free, and it
        // says which in its log.
        static const QRegularExpression listening(
            QStringLiteral("xserver listening on display (:\\d+)"));
        const QString ready = xwayland ? QString() : QStringLiteral("launching '");
        QString text;
        const auto readLog = [&] {
            QFile f(log);
            text = f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
        };
        WaitUntil([&] {
            readLog();
            return (xwayland ? listening.match(text).hasMatch() : text.contains(ready))
                   || weston_.state() == QProcess::NotRunning;
        });
        display = listening.match(text).captured(1);
        if (weston_.state() != QProcess::Running || (xwayland && display.isEmpty())) {
            reason = QStringLiteral("weston cannot run here: ") + text.right(600);
            return false;
        }
        // Weston only listens on the X socket then; the first X client starts Xwayland, and the
        // window manager takes the display after that.
        if (xwayland && !WaitUntil([&] {
                return WindowManagerRuns(display) || weston_.state() == QProcess::NotRunning;
            })) {
            readLog();
            reason = QStringLiteral("weston's X window manager never ran: ") + text.right(600);
            return false;
        }
        if (weston_.state() != QProcess::Running) {
            readLog();
            reason = QStringLiteral("weston ended: ") + text.right(600);
            return false;
        }
        return true;
    }
    ~HeadlessWeston()
    {
        weston_.terminate();
        if (!weston_.waitForFinished(10000)) {
            weston_.kill();
            weston_.waitForFinished();
        }
    }

    // A Wayland session (with XWayland where it runs), as GNOME and KDE set it.
    QProcessEnvironment session() const
    {
        QProcessEnvironment e;
        e.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
        if (!display.isEmpty())
            e.insert(QStringLiteral("DISPLAY"), display);
        e.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        return e;
    }

    // Where each X window with a title shows its contents on the screen, by title.
    std::map<QString, QPoint> windows() const
    {
        // "     0x200003 "Message 1 - 9:05": ("lumeta" "lumeta")  390x290+38+59  +73+97"
        static const QRegularExpression line(
            QString::fromLatin1(R"re(^\s*0x[0-9a-f]+ "(.*)":.*\s\+(-?\d+)\+(-?\d+)$)re"));
        std::map<QString, QPoint> found;
        const QString tree = X11Output(display, QStringLiteral("xwininfo"),
                                       {QStringLiteral("-root"), QStringLiteral("-tree")});
        for (const QString& l : tree.split('\n')) {
            const QRegularExpressionMatch m = line.match(l);
            if (m.hasMatch())
                found.emplace(m.captured(1), QPoint(m.captured(2).toInt(), m.captured(3).toInt()));
        }
        return found;
    }

    QString waylandDisplay, display, reason;

private:
    QTemporaryDir logDir_;
    QProcess weston_;
};
