#pragma once
// A small office on a private drive for the receiving tests: the shared directory OFFICE on S:
// with "LUMETA.LMF", one message file per user and "VMShare.ini", the own user SMITH (record 1),
// and store-level delivery the way a sending client does it.
#include "TestEnv.h"
#include "TestOffice.h"
#include "TestApplication.h"

#include "client/ClientState.h"
#include "client/Receiving.h"
#include "client/ViewerHandoff.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "common/Utilities.h"
#include "platform/files/Files.h"
#include "platform/runtime/RunError.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QMap>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Readable failures; internal linkage, so other test files may print texts their own way.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline const QString OfficeDir = QStringLiteral("S:\\OFFICE\\");

// The own user SMITH (record 1) and two others.
inline QList<OfficeUser> ReceivingUsers()
{
    return {{"SMITH", UserInUse, "SMIT0001.LMI"},
            {"BROWN", UserAssigned, "BROW0002.LMI"},
            {"JONES", UserAssigned, "JONE0003.LMI"}};
}

// The office with a client's state for SMITH, its known users loaded. A delivery goes through
// the client's own sender: deliver(r, text).
class StoreOffice : public OfficeEnv, public TestOffice {
public:
    explicit StoreOffice(const QList<OfficeUser>& users = ReceivingUsers())
        : TestOffice(env, users, {OfficeDir})
    {
        ClientSettings& settings = state.Settings;
        settings.ServerDir = OfficeDir;
        settings.ProgramDir = QStringLiteral("C:\\VANTAMSG\\");
        env.makeDir(settings.ProgramDir);
        settings.UserName = QStringLiteral("Smith");
        state.Users.OwnUserTemplate.name = FixedField(QStringLiteral("SMITH"), UserNameWidth);
        state.Users.KnownUserCount = LoadKnownUsers(state.Users, settings).value_or(-1);
        state.ListedUserKeys = CountListedUsers(settings.ServerDir);
    }
    StoreOffice(const StoreOffice&) = delete;
    StoreOffice& operator=(const StoreOffice&) = delete;

    Sent deliver(int r, const QString& record) { return TestOffice::deliver(state, r, record); }

    ClientState state;  // after the office: its user list file closes before the root goes
};

// This test program started again as a helper process (see receiving_child_test.cpp).
inline std::unique_ptr<QProcess> StartChild(const QString& role, const QStringList& args,
                                            const QMap<QString, QString>& environment = {})
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    env.insert(QStringLiteral("KIVORA_TEST_CHILD"), role);
    env.insert(QStringLiteral("KIVORA_TEST_ARGS"), args.join(QLatin1Char(';')));
    child->setProcessEnvironment(env);
    child->setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    child->setArguments({QStringLiteral("--gtest_filter=ReceivingChildProcess.Run")});
    child->start();
    return child;
}

// Reads the child's output until `line` appears.
inline bool WaitForChildLine(QProcess& child, const QByteArray& line)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains(line)) {
        if (t.elapsed() > 10000
            || (child.state() == QProcess::NotRunning && !child.bytesAvailable()))
            return false;
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
    }
    return true;
}
