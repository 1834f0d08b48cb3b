#include "client/Receiving.h"

#include "client/ClientState.h"
#include "client/NoteDelivery.h"
#include "client/ReplacedShare.h"
#include "client/ViewerHandoff.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/Utilities.h"
#include "history/ClientHistory.h"
#include "platform/runtime/Log.h"
#include "platform/files/Profile.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Seams.h"
#include "platform/runtime/Text.h"
#include "platform/gui/SessionEnd.h"

#include <algorithm>

using namespace platform;

namespace {

// Viewers started ahead of their messages while more wait.
constexpr int ViewersAhead = 3;

// One step on the own record, with the retries MaxRetries allows.
template <class Step> bool WithRetries(const ClientState& state, Step step)
{
    return RetryStep(step, state.Settings.MaxRetries, false).ok();
}

// What became of one message handed on under the lock.
enum class Taken {
    Out,       // shown (or kept for showing): it leaves the store
    Left,      // it stays in the store; the fetch ends
    NoViewer,  // it came after the pass was prepared: it waits for the viewer the next pass starts
};
// Hands one message on under the lock; `source` says where in the store it lies.
using Handoff =
    std::function<Taken(const QString& text, const NoteSource& source, QVector<Failure>& later)>;
// Runs before a pass, with the record free, when `waiting` messages wait; false ends the fetch.
using Prepare = std::function<bool(int waiting, QVector<Failure>& later)>;

const QString KeptSlotsDir = QStringLiteral("C:\\DAMAGED");

// A message of the fetch whose box comes after a beep.
Failure Beeping(const QString& text) { return Failure{.text = text, .beep = FailureBeep::Yes}; }

// A DOS path with the host path it stands for, as the boxes name files.
QString NamedPath(const QString& dosPath)
{
    try {
        return dosPath + QStringLiteral(" (") + HostPath(dosPath, false) + QLatin1Char(')');
    } catch (const RunError&) {
        return dosPath;
    }
}

// Keeps the raw bytes of a slot that cannot be read in a new file on this workstation, for the
// administrator; returns its DOS path. Throws RunError when that fails, with `at` the path it
// could not write.
QString KeepDamagedSlot(const QString& messageFile, const QByteArray& raw, QString& at)
{
    at = KeptSlotsDir;
    if (!IsDirectory(KeptSlotsDir))
        MkDir(KeptSlotsDir);
    const QString base = messageFile.section(QLatin1Char('.'), 0, 0).left(8);
    for (int k = 1; k <= 999; ++k) {
        const QString path = KeptSlotsDir + QLatin1Char('\\') + base + QLatin1Char('.')
                             + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
        if (PathExists(path))
            continue;
        at = path;
        BinaryFile file;
        file.Open(path, Access::Write, Share::LockReadWrite);
        file.Write(1, raw);
        file.Close();
        return path;
    }
    throw RunError(RunErr::DiskFull);
}

// Reads slot `read` of the own file and hands it on. Out when it counts as taken out: shown,
// empty (passed over by an early wrap), or damaged and already reported once, in which case it
// is taken out without a viewer and its bytes are kept on this workstation where they can be
// written (a box says where they are, or where they could not be written).
Taken TakeSlot(ClientState& state, int n, const UserRecord& r, int16_t read, const Handoff& show,
               QVector<Failure>& later)
{
    const Result<QString, SlotFailure> got =
        ReadMessageSlot(state.Settings.ServerDir, read, r.trimmedMessageFile());
    const DamagedSlot here{n, read};
    if (got.ok()) {
        state.ReportedSlot = {};
        const NoteSource source{n, r.trimmedMessageFile(), read, r.readCount, true};
        return got.value().isEmpty() ? Taken::Out : show(got.value(), source, later);
    }
    const SlotFailure& failed = got.error();
    if (!failed.damaged || state.ReportedSlot != here) {
        state.ReportedSlot = failed.damaged ? here : DamagedSlot{};
        later.append(Beeping(failed.text));
        return Taken::Left;
    }
    state.ReportedSlot = {};
    const QString takenOut = QStringLiteral("The message in slot ") + QString::number(read)
                             + QStringLiteral(" could not be read and was taken out.") + CR;
    QString at;
    try {
        const QString kept = KeepDamagedSlot(r.trimmedMessageFile(), failed.raw, at);
        later.append(Beeping(takenOut + QStringLiteral("Its bytes are kept in ") + NamedPath(kept)
                             + QLatin1Char('.')));
    } catch (const RunError& e) {
        // Kept or not, a slot that stays would stop every later fetch at it.
        qCWarning(LogReceive).noquote()
            << "damaged slot" << read << "not kept in" << at << ":" << e.text();
        later.append(Beeping(takenOut + QStringLiteral("Its bytes could not be written to ")
                             + NamedPath(at) + QStringLiteral(": ") + e.text()));
    }
    return Taken::Out;
}

enum class PassResult { TookOne, NothingTaken, GaveUp, NoViewer };

// Takes out at most one message under the lock of the own record `n`; `r` ends holding the
// record as it was read (and, when a message was taken, as it was written back). The boxes of
// the pass go to `later`: the caller shows them once the record is free. A pass after another
// lets a sender that waits for the record in first.
PassResult TakeOneMessage(ClientState& state, int n, UserRecord& r, const Handoff& show,
                          QVector<Failure>& later, bool afterAnother)
{
    bool locked = false;
    auto giveUp = [&] {
        state.MinutesSincePoll = 0;
        if (locked) {
            try {
                state.Users.UserListFile.Unlock(n);
            } catch (const RunError&) {
            }
        }
        return PassResult::GaveUp;
    };

    if (!WithRetries(state, [&] {
            if (afterAnother)
                state.Users.UserListFile.LockAfterWaiters(n);
            else
                state.Users.UserListFile.Lock(n);
        }))
        return giveUp();
    locked = true;

    QByteArray bytes;
    if (!WithRetries(state, [&] { state.Users.UserListFile.Get(n, bytes); }))
        return giveUp();
    r = UserRecord::fromBytes(bytes);

    bool taken = false;
    bool noViewer = false;
    if (r.writeCount > r.readCount && CountsAreSound(r.writeCount, r.readCount)) {
        int16_t write = r.writeCount;
        const int16_t read = NextReadCount(r.readCount, write);
        const Taken took = TakeSlot(state, n, r, read, show, later);
        noViewer = took == Taken::NoViewer;
        if (took == Taken::Out) {
            r.readCount = read;
            r.writeCount = write;
            AtStep("writeback-before");
            if (!WithRetries(state, [&] { state.Users.UserListFile.Put(n, r.toBytes()); }))
                return giveUp();
            AtStep("writeback-after");
            taken = true;
            qCDebug(LogReceive) << "took message" << read << "of" << r.trimmedMessageFile();
        }
    }

    if (!WithRetries(state, [&] { state.Users.UserListFile.Unlock(n); }))
        return giveUp();
    if (taken) {
        // With the record free. A read count that a power cut takes back shows nothing twice:
        // the message's journal entry, synced before, records which one it was.
        try {
            state.Users.UserListFile.Sync();
        } catch (const RunError& e) {
            qCWarning(LogReceive).noquote()
                << "read count" << r.readCount << "not confirmed on the server:" << e.text();
        }
    }
    if (noViewer)
        return PassResult::NoViewer;
    return taken ? PassResult::TookOne : PassResult::NothingTaken;
}

// How many unread messages the own record, read without its lock, shows: a hint, the pass
// reads it again under the lock.
int MessagesWaiting(ClientState& state, int n)
{
    QByteArray bytes;
    try {
        state.Users.UserListFile.Get(n, bytes);
    } catch (const RunError&) {
        return 1;  // the pass finds out, with its retries
    }
    const UserRecord r = UserRecord::fromBytes(bytes);
    if (r.writeCount <= r.readCount || !CountsAreSound(r.writeCount, r.readCount))
        return 0;
    return r.writeCount < WrapFlag ? r.writeCount - r.readCount
                                   : MaxMessages - r.readCount + (r.writeCount - WrapFlag);
}

// A request while a fetch runs (a tick or a click during a hand-off, a box's event loop)
// returns at once: the running fetch takes everything anyway.
void Fetch(ClientState& state, const Handoff& show, const Prepare& prepare,
           const FailureReport& report)
{
    const int n = state.Users.KnownUsers.isEmpty() ? -1 : state.Users.KnownUsers[0].recordNumber;
    if (n < 1 || state.FetchRunning)
        return;
    state.FetchRunning = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{state.FetchRunning};
    // The record is read again for every message, so deliveries between two passes count.
    // A pass that takes nothing out ends the fetch, whatever the counts say. The record is
    // locked only for the store's work and the poke: whatever takes longer (a viewer's start)
    // runs before the pass with the record free, so senders never wait for it.
    // Its failures go to `report` once the record is free; their boxes wait for nobody.
    // A session that ends stops the fetch between two passes; what is taken stays taken.
    // A message that a sender stored between the look at the counts and the pass's lock is
    // taken by the next pass, with a viewer prepared for it.
    bool viewerWanted = false;
    for (bool afterAnother = false; !SessionEnd::Ending(); afterAnother = true) {
        UserRecord r;
        QVector<Failure> later;
        const auto reportAll = [&] {
            for (const Failure& failure : std::as_const(later))
                report(failure);
        };
        int waiting = MessagesWaiting(state, n);
        if (viewerWanted)
            waiting = std::max(waiting, 1);
        if (waiting > 0 && !prepare(waiting, later)) {
            reportAll();
            return;
        }
        AtStep("lock-before");
        const PassResult pass = TakeOneMessage(state, n, r, show, later, afterAnother);
        if (pass == PassResult::TookOne)
            SettleJournalledMessage(state);
        reportAll();
        viewerWanted = pass == PassResult::NoViewer;
        if (viewerWanted)
            continue;
        if (pass != PassResult::TookOne || r.readCount == r.writeCount)
            return;
    }
}

}  // namespace

void FetchToJournal(ClientState& state, const FailureReport& report)
{
    if (state.FetchRunning)
        return;
    FollowReplacedUserList(state);
    OfferUndeliveredNotes(state, report);
    const int n = state.Users.KnownUsers.isEmpty() ? -1 : state.Users.KnownUsers[0].recordNumber;
    QByteArray bytes;
    try {
        if (n > 0 && state.Users.UserListFile.Get(n, bytes)) {
            const UserRecord r = UserRecord::fromBytes(bytes);
            // Only this client moves the own read count: entries from before it are settled.
            SettleBefore(state, {n, r.trimmedMessageFile(), 0, r.readCount, true});
        }
    } catch (const RunError&) {
        // The pass reads the record again with its retries.
    }
    // The viewer for the next pass's message is started and waited for with the record free;
    // while more wait, the next ones are started at once, so their starts run beside the
    // store's work and the deliveries.
    StartedViewer viewer;
    QList<StartedViewer> ahead;
    Fetch(
        state,
        [&state, &viewer](const QString& text, const NoteSource& source, QVector<Failure>& later) {
            if (!viewer.Ready())
                return Taken::NoViewer;
            SettleBefore(state, source);
            return JournalAndDeliver(state, text, source, viewer, later) ? Taken::Out : Taken::Left;
        },
        [&state, &viewer, &ahead](int waiting, QVector<Failure>& later) {
            if (!viewer.Ready()) {
                const int16_t next = int16_t(state.ViewerCounter + 1);
                if (!ahead.isEmpty())
                    viewer = ahead.takeFirst();
                else if (const Result<void> launched = LaunchViewer(state.Settings, next, viewer);
                         !launched.ok())
                    later.append(launched.error());
                const Result<void> answered =
                    viewer.Started() ? AwaitViewer(viewer) : Result<void>();
                if (!answered.ok())
                    later.append(answered.error());
                if (!viewer.Ready()) {
                    state.ViewerCounter = next;  // the number stays used
                    return false;
                }
            }
            while (ahead.size() < std::min(waiting - 1, ViewersAhead)) {
                // A failed start is reported when its turn comes.
                StartedViewer next;
                const int16_t number = ahead.isEmpty() ? viewer.number : ahead.last().number;
                if (!LaunchViewer(state.Settings, int16_t(number + 1), next).ok()
                    || !next.Started())
                    break;
                ahead.append(next);
            }
            return true;
        },
        report);
    EndUnusedViewer(viewer);
    for (StartedViewer& unused : ahead)
        EndUnusedViewer(unused);
    History::AfterFetch(state.Settings, state.Users.UserListFile);
}

void GetMessagesNow(ClientState& state, const FailureReport& report)
{
    FetchToJournal(state, report);
    state.MinutesSincePoll = 0;
}

void CountPollMinute(ClientState& state, const std::function<void()>& fetch)
{
    state.MinutesSincePoll = int16_t(state.MinutesSincePoll + 1);
    if (state.MinutesSincePoll >= state.Settings.CheckInterval) {
        fetch();
        state.MinutesSincePoll = 0;
    }
}

void CountListedUsersAtStart(ClientState& state)
{
    state.ListedUserKeysUncounted =
        ProfileTooLarge(state.Settings.ServerDir + QLatin1String(SharedConfigFile));
    state.ListedUserKeys = CountListedUsers(state.Settings.ServerDir);
}

Result<void> PollNewUsersWith(ClientState& state,
                              const std::function<void(const QString& line)>& addLine)
{
    KnownUserList& users = state.Users;
    const ListedUsers shared(state.Settings.ServerDir);  // one reading for the whole poll
    if (shared.tooLarge())
        return Failure{
            QStringLiteral("Error encountered while polling new users - ")
            + ProfileTooLargeText(state.Settings.ServerDir + QLatin1String(SharedConfigFile))
            + QLatin1Char('.') + CR + QStringLiteral("Please consult your system Administrator.")};
    const int listed = shared.count();
    if (state.ListedUserKeysUncounted) {
        state.ListedUserKeys = int16_t(listed);
        state.ListedUserKeysUncounted = false;
        return {};
    }
    for (int k = state.ListedUserKeys + 1; k <= listed; ++k) {
        QString name;
        int16_t number = 0;
        // A key without a record (missing, empty or without a number) is passed over. It is
        // counted once a later key is taken: the last key may still be on its way, since the
        // writer raises "NoUsers" before it writes the key.
        if (shared.read(int16_t(k), name, number) <= 0 || number < 1)
            continue;

        QByteArray bytes;
        bool inFile = false;
        if (const Result<void> got =
                RetryStep([&] { inFile = users.UserListFile.Get(number, bytes); },
                          state.Settings.MaxRetries, true);
            !got.ok()) {
            // Other errors end the poll quietly: the next poll tries the key again.
            if (const int error = got.error().number; error == RunErr::PermissionDenied)
                return Failure{QStringLiteral("Error encountered while polling new users - ")
                                   + Error(error) + CR + QStringLiteral("Please try again later."),
                               error};
            return {};
        }
        if (!inFile)
            return {};

        state.ListedUserKeys = int16_t(k);
        users.KnownUserCount = int16_t(users.KnownUserCount + 1);
        if (users.KnownUsers.size() <= users.KnownUserCount)
            users.KnownUsers.resize(users.KnownUserCount + 1);
        users.KnownUsers[users.KnownUserCount] = UserRecord::fromBytes(bytes);
        // A send checks the record number against its place.
        users.KnownUsers[users.KnownUserCount].position = number;
        addLine(users.KnownUsers[users.KnownUserCount].name);
    }
    return {};
}
