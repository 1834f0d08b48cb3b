// The help window under real window managers, which frame it with a title bar: its frame, title
// bar included, opens whole on the screen wherever its owner stands, also over an owner at the
// screen's top-left corner. Openbox on a virtual X display, and weston's own X window manager
// through XWayland (where the programs run in a Wayland session). The windows are opened by
// this program again on that display (HelpWindowChildProcess.Run); where they show, frames
// included, is read from the X server.
#include "TestApplication.h"
#include "TestEnv.h"
#include "WaitUntil.h"
#include "XDisplay.h"
#include "wayland/HeadlessWeston.h"

#include "platform/gui/Help.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace platform;

namespace {

struct ChildRun {
    int status = -1;  // -1: did not end normally
    QString out;
};

// HelpWindowChildProcess.Run on `display`.
ChildRun OpenHelpWindowsOn(const QString& display)
{
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), display);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    e.remove(QStringLiteral("WAYLAND_DISPLAY"));
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HelpWindowChildProcess.Run")});
    ChildRun r;
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished();
    }
    r.out = QString::fromLocal8Bit(child.readAll());
    r.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return r;
}

QString Windows(const QString& display)
{
    return X11Output(display, QStringLiteral("xwininfo"),
                     {QStringLiteral("-root"), QStringLiteral("-tree")});
}

}  // namespace

TEST(HelpWindow, ItsFrameOpensOnTheScreenUnderOpenbox)
{
    App();
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        GTEST_SKIP() << "no openbox (Debian package openbox)";
    VirtualDisplay x;
    if (!x.start())
        GTEST_SKIP() << x.reason.toStdString();
    // Openbox's own settings, not those of the account's desktop.
    QTemporaryDir config;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), x.display);
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // Openbox announces itself on the root window before it has taken the windows already
    // there, and a window mapped in between is never managed: its start command runs once it
    // manages every window.
    const QString started = config.filePath(QStringLiteral("started"));
    QProcess manager;
    StartInOwnGroup(manager, openbox,
                    {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                     QStringLiteral("touch ") + started},
                    e);
    manager.setProcessChannelMode(QProcess::ForwardedChannels);
    manager.start();
    ASSERT_TRUE(WaitUntil(
        [&] { return QFile::exists(started) || manager.state() == QProcess::NotRunning; }));
    ASSERT_EQ(manager.state(), QProcess::Running) << "openbox ended";
    ASSERT_TRUE(WindowManagerRuns(x.display));
    const ChildRun r = OpenHelpWindowsOn(x.display);
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    std::printf("%s", qPrintable(r.out));
    EndGroup(manager);
}

TEST(HelpWindow, ItsFrameOpensOnTheScreenUnderWestonsXWayland)
{
    App();
    HeadlessWeston weston;
    if (!weston.start(true))
        GTEST_SKIP() << weston.reason.toStdString();
    const ChildRun r = OpenHelpWindowsOn(weston.display);
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    std::printf("%s", qPrintable(r.out));
}

// On the display the test gave: an owner at each place, framed by the window manager as the
// windows a person opens help from are, then its help window.
TEST(HelpWindowChildProcess, Run)
{
    App();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "a role of the HelpWindow tests, on the X display they start";
    TestEnv env;
    qunsetenv("VANTAMSG_HELP_LOG");
    env.writeFile("C:\\VANTAMSG\\Message.hlp",
                  "<html><body><h1>Message</h1><p>Sending a message</p></body></html>");
    const QString display = qEnvironmentVariable("DISPLAY");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint at :
         {room.topLeft(), room.topLeft() + QPoint(0, 8), room.topLeft() - QPoint(300, 300),
          room.bottomRight() - QPoint(200, 120), room.bottomRight(), room.center()}) {
        SCOPED_TRACE(testing::Message() << "owner at " << at.x() << "," << at.y());
        QWidget owner;
        owner.setWindowTitle(QStringLiteral("Owner"));
        owner.resize(200, 120);
        owner.move(at);
        owner.show();
        std::optional<ShownWindow> ownerShown;
        ASSERT_TRUE(WaitUntil([&] {
            ownerShown = Shown(display, owner.winId());
            return ownerShown && ownerShown->framed;
        })) << "the window manager never framed the owner; windows\n"
            << Windows(display).toStdString();
        // Qt has what the window manager said of the owner's frame by now.
        QGuiApplication::sync();
        const bool frameKnown = owner.frameGeometry() != owner.geometry();

        ASSERT_TRUE(WinHelp(&owner, "C:\\VANTAMSG\\Message.hlp", HelpCmd::Contents, 0));
        auto* window = owner.findChild<QDialog*>();
        ASSERT_NE(window, nullptr);
        std::optional<ShownWindow> shown;
        ASSERT_TRUE(WaitUntil([&] {
            shown = Shown(display, window->winId());
            return shown && shown->framed;
        })) << "the window manager never framed the help window; windows\n"
            << Windows(display).toStdString();
        const QRect frame = shown->frame, inside = shown->inside;
        std::printf("owner at %d,%d: help frame %d,%d %dx%d, its contents at %d,%d\n", at.x(),
                    at.y(), frame.x(), frame.y(), frame.width(), frame.height(), inside.x(),
                    inside.y());
        EXPECT_GE(frame.top(), screen.top()) << "the title bar is above the screen's top: frame at "
                                             << frame.x() << "," << frame.y();
        EXPECT_GE(frame.left(), screen.left()) << "frame at " << frame.x() << "," << frame.y();
        // Where the window manager tells the frames it draws (openbox does; weston's draws a
        // shadow beyond a window's border and tells nothing), the whole frame is on the screen,
        // centred over the owner's as far as the screen allows.
        if (frameKnown) {
            EXPECT_TRUE(room.contains(frame))
                << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                << frame.height() << " on a screen of " << screen.width() << "x" << screen.height();
            const QPoint centred =
                ownerShown->frame.center() - QPoint(frame.width() / 2, frame.height() / 2);
            const QPoint expected(
                std::clamp(centred.x(), room.left(), room.left() + room.width() - frame.width()),
                std::clamp(centred.y(), room.top(), room.top() + room.height() - frame.height()));
            EXPECT_LE((frame.topLeft() - expected).manhattanLength(), 4)
                << "frame at " << frame.x() << "," << frame.y()
                << ", not centred over the owner at " << expected.x() << "," << expected.y();
        }
    }
}
