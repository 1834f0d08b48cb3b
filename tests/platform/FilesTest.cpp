#include "ErrorOf.h"
#include "LockHolder.h"
#include "TestEnv.h"
#include "TestApplication.h"
#include "WaitUntil.h"
#include "platform/drives/DosPath.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Files.h"
#include "platform/files/FolderWatch.h"
#include "platform/files/HostFile.h"
#include "platform/files/LockWait.h"
#include "platform/runtime/RunError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <memory>
#include <set>
#include <vector>

using namespace platform;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.mapDrive('H');
        env.makeDir("H:\\VantaMsg\\Message");
        users = "H:\\VantaMsg\\LUMETA.LMF";
        env.writeFile(users, QByteArray(45 * 4, 'u'));
        msg = "H:\\VantaMsg\\Message\\USER1.MSG";
        env.writeFile(msg, QByteArray(400, '0'));
    }
    TestEnv env;
    QString users, msg;
};

TEST_F(FilesTest, AFolderWatchTellsOfFilesMadeReplacedRenamedAndRemoved)
{
    EnsureApplication();
    const QString folder = QStringLiteral("H:\\VantaMsg\\Message");
    FolderWatch watch(folder);
    int changes = 0;
    QObject::connect(&watch, &FolderWatch::Changed, [&changes] { ++changes; });
    const QString a = folder + QStringLiteral("\\A.NOT"), b = folder + QStringLiteral("\\B.END");
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"made", [&] { WriteFileAtomically(a, "one"); }},
        {"replaced", [&] { RewriteExistingFile(a, "two"); }},
        {"renamed", [&] { RenameFile(a, b); }},
        {"removed", [&] { Kill(b); }},
    };
    for (const auto& [what, step] : steps) {
        changes = 0;
        step();
        EXPECT_TRUE(WaitUntil([&changes] { return changes > 0; })) << what;
    }
    EXPECT_EQ(ErrorOf([&] { FolderWatch missing(folder + QStringLiteral("\\NONE")); }),
              RunErr::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { FolderWatch file(msg); }), RunErr::PathNotFound)
        << "a file is no folder";
}

TEST_F(FilesTest, RecordLockOfAnotherProcessIsRefusedAtOnceAndGoesWhenItIsKilled)
{
    LockHolder other([&] {
        auto* f = new RandomFile;  // kept open until the process dies
        f->Open(users, 45);
        f->Lock(2);
    });
    ASSERT_TRUE(other.ok());
    RandomFile f;
    f.Open("h:\\vantamsg\\lumeta.lmf", 45);
    EXPECT_EQ(ErrorOf([&] { f.Lock(2); }), RunErr::PermissionDenied);
    EXPECT_EQ(ErrorOf([&] { f.Lock(1, 3); }), RunErr::PermissionDenied);
    EXPECT_TRUE(IsRangeLockedByOther(users, 45, 45));
    EXPECT_FALSE(IsRangeLockedByOther(users, 0, 45));
    f.Lock(1);  // neighbours are free
    f.Lock(3);
    QByteArray rec;
    EXPECT_TRUE(f.Get(2, rec));  // locks guard the protocol, reads still work

    other.crash();
    EXPECT_FALSE(IsRangeLockedByOther(users, 45, 45));
    f.Lock(2);
    f.Unlock(2);
    f.Unlock(1);
    f.Unlock(3);
}

TEST_F(FilesTest, SecondLockOnHeldBytesIsRefusedInsideOneProcess)
{
    RandomFile a;
    a.Open(users, 45);
    a.Lock(2);
    // A nested operation on the same open file sees the record as locked.
    EXPECT_EQ(ErrorOf([&] { a.Lock(2); }), RunErr::PermissionDenied);
    EXPECT_EQ(ErrorOf([&] { a.Lock(1, 2); }), RunErr::PermissionDenied);
    // So does another open of the same file.
    RandomFile b;
    b.Open("H:\\VANTAMSG\\lumeta.LMF", 45);
    EXPECT_EQ(ErrorOf([&] { b.Lock(2); }), RunErr::PermissionDenied);
    EXPECT_EQ(ErrorOf([&] { b.Lock(3); }), 0);
    EXPECT_EQ(ErrorOf([&] { b.Unlock(2); }), RunErr::PermissionDenied);  // not b's lock
    a.Unlock(2);
    EXPECT_EQ(ErrorOf([&] { a.Unlock(2); }), RunErr::PermissionDenied);  // no longer held
    EXPECT_EQ(ErrorOf([&] { b.Lock(2); }), 0);
    EXPECT_EQ(ErrorOf([&] { a.Lock(2); }), RunErr::PermissionDenied);
    b.Close();  // closing lets go of everything b held
    a.Lock(2);
    a.Lock(3);
    EXPECT_FALSE(IsRangeLockedByOther(users, 200, 10));
}

TEST_F(FilesTest, ExclusiveOpenIsRefusedWhileAnotherProcessHoldsTheFile)
{
    LockHolder other([&] {
        auto* f = new BinaryFile;
        f->Open(msg, Access::ReadWrite, Share::LockReadWrite);
    });
    ASSERT_TRUE(other.ok());
    BinaryFile f;
    EXPECT_EQ(ErrorOf([&] {
                  f.Open("h:\\vantamsg\\message\\user1.msg", Access::ReadWrite,
                         Share::LockReadWrite);
              }),
              RunErr::PermissionDenied);
    EXPECT_FALSE(f.IsOpen());
    // A refused open for output must not have emptied the file.
    SequentialFile out;
    EXPECT_EQ(ErrorOf([&] { out.Open(msg, SequentialFile::Output, Share::LockReadWrite); }),
              RunErr::PermissionDenied);
    EXPECT_EQ(QFileInfo(env.hostPath(msg)).size(), 400);
    // As with old file sharing, not even a shared open gets in while the file is held.
    RandomFile r;
    EXPECT_EQ(ErrorOf([&] { r.Open(msg, 8); }), RunErr::PermissionDenied);

    other.crash();
    f.Open(msg, Access::ReadWrite, Share::LockReadWrite);
    EXPECT_TRUE(f.IsOpen());
}

TEST_F(FilesTest, ExclusiveOpenInsideOneProcess)
{
    BinaryFile x;
    x.Open(msg, Access::ReadWrite, Share::LockReadWrite);
    BinaryFile y;
    EXPECT_EQ(ErrorOf([&] { y.Open(msg, Access::ReadWrite, Share::LockReadWrite); }),
              RunErr::PermissionDenied);
    RandomFile r;
    EXPECT_EQ(ErrorOf([&] { r.Open(msg, 8); }), RunErr::PermissionDenied);

    // Record locks inside the own exclusive open come and go without opening the file to others.
    RandomFile own;
    own.Open("H:\\VantaMsg\\LUMETA.LMF", 45, Access::ReadWrite, Share::LockReadWrite);
    own.Lock(1);
    EXPECT_EQ(ErrorOf([&] { own.Lock(1); }), RunErr::PermissionDenied);
    own.Unlock(1);
    EXPECT_TRUE(IsRangeLockedByOther(users, 0, 45));

    x.Close();
    y.Open(msg, Access::ReadWrite, Share::LockReadWrite);
    EXPECT_TRUE(y.IsOpen());

    // Deny-write opens share the file with each other but not with an exclusive one.
    RandomFile d1, d2, ex;
    d1.Open(users + "X", 10, Access::ReadWrite, Share::LockWrite);
    d2.Open(users + "X", 10, Access::Read, Share::LockWrite);
    EXPECT_EQ(ErrorOf([&] { ex.Open(users + "X", 10, Access::ReadWrite, Share::LockReadWrite); }),
              RunErr::PermissionDenied);
}

// Lock requests that sleep in the kernel for a lock on the file (the "->" lines of
// /proc/locks); -1 when the kernel does not say.
int BlockedLockRequests(const QString& hostPath)
{
    struct stat st {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (::stat(QFile::encodeName(hostPath).constData(), &st) != 0
        || !locks.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray file = QString::asprintf(" %02x:%02x:%lu ", major(st.st_dev), minor(st.st_dev),
                                              (unsigned long)st.st_ino)
                                .toLatin1();
    int blocked = 0;
    for (const QByteArray& line : locks.readAll().split('\n'))
        blocked += line.contains(" -> ") && line.contains(file);
    return blocked;
}

// What the process's real-time signals look like to the rest of it: handlers, this thread's
// mask, and what is pending.
struct SignalState {
    std::vector<std::pair<void*, int>> actions;
    std::vector<bool> blocked, pending;
    bool operator==(const SignalState&) const = default;
};

SignalState CurrentSignals()
{
    SignalState s;
    sigset_t mask, pending;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    sigpending(&pending);
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) {
        struct sigaction a {};
        sigaction(n, nullptr, &a);
        // Setting any disposition adds the C library's return trampoline (SA_RESTORER).
        constexpr int restorer = 0x04000000;
        s.actions.emplace_back(reinterpret_cast<void*>(a.sa_handler), a.sa_flags & ~restorer);
        s.blocked.push_back(sigismember(&mask, n) == 1);
        s.pending.push_back(sigismember(&pending, n) == 1);
    }
    return s;
}

// Inside a patience a lock held by another process is waited for and taken as soon as the
// holder lets go: here it lets go once the waiter sleeps in the kernel, minutes before the
// deadline, and the waiter gets the lock, not a refusal at the deadline.
TEST_F(FilesTest, APatientLockIsTakenWhenTheHolderLetsGoDuringTheWait)
{
    const struct {
        const char* what;
        QString file;
        std::function<void()> take;  // in the holder and then in the waiter
    } cases[] = {
        {"record lock", users,
         [&] {
             static RandomFile f;
             f.Close();
             f.Open(users, 45);
             f.Lock(2);
         }},
        {"exclusive open", msg,
         [&] {
             static BinaryFile f;
             f.Close();
             f.Open(msg, Access::ReadWrite, Share::LockReadWrite);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LockHolder holder(c.take);
        ASSERT_TRUE(holder.ok());
        if (BlockedLockRequests(env.hostPath(c.file)) < 0)
            GTEST_SKIP() << "/proc/locks does not show waiting lock requests";
        std::atomic<bool> done{false};
        int error = -1;
        std::thread waiter([&] {
            LockPatience patience(LockPatience::Clock::now() + std::chrono::minutes(3));
            error = ErrorOf(c.take);
            done = true;
        });
        EXPECT_TRUE(
            WaitUntil([&] { return done || BlockedLockRequests(env.hostPath(c.file)) > 0; }));
        EXPECT_FALSE(done) << "taken while held";
        holder.release();
        waiter.join();
        EXPECT_EQ(error, 0);
    }
}

// A lock held for good, by another process or another open of this one, is refused with 70 at
// the patience's deadline, in several threads at once too; the signal that ends a wait is
// nowhere to be seen afterwards. Where the process handles every real-time signal itself, the
// wait looks again at the deadline instead and leaves those handlers alone.
TEST_F(FilesTest, APatientLockHeldForGoodIsRefusedAtTheDeadlineAndLeavesNoSignalBehind)
{
    LockHolder holder([&] {
        auto* f = new RandomFile;
        f->Open(users, 45);
        f->Lock(2);
    });
    ASSERT_TRUE(holder.ok());
    RandomFile own;
    own.Open(users, 45);
    own.Lock(3);
    auto patientLock = [&](int record) {
        RandomFile f;
        f.Open(users, 45);
        LockPatience patience(LockPatience::Clock::now() + std::chrono::milliseconds(5));
        return ErrorOf([&] { f.Lock(record); });
    };
    const SignalState before = CurrentSignals();
    EXPECT_EQ(patientLock(2), RunErr::PermissionDenied);
    EXPECT_EQ(patientLock(3), RunErr::PermissionDenied) << "held through this process";
    std::vector<int> errors(4, -1);
    std::vector<std::thread> threads;
    for (int& e : errors)
        threads.emplace_back([&] { e = patientLock(2); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(errors, std::vector<int>(4, RunErr::PermissionDenied));
    EXPECT_TRUE(CurrentSignals() == before);

    sigset_t realTime, mask;
    sigemptyset(&realTime);
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n)
        sigaddset(&realTime, n);
    pthread_sigmask(SIG_BLOCK, &realTime, &mask);
    const SignalState blocked = CurrentSignals();
    EXPECT_EQ(patientLock(2), RunErr::PermissionDenied) << "with the signals blocked";
    EXPECT_TRUE(CurrentSignals() == blocked);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);

    static std::atomic<int> caught{0};
    std::vector<struct sigaction> kept(SIGRTMAX - SIGRTMIN + 1);
    struct sigaction counting {};
    counting.sa_handler = [](int) { ++caught; };
    sigemptyset(&counting.sa_mask);
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n)
        sigaction(n, &counting, &kept[n - SIGRTMIN]);
    const SignalState handled = CurrentSignals();
    EXPECT_EQ(patientLock(2), RunErr::PermissionDenied) << "with every signal handled";
    EXPECT_TRUE(CurrentSignals() == handled);
    EXPECT_EQ(caught, 0);
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n)
        sigaction(n, &kept[n - SIGRTMIN], nullptr);
    EXPECT_TRUE(CurrentSignals() == before);
}

// A process that lets go of a record and takes it again at once (a fetch, message after message)
// lets one that waits for the record go first: the waiter's change is there when it has the
// record again. While a waiter stands at the gate, taking the record again is refused at once,
// or at the patience's deadline; a plain lock of the free record is not held up by it.
TEST_F(FilesTest, ARecordTakenAgainGoesFirstToAProcessWaitingForIt)
{
    RandomFile own;
    own.Open(users, 45);
    const qint64 gate = HostFile::kWaitGate + 45;  // record 2
    {
        // Forked before the lock is taken: a child would inherit this process's own claims.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        const pid_t waiter = fork();
        if (waiter == 0) {
            close(go[1]);
            char c = 0;
            int code = 1;
            try {
                RandomFile f;
                f.Open(users, 45);
                if (read(go[0], &c, 1) == 1) {
                    LockPatience patience(LockPatience::Clock::now() + std::chrono::minutes(3));
                    f.Lock(2);
                    f.Put(2, QByteArray(45, 'w'));
                    f.Unlock(2);
                    code = 0;
                }
            } catch (...) {
            }
            _exit(code);
        }
        close(go[0]);
        own.Lock(2);
        EXPECT_EQ(write(go[1], "g", 1), 1);
        close(go[1]);
        ASSERT_GT(waiter, 0);
        EXPECT_TRUE(WaitUntil([&] { return IsRangeLockedByOther(users, gate, 45); }));
        own.Unlock(2);
        {
            LockPatience patience(LockPatience::Clock::now() + std::chrono::minutes(3));
            own.LockAfterWaiters(2);
        }
        QByteArray record;
        own.Get(2, record);
        EXPECT_EQ(record, QByteArray(45, 'w')) << "taken again before the waiter";
        own.Unlock(2);
        int status = -1;
        waitpid(waiter, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    LockHolder atTheGate([&] {
        const int fd = ::open(QFile::encodeName(env.hostPath(users)).constData(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = gate;
        fl.l_len = 45;
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &fl) != 0)
            throw RunError(70, users);
    });
    ASSERT_TRUE(atTheGate.ok());
    EXPECT_EQ(ErrorOf([&] { own.Lock(2); }), 0) << "a plain lock of the free record";
    own.Unlock(2);
    EXPECT_EQ(ErrorOf([&] { own.LockAfterWaiters(2); }), RunErr::PermissionDenied);
    EXPECT_EQ(ErrorOf([&] {
                  LockPatience patience(LockPatience::Clock::now() + std::chrono::milliseconds(5));
                  own.LockAfterWaiters(2);
              }),
              RunErr::PermissionDenied);
    atTheGate.release();
    EXPECT_EQ(ErrorOf([&] { own.LockAfterWaiters(2); }), 0) << "no one waits";
    own.Unlock(2);
}

TEST_F(FilesTest, RandomRecordsAndTheEnd)
{
    env.writeFile("H:\\R.DAT", QByteArray("AAAAABBBBBCC"));
    RandomFile f;
    f.Open("H:\\r.dat", 5);
    EXPECT_EQ(f.RecordLength(), 5);
    EXPECT_EQ(f.Lof(), 12);
    EXPECT_FALSE(f.Eof());
    QByteArray rec;
    EXPECT_TRUE(f.Get(2, rec));
    EXPECT_EQ(rec, QByteArray("BBBBB"));
    EXPECT_FALSE(f.Eof());
    EXPECT_FALSE(f.Get(3, rec));  // only part of record 3 is there
    EXPECT_EQ(rec, QByteArray("CC\0\0\0", 5));
    EXPECT_TRUE(f.Eof());
    EXPECT_FALSE(f.Get(9, rec));
    EXPECT_EQ(rec, QByteArray(5, '\0'));
    EXPECT_TRUE(f.Get(1, rec));
    EXPECT_FALSE(f.Eof());

    f.Put(3, "xy");       // padded with NULs
    f.Put(4, "1234567");  // cut to the record length
    EXPECT_EQ(env.readFile("H:\\R.DAT"), QByteArray("AAAAABBBBBxy\0\0\0"
                                                    "12345",
                                                    20));
    EXPECT_EQ(f.Lof(), 20);
    EXPECT_EQ(ErrorOf([&] { f.Get(0, rec); }), 63);
    EXPECT_EQ(ErrorOf([&] { f.Open("H:\\r.dat", 5); }), 55);  // already open
    f.Close();
    EXPECT_EQ(ErrorOf([&] { f.Get(1, rec); }), RunErr::BadFileNameOrNumber);

    RandomFile ro;
    ro.Open("H:\\R.DAT", 5, Access::Read);
    EXPECT_EQ(ErrorOf([&] { ro.Put(1, "zzzzz"); }), RunErr::PathFileAccess);
    EXPECT_EQ(ErrorOf([&] { RandomFile().Open("H:\\R.DAT", 0); }), 59);

    RandomFile created;  // a writable open creates the file
    created.Open("H:\\New.Dat", 45);
    EXPECT_TRUE(QFileInfo::exists(env.hostPath("H:\\New.Dat")));
    EXPECT_EQ(created.Lof(), 0);
    RandomFile moved = std::move(created);
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(created.IsOpen());
}

// An open file held for a whole run tells when its path has come to name another file or none:
// a share restored from a copy, a drive mapped again elsewhere.
TEST_F(FilesTest, AnOpenFileKnowsWhetherItsPathStillNamesIt)
{
    const QString hostDrive = env.hostPath("H:\\");
    const QString copy = env.scratch() + "/copy";
    const auto copyDrive = [&] {
        QDir().mkpath(copy + "/VantaMsg/Message");
        QFile::copy(env.hostPath(users), copy + "/VantaMsg/LUMETA.LMF");
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool still;
    } cases[] = {
        {"nothing changed", [] {}, true},
        {"written in place by another open", [&] { env.writeFile(users, "other records"); }, true},
        {"the drive mapped again to its own directory",
         [&] {
             env.unmapDrive('H');
             env.mapDrive('H', hostDrive);
         },
         true},
        {"the file replaced by a copy",
         [&] {
             QFile::rename(env.hostPath(users), env.scratch() + "/old.lmf");
             QFile::copy(env.scratch() + "/old.lmf", env.hostPath(users));
         },
         false},
        {"the file deleted", [&] { QFile::remove(env.hostPath(users)); }, false},
        {"its directory deleted", [&] { QDir(env.hostPath("H:\\VantaMsg")).removeRecursively(); },
         false},
        {"the drive unmapped", [&] { env.unmapDrive('H'); }, false},
        {"the drive mapped to a copy",
         [&] {
             copyDrive();
             env.unmapDrive('H');
             env.mapDrive('H', copy);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (DriveExists(QChar('H')))
            env.unmapDrive('H');
        env.mapDrive('H', hostDrive);
        QDir(copy).removeRecursively();
        env.makeDir("H:\\VantaMsg\\Message");
        env.writeFile(users, QByteArray(45 * 4, 'u'));
        RandomFile held;
        held.Open(users, 45);
        ASSERT_TRUE(held.StillAtItsPath());
        c.change();
        EXPECT_EQ(held.StillAtItsPath(), c.still);
        held.Close();
        EXPECT_FALSE(held.StillAtItsPath()) << "closed";
    }
}

TEST_F(FilesTest, OpenErrors)
{
    EXPECT_EQ(ErrorOf([] { RandomFile().Open("H:\\none.dat", 5, Access::Read); }),
              RunErr::FileNotFound);
    EXPECT_EQ(ErrorOf([] { RandomFile().Open("H:\\Nope\\x.dat", 5); }), RunErr::PathNotFound);
    EXPECT_EQ(ErrorOf([] { RandomFile().Open("Q:\\x.dat", 5); }), RunErr::DeviceUnavailable);
    EXPECT_EQ(ErrorOf([] { RandomFile().Open("H:\\x*.dat", 5); }), RunErr::BadFileName);
    EXPECT_EQ(ErrorOf([] { SequentialFile().Open("H:\\VantaMsg", SequentialFile::Input); }),
              RunErr::PathFileAccess);  // a directory is no file
    EXPECT_EQ(ErrorOf([] { BinaryFile().Open("H:\\VantaMsg", Access::ReadWrite); }),
              RunErr::PathFileAccess);
    if (::geteuid() != 0) {
        QFile::setPermissions(env.hostPath(users), QFile::ReadOwner);
        EXPECT_EQ(ErrorOf([&] { RandomFile().Open(users, 45); }), RunErr::PathFileAccess);
        RandomFile ro;
        ro.Open(users, 45, Access::Read);
        EXPECT_TRUE(ro.IsOpen());
    }
}

TEST_F(FilesTest, BinaryPositionsCountFromOne)
{
    env.writeFile("H:\\B.BIN", "0001000900");
    BinaryFile f;
    f.Open("H:\\B.BIN");
    EXPECT_EQ(f.Read(1, 4), QByteArray("0001"));
    EXPECT_EQ(f.Read(5, 4), QByteArray("0009"));
    EXPECT_EQ(f.Read(9, 10), QByteArray("00"));  // past the end: what there is
    EXPECT_EQ(f.Read(50, 4), QByteArray());
    f.Write(401, "tele@@");  // beyond the end: the gap reads as NULs
    EXPECT_EQ(f.Lof(), 406);
    EXPECT_EQ(f.Read(11, 2), QByteArray(2, '\0'));
    f.Write(1, "0401");
    EXPECT_EQ(env.readFile("H:\\B.BIN").left(10), QByteArray("0401000900"));
    EXPECT_EQ(ErrorOf([&] { f.Read(0, 1); }), 63);
    // Each write reaches the file at once: another open sees it without a close.
    BinaryFile g;
    g.Open("h:\\b.bin", Access::Read);
    EXPECT_EQ(g.Read(401, 6), QByteArray("tele@@"));
}

TEST_F(FilesTest, SequentialLinesInTheCodePage)
{
    SequentialFile out;
    out.Open("H:\\LINES.TXT", SequentialFile::Output);
    out.PrintLine(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac 5"));
    out.PrintLine("");
    EXPECT_EQ(ErrorOf([&] { out.PrintLine(QString::fromUtf8("\xce\xa9")); }), RunErr::BadFileName);
    EXPECT_EQ(ErrorOf([&] { out.LineInput(); }), 54);
    out.Close();
    EXPECT_EQ(env.readFile("H:\\LINES.TXT"), QByteArray("caf\xe9 \x80 5\r\n\r\n"));

    SequentialFile app;
    app.Open("H:\\lines.txt", SequentialFile::Append);
    app.PrintLine("more");
    app.Close();
    env.writeFile("H:\\MIXED.TXT", QByteArray("a\r\nb\nc\rd"));
    SequentialFile in;
    in.Open("H:\\mixed.txt", SequentialFile::Input);
    QStringList lines;
    while (!in.Eof())
        lines << in.LineInput();
    EXPECT_EQ(lines, QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(ErrorOf([&] { in.LineInput(); }), 62);
    EXPECT_EQ(ErrorOf([&] { in.PrintLine("x"); }), 54);
    in.Close();

    SequentialFile again;
    again.Open("H:\\LINES.TXT", SequentialFile::Input);
    EXPECT_EQ(again.LineInput(), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac 5"));
    EXPECT_EQ(again.ReadAll(), QByteArray("\r\nmore\r\n"));
    EXPECT_TRUE(again.Eof());

    SequentialFile empty;
    env.writeFile("H:\\EMPTY.TXT", "");
    empty.Open("H:\\EMPTY.TXT", SequentialFile::Input);
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(ErrorOf([] { SequentialFile().Open("H:\\missing.txt", SequentialFile::Input); }),
              RunErr::FileNotFound);
    // Output truncates an existing file.
    SequentialFile trunc;
    trunc.Open("H:\\LINES.TXT", SequentialFile::Output);
    trunc.Close();
    EXPECT_EQ(env.readFile("H:\\LINES.TXT"), QByteArray());
}

}  // namespace

namespace {

TEST_F(FilesTest, LockedRangesOfOthersAreFoundWhereverAndHoweverTheyLie)
{
    // Records 1-4 as records, and far bytes as liveness locks are: held shared and exclusive,
    // side by side by different holders, one range of several bytes, and one at the range's end.
    struct Hold {
        qint64 start, length;
        bool shared;
    };
    const Hold holds[] = {{1000, 1, true},  {1001, 1, true}, {1002, 1, false},
                          {1020, 10, true}, {1199, 1, true}, {0, 45, false}};
    LockHolders holders;
    std::vector<LockHolder*> held;
    for (const Hold& h : holds) {
        held.push_back(&holders.add([&] {
            static RandomFile f;  // in the child: open until it ends
            f.Open(users, 1, h.shared ? Access::Read : Access::ReadWrite);
            f.Lock(int(h.start + 1), int(h.start + h.length));
        }));
        ASSERT_TRUE(held.back()->ok());
    }
    // This process's own lock counts too: it is another open.
    RandomFile own;
    own.Open(users, 1);
    own.Lock(1101);

    auto bytes = [](const QList<QPair<qint64, qint64>>& ranges) {
        std::set<qint64> found;
        for (const auto& [start, length] : ranges)
            for (qint64 b = start; b < start + length; ++b)
                EXPECT_TRUE(found.insert(b).second) << "byte " << b << " reported twice";
        return found;
    };
    std::set<qint64> expected{1000, 1001, 1002, 1100, 1199};
    for (qint64 b = 1020; b < 1030; ++b)
        expected.insert(b);
    EXPECT_EQ(bytes(RangesLockedByOthers(users, 1000, 200)), expected);
    EXPECT_EQ(bytes(RangesLockedByOthers(users, 1025, 2)), (std::set<qint64>{1025, 1026}))
        << "cut to the range asked";
    EXPECT_TRUE(RangesLockedByOthers(users, 1200, 1000).isEmpty());
    EXPECT_TRUE(RangesLockedByOthers("H:\\VantaMsg\\MISSING.LMF", 0, 10).isEmpty());

    held[1]->crash();
    expected.erase(1001);
    EXPECT_EQ(bytes(RangesLockedByOthers(users, 1000, 200)), expected);
    own.Unlock(1101);
}

TEST_F(FilesTest, GetToEndReadsTheWholeRecordsFromOneOnInOneGo)
{
    env.writeFile(users, QByteArray("aaaaabbbbbcccccdd"));
    RandomFile f;
    f.Open(users, 5, Access::Read);
    EXPECT_EQ(f.GetToEnd(1), QByteArray("aaaaabbbbbccccc")) << "the cut-off record left out";
    EXPECT_EQ(f.GetToEnd(3), QByteArray("ccccc"));
    EXPECT_TRUE(f.GetToEnd(4).isEmpty());
    EXPECT_TRUE(f.GetToEnd(9).isEmpty());
    EXPECT_EQ(ErrorOf([&] { f.GetToEnd(0); }), 63);
}

}  // namespace
