/*
 * Checks that WinHelp shows a help file in a dialog that is a child of the calling window, reuses
 * that dialog, and closes it on Quit. When VANTAMSG_HELP_LOG names a file, the calls are written
 * there and no window opens. That variable belongs to the whole process, so the window tests clear
 * it first and the log test clears it when done.
 */
#include "IpcFixture.h"

#include "platform/gui/Help.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QFile>
#include <QTextBrowser>
#include <QWidget>

using namespace platform;

namespace {

// The bytes e2 82 ac are the euro sign in UTF-8, so finding it in the browser shows the page was
// decoded correctly.
const QByteArray kHelp =
    "<html><body><h1>Message</h1><p>Sending a message \xe2\x82\xac</p></body></html>";

TEST(WinHelp, OpensAHelpWindowOwnedByTheWindowAndQuitClosesIt)
{
    App();
    TestEnv env;
    qunsetenv("VANTAMSG_HELP_LOG");
    env.writeFile("C:\\VANTAMSG\\Message.hlp", kHelp);
    QWidget owner;

    // The name differs in case from the file written above and is still found; the title repeats
    // the name as passed, not as stored.
    ASSERT_TRUE(WinHelp(&owner, "C:\\VANTAMSG\\MESSAGE.HLP", HelpCmd::Contents, 0));
    auto* window = owner.findChild<QDialog*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), "MESSAGE.HLP");
    auto* browser = window->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(
        browser->toPlainText().contains(QString::fromUtf8("Sending a message \xe2\x82\xac")));

    // A second call reuses the window.
    ASSERT_TRUE(WinHelp(&owner, "C:\\VANTAMSG\\Message.hlp", HelpCmd::Contents, 0));
    EXPECT_EQ(owner.findChildren<QDialog*>().size(), 1);

    EXPECT_TRUE(WinHelp(&owner, "C:\\VANTAMSG\\Message.hlp", HelpCmd::Quit, 0));
    // The dialog is not necessarily gone when Quit returns, so events run until the owner has no
    // dialog child.
    EXPECT_TRUE(WaitUntil([&] { return owner.findChildren<QDialog*>().isEmpty(); }));

    // A missing file is reported by the return value, and no empty window is left behind.
    EXPECT_FALSE(WinHelp(&owner, "C:\\VANTAMSG\\NONE.HLP", HelpCmd::Contents, 0));
    EXPECT_TRUE(owner.findChildren<QDialog*>().isEmpty());
}

// Wherever its owner stands, the help window's frame (title bar included) is whole on the
// screen: its position is asked for as the frame's, inside the screen's free area.
TEST(WinHelp, TheHelpWindowsFrameStaysOnTheScreen)
{
    App();
    TestEnv env;
    qunsetenv("VANTAMSG_HELP_LOG");
    env.writeFile("C:\\VANTAMSG\\Message.hlp", kHelp);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // Besides the corner and the centre, one owner hangs over the bottom right edge, being 200 by
    // 120 but starting 100 by 60 before it, and one lies wholly off the screen, 300 pixels up and
    // left.
    for (const QPoint at : {room.topLeft(), room.bottomRight() - QPoint(100, 60),
                            room.topLeft() - QPoint(300, 300), room.center()}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        // A new owner each time, whose end also deletes its help dialog, so no round reuses a
        // window already placed.
        QWidget owner;
        owner.resize(200, 120);
        owner.move(at);
        owner.show();
        ASSERT_TRUE(WinHelp(&owner, "C:\\VANTAMSG\\Message.hlp", HelpCmd::Contents, 0));
        auto* window = owner.findChild<QDialog*>();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(room.contains(window->frameGeometry()))
            << window->frameGeometry().x() << "," << window->frameGeometry().y();
    }
}

TEST(WinHelp, LogRecordsEachCallWithoutAWindow)
{
    App();
    TestEnv env;
    env.writeFile("C:\\VANTAMSG\\Message.hlp", kHelp);
    const QString log = env.scratch() + "/help.log";
    qputenv("VANTAMSG_HELP_LOG", QFile::encodeName(log));
    QWidget owner;
    EXPECT_TRUE(WinHelp(&owner, "C:\\VANTAMSG\\Message.hlp", HelpCmd::Contents, 0));
    // The log does not hide a missing file: the call still returns false, and it is recorded like
    // the others.
    EXPECT_FALSE(WinHelp(&owner, "C:\\NOWHERE\\Message.hlp", HelpCmd::Contents, 0));
    EXPECT_TRUE(WinHelp(&owner, "C:\\VANTAMSG\\Message.hlp", HelpCmd::Quit, 0));
    // Cleared before the checks that can leave the test early, or later tests in this process
    // would log instead of opening windows.
    qunsetenv("VANTAMSG_HELP_LOG");
    EXPECT_TRUE(owner.findChildren<QDialog*>().isEmpty());
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each line is the command number and the path as passed: 3 for Contents, 2 for Quit.
    EXPECT_EQ(
        QString::fromUtf8(file.readAll()),
        "3 C:\\VANTAMSG\\Message.hlp\n3 C:\\NOWHERE\\Message.hlp\n2 C:\\VANTAMSG\\Message.hlp\n");
}

}  // namespace
