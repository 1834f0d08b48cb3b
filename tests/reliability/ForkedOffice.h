#pragma once
// A small office on S: for tests whose victims are children forked from the test process, each
// running the client's real store work: a child is killed with SIGKILL, or limited, and the test
// then looks at what it left behind.
#include "LoadOffice.h"
#include "TestEnv.h"
#include "TestOffice.h"

#include "client/ClientState.h"
#include "client/Receiving.h"
#include "client/Delivery.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageRecord.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "common/Utilities.h"
#include "platform/files/Files.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

inline const QString Office = QStringLiteral("S:\\OFFICE\\");
inline const QStringList Users{"Victim", "Sender", "Other One", "Other Two", "Other Three"};
constexpr int VictimRecord = 1;

inline QString MessageFileOf(int r)
{
    return QStringLiteral("CRSH%1.LMI").arg(r, 4, 10, QLatin1Char('0'));
}

// "crash#<seq> " and a filler of one letter; by default its length varies with seq, so the
// writers also start again at slot 1 early now and then.
inline QString CrashText(int seq, int filler = -1)
{
    return QStringLiteral("crash#%1 ").arg(seq)
           + QString(filler < 0 ? seq * 37 % 400 : filler, QChar(u'a' + seq % 26));
}

// The seq of a whole crash text, else -1.
inline int CrashSeq(const QString& record)
{
    const QString text = SplitMessageRecord(record).text;
    if (!text.startsWith(QLatin1String("crash#")))
        return -1;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const int seq = text.mid(6, blank - 6).toInt();
    return seq > 0 && text == CrashText(seq, int(text.size() - blank - 1)) ? seq : -1;
}

inline QString RecordFor(const QString& to, int seq, int filler = -1)
{
    MessageFields f;
    f.typeCode = QStringLiteral("warn");
    f.to = FixedField(to.toUpper(), UserNameWidth);
    f.from = QStringLiteral("Sender");
    f.date = QStringLiteral("19-12-2026");
    f.time = QStringLiteral("9:05");
    f.text = CrashText(seq, filler);
    return JoinMessageRecord(f);
}

inline bool SoundCounts(const UserRecord& r)
{
    const bool read = r.readCount >= 0 && r.readCount <= MaxMessages;
    const bool write = (r.writeCount >= 0 && r.writeCount <= MaxMessages)
                       || (r.writeCount > WrapFlag && r.writeCount <= WrapFlag + MaxMessages);
    return read && write && (r.writeCount >= WrapFlag || r.writeCount >= r.readCount);
}

// The index part of a message file, as a reader sees it (bytes never written read as NULs).
inline QByteArray IndexPart(const QByteArray& file)
{
    QByteArray index = file.left(MaxMessages * IndexEntrySize);
    return index + QByteArray(MaxMessages * IndexEntrySize - index.size(), '\0');
}

inline void Pause(int micros) { std::this_thread::sleep_for(std::chrono::microseconds(micros)); }

// A small office on S: with five users, each with a few messages already in its file. The test
// process takes the part of one user at a time, as a client of that user would.
class CrashOffice {
public:
    CrashOffice()
    {
        state.Settings.ServerDir = Office;
        // Every other user has messages of its own, some of them unread.
        become(QStringLiteral("Victim"));
        for (int r = 2; r <= Users.size(); ++r) {
            for (int i = 1; i <= 3 + r; ++i)
                EXPECT_EQ(files.deliver(state, r, RecordFor(Users[r - 1], 100 * r + i)), Sent::Ok);
        }
        env.ui()->clear();
    }
    static QList<OfficeUser> Table()
    {
        QList<OfficeUser> table;
        for (int r = 1; r <= Users.size(); ++r)
            table << OfficeUser{Users[r - 1].toUpper(), UserAssigned, MessageFileOf(r)};
        return table;
    }

    // Starts the client's store work as user `name`.
    void become(const QString& name)
    {
        KnownUserList& users = state.Users;
        users.OwnUserTemplate = UserRecord();
        users.OwnUserTemplate.name = FixedField(name.toUpper(), UserNameWidth);
        users.KnownUserCount = LoadKnownUsers(users, state.Settings).value_or(-1);
        ASSERT_GE(users.KnownUserCount, 0);
        ASSERT_GE(users.KnownUsers[0].recordNumber, 1);
    }
    int16_t indexOf(int record) const
    {
        const KnownUserList& users = state.Users;
        for (int16_t k = 1; k <= users.KnownUserCount; ++k) {
            if (users.KnownUsers[k].recordNumber == record)
                return k;
        }
        return -1;
    }

    QString host(const QString& dos) const { return env.hostPath(dos); }
    QString listHost() const { return host(Office + QStringLiteral("LUMETA.LMF")); }
    QString fileHost(int r) const
    {
        return host(Office + QStringLiteral("Message\\") + MessageFileOf(r));
    }
    static QByteArray bytes(const QString& hostPath)
    {
        QFile f(hostPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    UserRecord record(int r) const { return files.record(r); }

    // Everything that does not belong to user `r`: the other records and message files.
    QMap<QString, QByteArray> othersThan(int r) const
    {
        QMap<QString, QByteArray> m;
        const QByteArray list = bytes(listHost());
        for (int k = 1; k <= Users.size(); ++k) {
            if (k == r)
                continue;
            m.insert(QStringLiteral("record %1").arg(k),
                     list.mid((k - 1) * UserRecordSize, UserRecordSize));
            m.insert(MessageFileOf(k), bytes(fileHost(k)));
        }
        return m;
    }

    QStringList heldLocks() const
    {
        QStringList held;
        for (int k = 1; k <= Users.size(); ++k) {
            if (platform::IsRangeLockedByOther(Office + QStringLiteral("LUMETA.LMF"),
                                               (k - 1) * UserRecordSize, UserRecordSize))
                held << QStringLiteral("record %1").arg(k);
            if (platform::IsRangeLockedByOther(
                    Office + QStringLiteral("Message\\") + MessageFileOf(k), 0, 0))
                held << MessageFileOf(k);
        }
        return held;
    }

    // Empty when user r's record and message file are as a reader needs them.
    QString damage(int r) const
    {
        const UserRecord rec = record(r);
        if (!SoundCounts(rec))
            return QStringLiteral("counts W %1 R %2").arg(rec.writeCount).arg(rec.readCount);
        const QByteArray file = bytes(fileHost(r));
        for (int k = 1; k <= MaxMessages; ++k) {
            bool written = false;
            if (!IndexEntryReadable(file.mid((k - 1) * IndexEntrySize, IndexEntrySize), file.size(),
                                    written))
                return QStringLiteral("index entry %1").arg(k);
        }
        return {};
    }

    TestEnv env;
    TestOffice files{env, Table(), {Office}};
    ClientState state;  // after env: its user list file closes before the root goes
};

// A forked child running `work` with a pipe to the test; `work` gets the pipe's write end.
class Child {
public:
    template <class Work> explicit Child(Work work)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            platform::SeamChange uiSeam(&platform::Seams::ui,
                                        std::make_shared<platform::RecordingUi>());
            int rc = 0;
            try {
                rc = work(fds[1]);
            } catch (...) {
                rc = 99;
            }
            std::_Exit(rc);
        }
        ::close(fds[1]);
        fd_ = fds[0];
    }
    ~Child()
    {
        if (pid_ > 0)
            kill();
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return pid_ > 0; }
    // Waits for the child's first byte (its "ready").
    bool waitReady()
    {
        char c = 0;
        return ::read(fd_, &c, 1) == 1 && c == 'R';
    }
    // The child's next line, without its newline; empty once the child has ended.
    QByteArray readLine()
    {
        QByteArray line;
        char c = 0;
        while (::read(fd_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    void kill()
    {
        ::kill(pid_, SIGKILL);
        wait();
    }
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    // Everything the child wrote after its "ready" (call once it has ended).
    QByteArray output()
    {
        QByteArray out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0)
            out.append(buf, n);
        return out;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

inline void WriteAll(int fd, const QByteArray& b)
{
    (void)!::write(fd, b.constData(), size_t(b.size()));
}

inline QList<int> Numbers(const QByteArray& lines)
{
    QList<int> l;
    for (const QByteArray& line : lines.split('\n')) {
        if (!line.isEmpty())
            l << line.toInt();
    }
    return l;
}
