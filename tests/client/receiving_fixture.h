#pragma once
// A small office on a private drive for the receiving tests: the shared directory OFFICE on S:
// with "LUMETA.LMF", one message file per user and "VMShare.ini", the own user SMITH (record 1),
// and store-level delivery the way a sending client does it.
#include "TestEnv.h"
#include "TestApplication.h"

#include "client/ClientState.h"
#include "client/Receiving.h"
#include "client/ViewerHandoff.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "common/Utilities.h"
#include "platform/Files.h"
#include "platform/RunError.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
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


struct StoreUser {
    QString name;
    int16_t status = UserAssigned;
    QString file;
    int16_t write = 0;
    int16_t read = 0;
};

inline const QString OfficeDir = QStringLiteral("S:\\OFFICE\\");

class StoreOffice {
public:
    explicit StoreOffice(const std::vector<StoreUser>& users = {
                        {"SMITH", UserInUse, "SMIT0001.LMI"},
                        {"BROWN", UserAssigned, "BROW0002.LMI"},
                        {"JONES", UserAssigned, "JONE0003.LMI"}})
    {
        env.mapDrive('S');
        env.makeDir(OfficeDir + QStringLiteral("Message"));
        QByteArray list;
        int r = 0;
        for (const StoreUser& u : users) {
            UserRecord rec;
            rec.name = FixedField(u.name, UserNameWidth);
            rec.recordNumber = int16_t(++r);
            rec.writeCount = u.write;
            rec.readCount = u.read;
            rec.status = u.status;
            rec.messageFile = FixedField(u.file, MessageFileNameWidth);
            list += rec.toBytes();
            env.writeFile(OfficeDir + QStringLiteral("Message\\") + u.file, QByteArray());
        }
        env.writeFile(OfficeDir + QStringLiteral("LUMETA.LMF"), list);

        ClientSettings& settings = state.settings;
        settings.ServerDir = OfficeDir;
        settings.ProgramDir = QStringLiteral("C:\\VANTAMSG\\");
        env.makeDir(settings.ProgramDir);
        settings.UserName = QStringLiteral("Smith");
        state.users.OwnUserTemplate.name = FixedField(QStringLiteral("SMITH"), UserNameWidth);
        state.users.KnownUserCount = LoadKnownUsers(state.users, settings);
        state.ListedUserKeys = CountListedUsers(settings.ServerDir);
    }
    StoreOffice(const StoreOffice&) = delete;
    StoreOffice& operator=(const StoreOffice&) = delete;

    // The record as the file holds it now.
    UserRecord record(int r) const
    {
        platform::RandomFile f;
        f.Open(OfficeDir + QStringLiteral("LUMETA.LMF"), UserRecordSize, platform::Access::Read);
        QByteArray b;
        f.Get(r, b);
        return UserRecord::fromBytes(b);
    }
    void setCounts(int r, int16_t write, int16_t read)
    {
        platform::RandomFile f;
        f.Open(OfficeDir + QStringLiteral("LUMETA.LMF"), UserRecordSize, platform::Access::ReadWrite);
        QByteArray b;
        f.Get(r, b);
        UserRecord rec = UserRecord::fromBytes(b);
        rec.writeCount = write;
        rec.readCount = read;
        f.Put(r, rec.toBytes());
    }

    void writeShared(const QByteArray& usersList)
    {
        env.writeFile(OfficeDir + QStringLiteral("VMShare.ini"), "[Users List]\r\n" + usersList);
    }

    TestEnv env;
    ClientState state;               // after env: its user list file closes before the root goes
};

// Delivers one message to user record r as a sending client does: lock, read, next write
// count, write the slot, write the record back, unlock. Patient with the lock (another
// process may be fetching).
inline StoreResult DeliverMessage(platform::RandomFile& list, int r, const QString& text)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            list.Lock(r);
            break;
        } catch (const platform::RunError&) {
            if (waited.elapsed() > 20000)
                return StoreResult{QStringLiteral("the record stayed locked"), false, {}};
            ShortPause();
        }
    }
    QByteArray b;
    list.Get(r, b);
    UserRecord rec = UserRecord::fromBytes(b);
    int16_t count = NextWriteCount(rec.writeCount);
    const StoreResult written = WriteMessageSlot(OfficeDir, count, rec.trimmedMessageFile(), text,
                                                 ReceiverCounts{rec.writeCount, rec.readCount});
    if (written) {
        rec.writeCount = count;
        list.Put(r, rec.toBytes());
    }
    list.Unlock(r);
    return written;
}

inline StoreResult DeliverMessage(int r, const QString& text)
{
    platform::RandomFile list;
    list.Open(OfficeDir + QStringLiteral("LUMETA.LMF"), UserRecordSize, platform::Access::ReadWrite);
    return DeliverMessage(list, r, text);
}

// Messages still unread by the counter rules.
inline int PendingMessages(const UserRecord& rec)
{
    if (rec.writeCount < WrapFlag)
        return rec.writeCount - rec.readCount;
    return MaxMessages - rec.readCount + (rec.writeCount - WrapFlag);
}

// Records the hand-offs instead of starting viewers.
struct RecordedHandoff {
    QStringList shown;
    bool answer = true;
    std::function<bool(const QString&)> fn()
    {
        return [this](const QString& text) {
            shown << text;
            return answer;
        };
    }
};

// This test program started again as a helper process (see receiving_child_test.cpp).
inline std::unique_ptr<QProcess> StartChild(const QString& role, const QStringList& args)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
        if (t.elapsed() > 10000 || (child.state() == QProcess::NotRunning && !child.bytesAvailable()))
            return false;
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
    }
    return true;
}
