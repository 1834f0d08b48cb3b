/*
 * Sets up a shared office directory, runs workstation processes on it and judges the outcome from
 * the files they leave. The constructor writes the user list and empty message files. Each run
 * spawns one driver per workstation, paces them all through ready, go, done and stop files in a
 * fresh directory, reaps them, and only then matches the sent logs against the recv logs to fill a
 * LoadReport. The lock and index checks look at the store itself and mean most once a run has
 * returned, when its drivers have ended.
 */
#include "LoadOffice.h"
#include "LoadMessages.h"

#include "common/Constants.h"
#include "common/MessageRecord.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Caps the texts only: the counters in LoadReport go on counting past it.
constexpr int MaxProblemsKept = 20;

// Names a workstation's logs and its root directory. run() turns underscores back into blanks to
// regain the user name, so this works only while user names hold no underscore themselves.
QString FileName(const QString& user)
{
    return QString(user).replace(QLatin1Char(' '), QLatin1Char('_'));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Lines(const QString& path)
{
    QStringList lines = QString::fromUtf8(ReadAll(path)).split(QLatin1Char('\n'));
    // A closing newline leaves an empty last piece, and so does splitting an empty text. Dropping
    // it makes "a\nb\n" two lines and an empty or unopened file none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Polls until every named file exists. False on timeout, or as soon as a process is found ended or
// was never started, so a crash does not cost the whole timeout.
bool WaitForFiles(const QDir& dir, const QStringList& names, const std::vector<pid_t>& pids,
                  int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        bool all = true;
        for (const QString& n : names)
            all = all && QFile::exists(dir.filePath(n));
        if (all)
            return true;
        // A driver that ended early will never write its file.
        for (pid_t p : pids) {
            siginfo_t info{};
            // WNOWAIT leaves the exit status in place for the waitpid in run(). With WNOHANG the
            // call also returns 0 for a child still running, and then si_pid stays 0, so the pid
            // has to be compared as well.
            if (p <= 0
                || (::waitid(P_PID, id_t(p), &info, WEXITED | WNOHANG | WNOWAIT) == 0
                    && info.si_pid == p))
                return false;
        }
        if (t.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

pid_t StartDriver(const QString& program, const QStringList& args, const QString& prefix)
{
    // argv and envp hold bare pointers into these byte arrays, so both stores must be complete
    // before pointers are taken and must live until posix_spawn has returned.
    std::vector<QByteArray> store;
    store.push_back(QFile::encodeName(program));
    for (const QString& a : args)
        store.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : store)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> envStore;
    for (char** e = environ; *e; ++e) {
        // 16 is the length of the name with its equals sign. An inherited value is left out so
        // that the child finds exactly one entry, the one added below.
        if (std::strncmp(*e, "VANTAMSG_PREFIX=", 16) != 0)
            envStore.emplace_back(*e);
    }
    envStore.push_back("VANTAMSG_PREFIX=" + QFile::encodeName(prefix));
    std::vector<char*> envp;
    for (QByteArray& b : envStore)
        envp.push_back(b.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn does not search PATH, so the program has to be given as a path. It returns an
    // error number, not -1.
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Asks whether a write lock could be placed, which read locks prevent too. The kernel sets the
// type to F_UNLCK when nothing is in the way. An open file description query also sees locks this
// same process holds through another descriptor. Length 0 reaches to the end of the file, however
// far it grows.
bool LockedByOther(int fd, qint64 start, qint64 length)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

}  // namespace

int64_t LoadReport::percentileMicros(double p) const { return Percentile(sendMicros, p); }
int64_t LoadReport::ownPercentileMicros(double p) const { return Percentile(sendOwnMicros, p); }

int64_t Percentile(const std::vector<int64_t>& micros, double p)
{
    if (micros.empty())
        return 0;
    std::vector<int64_t> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    // The index is truncated and held to the last element: of 200 values, p = 50 gives index 100,
    // and p = 100 would give 200 and is cut to 199. p must not be negative. Sorting a copy keeps
    // the report's values in log order.
    const size_t i = std::min(sorted.size() - 1, size_t(p / 100.0 * double(sorted.size())));
    return sorted[i];
}

bool LoadReport::clean() const
{
    // A run that logged no send at all is not clean. The delivered count needs no test here, as
    // missing, duplicate, unreported and damaged notes are each ruled out.
    return driversFailed == 0 && sends > 0 && sentOk == sends && missing == 0 && duplicates == 0
           && unreported == 0 && outOfOrder == 0 && damaged == 0 && boxes.isEmpty();
}

QString LoadReport::summary() const
{
    QString s = QStringLiteral("%1 workstations: %2 sends, %3 sent, %4 handed off; missing %5, "
                               "duplicates %6, unreported %7, out of order %8, damaged %9; "
                               "most unread %10; %11 boxes; %12 drivers failed")
                    .arg(workstations)
                    .arg(sends)
                    .arg(sentOk)
                    .arg(delivered)
                    .arg(missing)
                    .arg(duplicates)
                    .arg(unreported)
                    .arg(outOfOrder)
                    .arg(damaged)
                    .arg(mostPending)
                    .arg(boxes.size())
                    .arg(driversFailed);
    for (const QString& p : problems)
        s += QStringLiteral("\n  ") + p;
    // Unlike problems, boxes is kept whole, so it is shortened here; the count in the first line
    // still gives the total.
    for (const QString& b : boxes.mid(0, MaxProblemsKept))
        s += QStringLiteral("\n  box ") + b;
    return s;
}

LoadOffice::LoadOffice(const QString& dir, int users) : dir_(dir), users_(users)
{
    share_ = QDir(dir).filePath(QStringLiteral("share"));
    QDir().mkpath(share_ + QStringLiteral("/OFFICE/Message"));
    QByteArray list;
    for (int i = 1; i <= users; ++i) {
        UserRecord r;
        r.name = FixedField(userName(i), UserNameWidth);
        // Records are written in user order without gaps, so user i sits at byte (i - 1) *
        // UserRecordSize. heldLocks() relies on that.
        r.recordNumber = int16_t(i);
        r.status = UserAssigned;
        // Has to be the same name that messageFilePath() builds: user 7 gets LOAD0007.LMI in both.
        r.messageFile = FixedField(QStringLiteral("LOAD%1.LMI").arg(i, 4, 10, QLatin1Char('0')),
                                   MessageFileNameWidth);
        list += r.toBytes();
        // Opening for writing is enough to create the empty file; the temporary closes it at once.
        QFile(messageFilePath(i)).open(QIODevice::WriteOnly);
    }
    QFile f(userListPath());
    if (f.open(QIODevice::WriteOnly))
        f.write(list);
}

QString LoadOffice::userName(int i)
{
    return QStringLiteral("Load User %1").arg(i, 2, 10, QLatin1Char('0'));
}

QString LoadOffice::userListPath() const { return share_ + QStringLiteral("/OFFICE/LUMETA.LMF"); }

QString LoadOffice::messageFilePath(int user) const
{
    return share_ + QStringLiteral("/OFFICE/Message/LOAD%1.LMI").arg(user, 4, 10, QLatin1Char('0'));
}

std::vector<UserRecord> LoadOffice::records() const
{
    const QByteArray list = ReadAll(userListPath());
    std::vector<UserRecord> out;
    // An incomplete record at the end of the list is left out.
    for (qsizetype at = 0; at + UserRecordSize <= list.size(); at += UserRecordSize)
        out.push_back(UserRecord::fromBytes(list.mid(at, UserRecordSize)));
    return out;
}

QStringList LoadOffice::heldLocks() const
{
    QStringList held;
    const int fd = ::open(QFile::encodeName(userListPath()).constData(), O_RDONLY | O_CLOEXEC);
    for (int r = 1; fd >= 0 && r <= users_; ++r) {
        if (LockedByOther(fd, qint64(r - 1) * UserRecordSize, UserRecordSize))
            held << QStringLiteral("LUMETA.LMF record %1").arg(r);
    }
    if (fd >= 0)
        ::close(fd);
    for (int u = 1; u <= users_; ++u) {
        const int m =
            ::open(QFile::encodeName(messageFilePath(u)).constData(), O_RDONLY | O_CLOEXEC);
        if (m >= 0 && LockedByOther(m, 0, 0))
            held << messageFilePath(u);
        if (m >= 0)
            ::close(m);
    }
    return held;
}

// An entry cut short by the end of the file counts as unwritten, so an empty message file passes.
// `written` is already true when a bad entry is refused, which tells it from an unused one.
bool IndexEntryReadable(const QByteArray& entry, qint64 fileLength, bool& written)
{
    written = false;
    if (entry.size() < IndexEntrySize || entry == QByteArray(IndexEntrySize, '\0'))
        return true;
    written = true;
    // Checked digit by digit because toInt would also take signs and blanks.
    for (char c : entry) {
        if (c < '0' || c > '9')
            return false;
    }
    const int start = entry.left(PositionDigits).toInt();
    const int end = entry.mid(PositionDigits).toInt();
    // Positions count from 1 and the end is one past the text: 100 bytes from 401 end at 501 in a
    // file of 500 bytes, just the allowed length + 1.
    return start >= DataStart && end >= start && end <= fileLength + 1;
}

QStringList LoadOffice::damagedIndexes() const
{
    QStringList damaged;
    for (int u = 1; u <= users_; ++u) {
        const QByteArray file = ReadAll(messageFilePath(u));
        for (int k = 1; k <= MaxMessages; ++k) {
            bool written = false;
            // Past the end of the file mid() gives a short or empty array, which
            // IndexEntryReadable takes as unwritten.
            const QByteArray entry = file.mid(qsizetype(k - 1) * IndexEntrySize, IndexEntrySize);
            if (!IndexEntryReadable(entry, file.size(), written))
                damaged << QStringLiteral("%1 entry %2: \"%3\"")
                               .arg(messageFilePath(u))
                               .arg(k)
                               .arg(QString::fromLatin1(entry.toHex()));
        }
    }
    return damaged;
}

LoadReport LoadOffice::run(const LoadOptions& o, const QString& driverProgram)
{
    LoadReport rep;
    const int workstations = o.senders + o.listeners;
    rep.workstations = workstations;
    // A new directory for each call keeps the signal files and logs of an earlier run out of this
    // one, while the store under share_ carries over.
    const QDir run(QDir(dir_).filePath(QStringLiteral("run%1").arg(++runs_)));
    run.mkpath(QStringLiteral("."));

    std::vector<pid_t> pids;
    QStringList names;
    for (int i = 1; i <= workstations; ++i) {
        const QString user = userName(i);
        const bool sender = i <= o.senders;
        QStringList args{"--share",         share_,
                         "--user",          user,
                         "--run",           run.path(),
                         "--count",         QString::number(sender ? o.messagesEach : 0),
                         "--fetch-every",   QString::number(o.fetchEvery),
                         "--seed",          QString::number(o.seed * 1000 + unsigned(i)),
                         "--pending-limit", QString::number(o.pendingLimit),
                         "--filler",        QString::number(o.filler),
                         "--fetch",         (sender || o.listenersFetch) ? "1" : "0",
                         "--pause-us",      QString::number(o.pauseMicros)};
        if (!o.onlyTo.isEmpty())
            args << "--to" << o.onlyTo;
        const QString root = QDir(dir_).filePath(QStringLiteral("ws/") + FileName(user));
        pids.push_back(StartDriver(driverProgram, args, root));
        names << FileName(user);
    }
    auto files = [&](const char* sub) {
        QStringList l;
        for (const QString& n : names)
            l << QLatin1String(sub) + QLatin1Char('/') + n;
        return l;
    };

    QElapsedTimer clock;
    // Nobody gets the go signal until all are ready, so the time taken to start processes stays
    // out of the measured seconds.
    const bool started = WaitForFiles(run, files("ready"), pids, 60000);
    if (started)
        QFile(run.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
    clock.start();
    if (!started || !WaitForFiles(run, files("done"), pids, 600000))
        rep.problems << QStringLiteral("a workstation did not start or did not finish its sends");
    // Written after a failure too, because the waitpid below blocks without a time limit.
    QFile(run.filePath(QStringLiteral("stop"))).open(QIODevice::WriteOnly);
    for (pid_t p : pids) {
        int status = 0;
        // Counts a failed start, a death by signal and a nonzero exit alike. Reaping all drivers
        // first also means that no log is still being written when it is read.
        if (p <= 0 || ::waitpid(p, &status, 0) != p || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0)
            ++rep.driversFailed;
    }
    rep.seconds = double(clock.nsecsElapsed()) / 1e9;

    // What was reported sent, in each sender's order.
    QHash<QString, QString> receiverOf;  // "sender#seq" -> receiver
    QSet<QString> reported;
    for (const QString& n : names) {
        const QString sender = QString(n).replace(QLatin1Char('_'), QLatin1Char(' '));
        for (const QString& line : Lines(run.filePath(QStringLiteral("sent/") + n))) {
            // Fields are number, receiver, success flag, microseconds and the waiting part of
            // them: 900 and 250 give 650 of its own.
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() != 5)
                continue;
            ++rep.sends;
            rep.sendMicros.push_back(f[3].toLongLong());
            rep.sendOwnMicros.push_back(
                std::max<int64_t>(0, f[3].toLongLong() - f[4].toLongLong()));
            // The number must be logged without leading zeros, as the key on the receiving side is
            // built from an int: "#0012" in a text becomes "#12".
            const QString key = sender + QLatin1Char('#') + f[0];
            // Kept for refused sends too, so that a note shown all the same can be traced to its
            // intended receiver.
            receiverOf.insert(key, f[1]);
            if (f[2].toInt() == 1) {
                ++rep.sentOk;
                reported.insert(key);
            }
        }
        for (const QString& b : Lines(run.filePath(QStringLiteral("boxes/") + n)))
            rep.boxes << sender + QStringLiteral(": ") + b;
        const QStringList stats =
            Lines(run.filePath(QStringLiteral("stats/") + n)).value(0).split(QLatin1Char('\t'));
        for (const QString& s : stats)
            rep.mostPending = std::max(rep.mostPending, s.toInt());
    }

    auto problem = [&](const QString& p) {
        if (rep.problems.size() < MaxProblemsKept)
            rep.problems << p;
    };
    // Shared by all receivers, so one message shown at two workstations is a duplicate as well.
    QHash<QString, int> handedOff;
    for (const QString& n : names) {
        const QString receiver = QString(n).replace(QLatin1Char('_'), QLatin1Char(' '));
        QHash<QString, int> lastSeq;  // per sender
        for (const QString& line : Lines(run.filePath(QStringLiteral("recv/") + n))) {
            // The viewers' log: "shown <pid> <entry> <record, base64>" for each note shown.
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.value(0) != QLatin1String("shown"))
                continue;
            const QString record =
                QString::fromUtf8(QByteArray::fromBase64(words.value(3).toLatin1()));
            ++rep.delivered;
            const MessageFields f = SplitMessageRecord(record);
            LoadTag tag;
            if (!ParseLoadMessage(f.text, o.filler, tag)
                || f.to != FixedField(receiver, UserNameWidth)) {
                // A damaged note is not entered in handedOff; if no whole copy turns up, its
                // message counts as missing too.
                ++rep.damaged;
                problem(receiver + QStringLiteral(" got a damaged message: ") + record.left(120));
                continue;
            }
            const QString key = tag.sender + QLatin1Char('#') + QString::number(tag.seq);
            if (++handedOff[key] > 1) {
                ++rep.duplicates;
                problem(receiver + QStringLiteral(" got ") + key + QStringLiteral(" again"));
            }
            if (!reported.contains(key)) {
                ++rep.unreported;
                problem(receiver + QStringLiteral(" got ") + key
                        + QStringLiteral(", never reported sent"));
            }
            if (receiverOf.value(key) != receiver)
                problem(receiver + QStringLiteral(" got ") + key + QStringLiteral(", sent to ")
                        + receiverOf.value(key));
            int& last = lastSeq[tag.sender];
            // An equal number is only a duplicate, not out of order. `last` keeps the highest
            // number seen: with 5, 7, 6, 8 only 6 is counted.
            if (tag.seq < last) {
                ++rep.outOfOrder;
                problem(receiver + QStringLiteral(" got ") + key + QStringLiteral(" after #")
                        + QString::number(last));
            }
            last = std::max(last, tag.seq);
        }
    }
    for (const QString& key : reported) {
        if (!handedOff.contains(key)) {
            ++rep.missing;
            rep.missingKeys << key;
            problem(key + QStringLiteral(" was reported sent to ") + receiverOf.value(key)
                    + QStringLiteral(" and never handed off"));
        }
    }
    // A QSet has no fixed order, so the keys are sorted to make reports comparable.
    rep.missingKeys.sort();
    return rep;
}
