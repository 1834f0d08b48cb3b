// The desktop session's end (the session manager's request to save and quit, as Qt hands it
// on) ends the client's whole run as Exit does, whether it comes while a box of the start waits
// or while the window waits for events; in the box of a failed start check it ends the start
// as OK would. The run is the client's own (RunClient) with Qt's
// boxes, in a child process: once a session has ended in a process it stays ended.
#include "ClientOffice.h"
#include "OpenBoxes.h"
#include "WaitUntil.h"

#include "platform/runtime/Program.h"
#include "platform/gui/SessionEnd.h"
#include "platform/gui/Windows.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

using namespace platform;

namespace {

const char* const MomentVariable = "KIVORA_SESSION_END_MOMENT";

bool WindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<posend*>(w) && w->isVisible())
            return true;
    return false;
}

// Runs the client in this process and ends the desktop session at `moment`.
void RunUntilTheSessionEnds(const QByteArray& moment)
{
    EnsureApplication();
    ClientOffice office;
    SeamChange uiSeam(&Seams::ui, std::make_shared<QtUi>());
    if (moment == "check")
        WriteProfileString(QStringLiteral("VantaMessage"), QStringLiteral("Directory"), QString());
    if (moment == "box") {
        // A journal file that cannot be read: the start reports it in a box that waits.
        office.env.makeDir(QStringLiteral("C:\\VANTAMSG\\NOTES"));
        office.env.writeFile(QStringLiteral("C:\\VANTAMSG\\NOTES\\00000099.NOT"), "not a note");
    }
    SetCommandLine(QStringList());
    SingleInstance instance(QStringLiteral("KivoraSessionEnd")
                            + QString::number(QCoreApplication::applicationPid()));
    auto* manager = qApp->findChild<QSessionManager*>();
    ASSERT_TRUE(manager) << "Qt gives no session manager";

    bool ended = false;
    int16_t statusAtEnd = -1;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const QList<QMessageBox*> boxes = OpenBoxes();
        const char* const boxText = moment == "check" ? "Invalid path" : "kept aside";
        const bool due = moment == "running"
                             ? WindowShown()
                             : std::any_of(boxes.begin(), boxes.end(), [&](QMessageBox* b) {
                                   return b->text().contains(QLatin1String(boxText));
                               });
        if (ended || !due)
            return;
        ended = true;
        statusAtEnd = office.record(1).status;
        emit qGuiApp->commitDataRequest(*manager);
    });
    look.start();
    const int status = RunClient(office.state, instance);
    look.stop();

    EXPECT_TRUE(ended) << "the moment never came";
    EXPECT_TRUE(SessionEnd::Ending());
    if (moment == "check") {
        EXPECT_EQ(status, 1) << "the start ends as after the box's OK";
        EXPECT_EQ(office.record(1).status, UserAssigned) << "nothing was signed on";
    } else {
        EXPECT_EQ(statusAtEnd, UserInUse);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(office.record(1).status, UserAssigned) << "signed off as Exit does";
    }
    EXPECT_FALSE(office.state.Users.UserListFile.IsOpen());
    EXPECT_TRUE(OpenBoxes().isEmpty());
    EXPECT_FALSE(WindowShown());
}

TEST(SessionEndChildProcess, Run)
{
    const QByteArray moment = qgetenv(MomentVariable);
    if (moment.isEmpty())
        GTEST_SKIP() << "runs only as the helper process of SessionEnd.*";
    RunUntilTheSessionEnds(moment);
}

TEST(SessionEnd, TheDesktopSessionsEndClosesTheClientAsExitDoes)
{
    EnsureApplication();
    for (const char* moment : {"check", "box", "running"}) {
        SCOPED_TRACE(moment);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(MomentVariable), QLatin1String(moment));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                    {QStringLiteral("--gtest_filter=SessionEndChildProcess.Run")});
        ASSERT_TRUE(child.waitForStarted());
        const bool finished = WaitUntil([&] { return child.state() == QProcess::NotRunning; });
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const std::string said = child.readAll().toStdString();
        ASSERT_TRUE(finished) << "the client stays: " << said;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said;
        EXPECT_EQ(child.exitCode(), 0) << said;
        EXPECT_NE(said.find("[  PASSED  ] 1 test"), std::string::npos) << said;
    }
}

}  // namespace
