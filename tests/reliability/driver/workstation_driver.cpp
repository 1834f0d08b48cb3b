// One workstation of a load run. It installs itself as a workstation of the office whose
// server directory is H:\OFFICE\ (H: mapped to the shared host directory), starts the client's
// store work the way the client does (settings, LoadKnownUsers, SetOwnStatus 4), then sends
// numbered messages through SendToUser to random other users and fetches its own with the
// client's own fetch (FetchToJournal): its journal of open notes, and its viewers started from
// the program folder, where the recording viewer (tests/client/peer/RecordingViewer.cpp) stands
// as lumeta.exe. After each fetch the person reads the notes shown and closes them.
//
//   workstation_driver --share DIR --user NAME --run DIR --count N [--fetch-every K] [--seed S]
//                      [--pending-limit P] [--filler F] [--to NAME] [--fetch 0|1]
//                      [--pause-us U]
//
// --fetch 0: the workstation fetches only once, at the end. --pause-us: it pauses that many
// microseconds after each send, a pace of its own instead of one send after another.
//
// Its files in the run directory, FILE being the user name with blanks as "_":
//   ready/FILE   set up; the driver waits for "go" in the run directory
//   sent/FILE    a line per send: seq, receiver, result (1 sent, 2 gone, 3 failed), microseconds
//   recv/FILE    the log of its viewers: a "shown" line per note shown, with the record
//   boxes/FILE   a line per message box: title, text (CR as "\r")
//   stats/FILE   the most unread messages seen by its own fetches and by its sends
//   done/FILE    all sends made; it fetches on until "stop" appears, then once more, and ends
// Fields are separated by tabs. Exit code 0 when it ran to the end, 2 when it could not start.
// A note it could not close, or that stays in its journal at the end, is logged as a box.
#include "LoadMessages.h"
#include "OfficeCounts.h"

#include "client/ClientSettings.h"
#include "TestApplication.h"
#include "client/RecordingViewers.h"

#include "client/ClientState.h"
#include "client/ErrorBoxes.h"
#include "client/Receiving.h"
#include "client/Delivery.h"
#include "client/StartClient.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageRecord.h"
#include "common/MessageStore.h"
#include "common/NoteJournal.h"
#include "common/UserRecord.h"
#include "common/Utilities.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Profile.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Seams.h"
#include "platform/runtime/Ui.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    QString share, user, run, to;
    int count = 0;
    int fetchEvery = 3;
    unsigned seed = 1;
    int pendingLimit = 40;
    int filler = 0;
    int pauseMicros = 0;
    bool fetch = true;
};

QString FileName(const QString& user)
{
    return QString(user).replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Appends lines to a host file, each written out at once.
class LineLog {
public:
    explicit LineLog(const QString& path) : f_(std::fopen(QFile::encodeName(path).constData(), "a"))
    {
    }
    ~LineLog()
    {
        if (f_)
            std::fclose(f_);
    }
    bool ok() const { return f_ != nullptr; }
    void line(const QString& text)
    {
        const QByteArray b = text.toUtf8() + '\n';
        std::fwrite(b.constData(), 1, size_t(b.size()), f_);
        std::fflush(f_);
    }

private:
    std::FILE* f_;
};

QString OneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// Keeps every box in the log as it comes.
class LoggingUi : public RecordingUi {
public:
    explicit LoggingUi(const QString& path) : log_(path) {}
    int MessageBox(const QString& text, int flags, const QString& title) override
    {
        log_.line(title + QLatin1Char('\t') + OneLine(text));
        return RecordingUi::MessageBox(text, flags, title);
    }

private:
    LineLog log_;
};

bool Touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Nanoseconds this thread has stood runnable without a processor, from the kernel's scheduler
// statistics (0 where it keeps none).
class ProcessorWait {
public:
    ProcessorWait() : fd_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~ProcessorWait()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int64_t nanos() const
    {
        char buf[96];
        const ssize_t n = fd_ >= 0 ? ::pread(fd_, buf, sizeof buf - 1, 0) : -1;
        if (n <= 0)
            return 0;
        buf[n] = 0;
        long long onCpu = 0, waiting = 0;
        return std::sscanf(buf, "%lld %lld", &onCpu, &waiting) == 2 ? waiting : 0;
    }

private:
    int fd_;
};

// The record as the file holds it now, read without the lock (an estimate of the unread count).
bool PeekRecord(RandomFile& list, int n, UserRecord& r)
{
    try {
        QByteArray b;
        if (!list.Get(n, b))
            return false;
        r = UserRecord::fromBytes(b);
        return true;
    } catch (const RunError&) {
        return false;
    }
}

// The workstation installation in miniature: the share as H:, the viewer in the program
// directory, WIN.INI's program directory and VantaMsg.ini naming the server directory and the
// user.
bool InstallWorkstation(const Options& o)
{
    try {
        EnvRoot();
        MapDrive(QLatin1Char('H'), o.share);
        const QString programDir = QStringLiteral("C:\\VANTAMSG\\");
        if (!IsDirectory(programDir))
            MkDir(QStringLiteral("C:\\VANTAMSG"));
        const QString viewer =
            HostPath(QStringLiteral("C:\\VANTAMSG"), true) + QStringLiteral("/lumeta.exe");
        QFile::remove(viewer);
        if (!QFile::copy(QStringLiteral(RECORDING_VIEWER), viewer)
            || !QFile::setPermissions(viewer, QFile::ReadOwner | QFile::ExeOwner)) {
            std::fprintf(stderr, "workstation_driver: cannot install %s\n", qPrintable(viewer));
            return false;
        }
        const QString ini = programDir + QLatin1String(WorkstationConfigFile);
        return WriteProfileString(QStringLiteral("VantaMessage"), QStringLiteral("Directory"),
                                  programDir)
               && WritePrivateProfileString(QStringLiteral("Config"), QStringLiteral("Directory"),
                                            QStringLiteral("H:\\OFFICE\\"), ini)
               && WritePrivateProfileString(QStringLiteral("Config"), QStringLiteral("UserId"),
                                            o.user, ini);
    } catch (const RunError& e) {
        std::fprintf(stderr, "workstation_driver: %s\n", qPrintable(e.text()));
        return false;
    }
}

// The client's start as far as the store is concerned.
bool StartWorkstation(ClientState& state)
{
    if (const Result<void> read = ReadClientSettings(state); !read.ok()) {
        ShowClientFailure(read.error());
        return false;
    }
    const Result<UserListLoad> loaded = LoadClientUserList(state);
    if (!loaded.ok())
        ShowClientFailure(loaded.error());
    else if (loaded.value() == UserListLoad::OwnUserUnknown)
        ShowClientFailure(UnknownOwnUser(state));
    if (!loaded.ok() || loaded.value() != UserListLoad::Loaded)
        return false;
    SetOwnStatus(state.Users, state.Settings.MaxRetries, UserInUse);
    return true;
}

// The person closes every note shown; one that stays open is a box.
void CloseShownNotes()
{
    if (!RecordingViewers::CloseShownNotes())
        MsgBox(QStringLiteral("A note shown could not be closed"), MB::OK,
               QStringLiteral("driver"));
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString key = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (key == QLatin1String("--share"))
            o.share = value;
        else if (key == QLatin1String("--user"))
            o.user = value;
        else if (key == QLatin1String("--run"))
            o.run = value;
        else if (key == QLatin1String("--to"))
            o.to = value;
        else if (key == QLatin1String("--count"))
            o.count = value.toInt();
        else if (key == QLatin1String("--fetch-every"))
            o.fetchEvery = qMax(1, value.toInt());
        else if (key == QLatin1String("--seed"))
            o.seed = value.toUInt();
        else if (key == QLatin1String("--pending-limit"))
            o.pendingLimit = value.toInt();
        else if (key == QLatin1String("--filler"))
            o.filler = value.toInt();
        else if (key == QLatin1String("--fetch"))
            o.fetch = value.toInt() != 0;
        else if (key == QLatin1String("--pause-us"))
            o.pauseMicros = qMax(0, value.toInt());
        else
            return false;
    }
    return !o.share.isEmpty() && !o.user.isEmpty() && !o.run.isEmpty();
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr, "workstation_driver: bad arguments\n");
        return 2;
    }
    const QString me = FileName(o.user);
    const QDir run(o.run);
    for (const char* sub : {"ready", "sent", "recv", "boxes", "stats", "done"})
        run.mkpath(QLatin1String(sub));
    Seams seams;
    seams.ui = std::make_shared<LoggingUi>(run.filePath(QStringLiteral("boxes/") + me));
    InstallSeams(seams);
    EnsureApplication();  // the hand-off waits for each viewer's answer in its events
    ::setenv("VANTAMSG_TEST_VIEWER_LOG",
             QFile::encodeName(run.filePath(QStringLiteral("recv/") + me)).constData(), 1);
    ClientState state;
    KnownUserList& users = state.Users;
    if (!InstallWorkstation(o) || !StartWorkstation(state)) {
        std::fprintf(stderr, "workstation_driver: %s could not start\n", qPrintable(o.user));
        return 2;
    }

    std::vector<int16_t> receivers;
    for (int16_t k = 1; k <= users.KnownUserCount; ++k) {
        if (o.to.isEmpty() || UCase(users.KnownUsers[k].trimmedName()) == UCase(o.to))
            receivers.push_back(k);
    }
    LineLog sent(run.filePath(QStringLiteral("sent/") + me));
    int mostPendingFetched = 0;
    int mostPendingSent = 0;
    const int own = users.KnownUsers[0].recordNumber;
    // Without --fetch 1 the workstation is off until the end: it fetches only after "stop".
    auto fetch = [&](bool atEnd = false) {
        if (!o.fetch && !atEnd)
            return;
        UserRecord r;
        if (PeekRecord(users.UserListFile, own, r))
            mostPendingFetched = qMax(mostPendingFetched, UnreadCount(r));
        FetchToJournal(state, OpenErrorBox);
        CloseShownNotes();
    };

    Touch(run.filePath(QStringLiteral("ready/") + me));
    while (!QFile::exists(run.filePath(QStringLiteral("go"))))
        Pause(1);

    const ProcessorWait processorWait;
    std::mt19937 random(o.seed);
    for (int seq = 1; seq <= o.count && !receivers.empty(); ++seq) {
        const int16_t to = receivers[random() % receivers.size()];
        const int n = users.KnownUsers[to].recordNumber;
        // Waits while the receiver has many unread, fetching meanwhile so that two waiting
        // workstations never wait for each other.
        for (const auto waitStart = Clock::now();;) {
            UserRecord r;
            if (!PeekRecord(users.UserListFile, n, r) || UnreadCount(r) < o.pendingLimit
                || Clock::now() - waitStart > std::chrono::seconds(30))
                break;
            fetch();
            Pause(1);
        }
        MessageFields f;
        f.typeCode = QStringLiteral("info");
        f.to = users.KnownUsers[to].name;
        f.from = o.user;
        f.date = QStringLiteral("19-12-2026");
        f.time = QStringLiteral("9:05");
        f.text = LoadMessageText(o.user, seq, o.filler);
        const QString record = JoinMessageRecord(f);

        const int64_t waitedBefore = processorWait.nanos();
        const auto start = Clock::now();
        const Result<DeliveredTo, SendFailure> delivered = SendToUser(state, to, record);
        if (!delivered.ok())
            ShowErrorBoxes(delivered.error().messages);
        const int result = delivered.ok() ? 1 : delivered.error().receiverGone ? 2 : 3;
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        const int64_t waitedMicros = (processorWait.nanos() - waitedBefore) / 1000;
        sent.line(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                      .arg(seq)
                      .arg(users.KnownUsers[to].trimmedName())
                      .arg(result)
                      .arg(micros)
                      .arg(waitedMicros));
        UserRecord after;
        if (PeekRecord(users.UserListFile, n, after))
            mostPendingSent = qMax(mostPendingSent, UnreadCount(after));
        if (seq % o.fetchEvery == 0)
            fetch();
        if (o.pauseMicros > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(o.pauseMicros));
    }

    Touch(run.filePath(QStringLiteral("done/") + me));
    while (!QFile::exists(run.filePath(QStringLiteral("stop")))) {
        fetch();
        Pause(2);
    }
    // The last fetch, and again while a note whose delivery failed waits to be offered.
    fetch(true);
    for (int again = 0; Journal::Count() > 0 && again < 10; ++again)
        fetch(true);
    if (Journal::Count() > 0)
        MsgBox(QStringLiteral("%1 notes stay in the journal").arg(Journal::Count()), MB::OK,
               QStringLiteral("driver"));
    SetOwnStatus(users, state.Settings.MaxRetries, UserAssigned);
    users.UserListFile.Close();
    LineLog stats(run.filePath(QStringLiteral("stats/") + me));
    stats.line(QStringLiteral("%1\t%2").arg(mostPendingFetched).arg(mostPendingSent));
    return 0;
}
