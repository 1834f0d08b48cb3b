// One client per session: a second start activates the running one and ends without reading
// anything. Both sides are real processes on the test command's private session bus.
#include "WaitUntil.h"
#include "ClientOffice.h"

#include "platform/runtime/Program.h"
#include "platform/gui/Windows.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>

using namespace platform;

namespace {

// A second client in a root of its own that does not exist yet: it must end without even
// creating it (any settings read would, and the failed check would then wait on a message box).
void ExpectSecondEndsUntouched(ClientOffice& office)
{
    const QString untouched = office.env.scratch() + QStringLiteral("/second-root");
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTAMSG_PREFIX"), untouched);
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(KIVORA_PROGRAM), {QStringLiteral("jones")});
    ASSERT_TRUE(second.waitForStarted());
    const bool ended = WaitUntil([&] { return second.state() == QProcess::NotRunning; });
    if (!ended)
        second.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QDir(untouched).exists());
}

TEST(SecondInstance, ActivatesTheRunningClientAndEnds)
{
    ClientOffice office;
    {
        // This process as the running client.
        SingleInstance first(QStringLiteral("Kivora"));
        ASSERT_FALSE(first.PrevInstance()) << "another client runs in this session";
        QWidget window;
        window.setWindowTitle(QStringLiteral("Kivora"));
        window.show();
        window.showMinimized();
        RaiseOnActivation(first, &window);
        int activations = 0;
        QObject::connect(&first, &SingleInstance::Activated, [&] { ++activations; });
        ExpectSecondEndsUntouched(office);
        EXPECT_EQ(activations, 1);
        EXPECT_FALSE(window.isMinimized());
    }

    // The real client as the running one.
    QProcess client;
    client.start(QStringLiteral(KIVORA_PROGRAM), {});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] {
        return office.record(1).status == UserInUse || client.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(client.state(), QProcess::Running) << client.readAllStandardError().toStdString();
    ExpectSecondEndsUntouched(office);
    EXPECT_EQ(client.state(), QProcess::Running);
    client.kill();
    client.waitForFinished();
}

}
