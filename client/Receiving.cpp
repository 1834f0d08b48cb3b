#include "client/Receiving.h"

#include "client/ErrorBoxes.h"
#include "client/NoteDelivery.h"
#include "client/ViewerHandoff.h"
#include "client/posend.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/Utilities.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/DosPath.h"
#include "platform/Files.h"
#include "platform/RunError.h"
#include "platform/Text.h"
#include "platform/gui/ThreeD.h"
#include "platform/Ui.h"
#include "ui_posend.h"

#include <QListWidget>

#include <algorithm>

using namespace platform;

int16_t MinutesSincePoll = 0;
int16_t ListedUserKeys = 0;

namespace {

const QString MessageErrorTitle = QStringLiteral("Message Error");
const QString CR = QStringLiteral("\r");
// Viewers started ahead of their messages while more wait.
constexpr int ViewersAhead = 3;

// One step on the own record, with the retries MaxRetries allows.
template <class Step>
bool WithRetries(Step step)
{
    int error = 0;
    return RetryStep(step, MaxRetries, false, error);
}

// Hands one message on under the lock; `source` says where in the store it lies.
using Handoff = std::function<bool(const QString& text, const NoteSource& source, ErrorBoxes& later)>;
// Runs before a pass, with the record free, when `waiting` messages wait; false ends the fetch.
using Prepare = std::function<bool(int waiting, ErrorBoxes& later)>;

bool FetchRunning = false;

// A slot of the own file that could not be read for damage, reported at an earlier fetch.
struct DamagedSlot {
    int record = 0;
    int slot = 0;
    bool operator==(const DamagedSlot&) const = default;
};
DamagedSlot ReportedSlot;

const QString KeptSlotsDir = QStringLiteral("C:\\DAMAGED");

// Keeps the raw bytes of a slot that cannot be read in a new file on this workstation, for the
// administrator; returns its DOS path. Throws RunError when that fails.
QString KeepDamagedSlot(const QString& messageFile, const QByteArray& raw)
{
    if (!PathExists(KeptSlotsDir))
        MkDir(KeptSlotsDir);
    const QString base = messageFile.section(QLatin1Char('.'), 0, 0).left(8);
    for (int k = 1; k <= 999; ++k) {
        const QString path = KeptSlotsDir + QLatin1Char('\\') + base + QLatin1Char('.')
                             + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
        if (PathExists(path))
            continue;
        BinaryFile file;
        file.Open(path, Access::Write, Share::LockReadWrite);
        file.Write(1, raw);
        file.Close();
        return path;
    }
    throw RunError(RunErr::DiskFull);
}

// Reads slot `read` of the own file and hands it on. True when it counts as taken out: shown,
// empty (passed over by an early wrap), or damaged and already reported once, in which case its
// bytes are kept on this workstation and it is taken out without a viewer.
bool TakeSlot(int n, const UserRecord& r, int16_t read, const Handoff& show, ErrorBoxes& later)
{
    QString text;
    const StoreResult got = ReadMessageSlot(read, r.trimmedMessageFile(), text);
    const DamagedSlot here{n, read};
    if (got) {
        ReportedSlot = {};
        const NoteSource source{n, r.trimmedMessageFile(), read, r.readCount, true};
        return text.isEmpty() || show(text, source, later);
    }
    if (!got.damaged || ReportedSlot != here) {
        ReportedSlot = got.damaged ? here : DamagedSlot{};
        later.append({got.error, true});
        return false;
    }
    try {
        const QString kept = KeepDamagedSlot(r.trimmedMessageFile(), got.raw);
        ReportedSlot = {};
        later.append({QStringLiteral("The message in slot ") + QString::number(read)
                          + QStringLiteral(" could not be read and was taken out.") + CR
                          + QStringLiteral("Its bytes are kept in ") + kept
                          + QStringLiteral(" (") + HostPath(kept) + QStringLiteral(")."),
                      true});
        return true;
    } catch (const RunError& e) {
        later.append({got.error + CR + QStringLiteral("Its bytes could not be kept: ") + e.text(),
                      true});
        return false;
    }
}

enum class PassResult { TookOne, NothingTaken, GaveUp };

// Takes out at most one message under the lock of the own record `n`; `r` ends holding the
// record as it was read (and, when a message was taken, as it was written back). The boxes of
// the pass go to `later`: the caller shows them once the record is free.
PassResult TakeOneMessage(int n, UserRecord& r, const Handoff& show, ErrorBoxes& later)
{
    bool locked = false;
    auto giveUp = [&] {
        MinutesSincePoll = 0;
        if (locked) {
            try {
                UserListFile.Unlock(n);
            } catch (const RunError&) {
            }
        }
        return PassResult::GaveUp;
    };

    if (!WithRetries([&] { UserListFile.Lock(n); }))
        return giveUp();
    locked = true;

    QByteArray bytes;
    if (!WithRetries([&] { UserListFile.Get(n, bytes); }))
        return giveUp();
    r = UserRecord::fromBytes(bytes);

    bool taken = false;
    if (r.writeCount > r.readCount && CountsAreSound(r.writeCount, r.readCount)) {
        int16_t write = r.writeCount;
        const int16_t read = NextReadCount(r.readCount, write);
        if (TakeSlot(n, r, read, show, later)) {
            r.readCount = read;
            r.writeCount = write;
            FetchStep("writeback-before");
            if (!WithRetries([&] { UserListFile.Put(n, r.toBytes()); }))
                return giveUp();
            FetchStep("writeback-after");
            taken = true;
            qCDebug(LogReceive) << "took message" << read << "of" << r.trimmedMessageFile();
        }
    }

    if (!WithRetries([&] { UserListFile.Unlock(n); }))
        return giveUp();
    return taken ? PassResult::TookOne : PassResult::NothingTaken;
}

// How many unread messages the own record, read without its lock, shows: a hint, the pass
// reads it again under the lock.
int MessagesWaiting(int n)
{
    QByteArray bytes;
    try {
        UserListFile.Get(n, bytes);
    } catch (const RunError&) {
        return 1;   // the pass finds out, with its retries
    }
    const UserRecord r = UserRecord::fromBytes(bytes);
    if (r.writeCount <= r.readCount || !CountsAreSound(r.writeCount, r.readCount))
        return 0;
    return r.writeCount < WrapFlag ? r.writeCount - r.readCount
                                   : MaxMessages - r.readCount + (r.writeCount - WrapFlag);
}

// A request while a fetch runs (a tick or a click during a hand-off, a box's event loop)
// returns at once: the running fetch takes everything anyway.
void Fetch(const Handoff& show, const Prepare& prepare = {})
{
    const int n = KnownUsers.isEmpty() ? -1 : KnownUsers[0].recordNumber;
    if (n < 1 || FetchRunning)
        return;
    FetchRunning = true;
    struct Done {
        ~Done() { FetchRunning = false; }
    } done;
    // The record is read again for every message, so deliveries between two passes count.
    // A pass that takes nothing out ends the fetch, whatever the counts say. The record is
    // locked only for the store's work and the poke: whatever takes longer (a viewer's start)
    // runs before the pass with the record free, so senders never wait for it.
    for (;;) {
        UserRecord r;
        ErrorBoxes later;
        const int waiting = prepare ? MessagesWaiting(n) : 0;
        if (waiting > 0 && !prepare(waiting, later)) {
            ShowErrorBoxes(later);
            return;
        }
        const PassResult pass = TakeOneMessage(n, r, show, later);
        if (pass == PassResult::TookOne)
            SettleJournalledMessage();
        ShowErrorBoxes(later);
        if (pass != PassResult::TookOne || r.readCount == r.writeCount)
            return;
    }
}

} // namespace

void FetchMessagesWith(const std::function<bool(const QString& text)>& show,
                       const std::function<void()>& beforePass)
{
    Prepare prepare;
    if (beforePass)
        prepare = [&beforePass](int, ErrorBoxes&) {
            beforePass();
            return true;
        };
    Fetch([&show](const QString& text, const NoteSource&, ErrorBoxes&) { return show(text); }, prepare);
}

bool FetchIsRunning() { return FetchRunning; }

void FetchToJournal()
{
    if (FetchRunning)
        return;
    OfferUndeliveredNotes();
    const int n = KnownUsers.isEmpty() ? -1 : KnownUsers[0].recordNumber;
    QByteArray bytes;
    try {
        if (n > 0 && UserListFile.Get(n, bytes)) {
            const UserRecord r = UserRecord::fromBytes(bytes);
            // Only this client moves the own read count: entries from before it are settled.
            SettleBefore({n, r.trimmedMessageFile(), 0, r.readCount, true});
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
        [&viewer](const QString& text, const NoteSource& source, ErrorBoxes& later) {
            SettleBefore(source);
            return JournalAndDeliver(text, source, viewer, later);
        },
        [&viewer, &ahead](int waiting, ErrorBoxes& later) {
            if (ViewerHandoffReplaced())
                return true;
            if (!viewer.Ready()) {
                if (!ahead.isEmpty())
                    viewer = ahead.takeFirst();
                else if (!LaunchViewer(int16_t(ViewerCounter + 1), viewer, &later))
                    viewer = {};
                if (!viewer.Started() || !AwaitViewer(viewer, &later)) {
                    ViewerCounter = int16_t(ViewerCounter + 1);   // the number stays used
                    return false;
                }
            }
            while (ahead.size() < std::min(waiting - 1, ViewersAhead)) {
                StartedViewer next;
                ErrorBoxes untilNeeded;   // a failed start is reported when its turn comes
                const int16_t number = ahead.isEmpty() ? viewer.number : ahead.last().number;
                if (!LaunchViewer(int16_t(number + 1), next, &untilNeeded))
                    break;
                ahead.append(next);
            }
            return true;
        });
    EndUnusedViewer(viewer);
    for (StartedViewer& unused : ahead)
        EndUnusedViewer(unused);
}

void FetchMessages(posend&) { FetchToJournal(); }

void GetMessagesNow(posend& w)
{
    FetchMessages(w);
    MinutesSincePoll = 0;
}

void CountPollMinute(const std::function<void()>& fetch)
{
    MinutesSincePoll = int16_t(MinutesSincePoll + 1);
    if (MinutesSincePoll >= CheckInterval) {
        fetch();
        MinutesSincePoll = 0;
    }
}

void MessTimerTick(posend& w)
{
    w.form()->clockpanel->setCaption(FormatTime(Now().time()));
    CountPollMinute([&w] { FetchMessages(w); });
}

void PollNewUsersWith(const std::function<void(const QString& line)>& addLine)
{
    const ListedUsers shared;   // one reading of VMShare.ini for the whole poll
    const int listed = shared.count();
    for (int k = ListedUserKeys + 1; k <= listed; ++k) {
        QString name;
        int16_t number = 0;
        // A key without a record (missing, empty or without a number) is passed over. It is
        // counted once a later key is taken: the last key may still be on its way, since the
        // writer raises "NoUsers" before it writes the key.
        if (shared.read(int16_t(k), name, number) <= 0 || number < 1)
            continue;

        QByteArray bytes;
        bool inFile = false;
        int error = 0;
        if (!RetryStep([&] { inFile = UserListFile.Get(number, bytes); }, MaxRetries, true, error)) {
            if (error == RunErr::PermissionDenied)
                MsgBox(QStringLiteral("Error encountered while polling new users - ") + Error(error)
                           + QStringLiteral("\rPlease try again later."),
                       MB::OK | MB::IconExclamation, MessageErrorTitle);
            return;
        }
        if (!inFile)
            return;

        ListedUserKeys = int16_t(k);
        KnownUserCount = int16_t(KnownUserCount + 1);
        if (KnownUsers.size() <= KnownUserCount)
            KnownUsers.resize(KnownUserCount + 1);
        KnownUsers[KnownUserCount] = UserRecord::fromBytes(bytes);
        KnownUsers[KnownUserCount].position = number;   // a send checks the number against it
        addLine(KnownUsers[KnownUserCount].name);
    }
}

void PollNewUsers(posend& w)
{
    QListWidget* list = w.form()->userlist;
    PollNewUsersWith([list](const QString& line) { list->addItem(line); });
}
