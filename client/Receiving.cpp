#include "client/Receiving.h"

#include "client/ViewerHandoff.h"
#include "client/posend.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/Utilities.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/RunError.h"
#include "platform/Text.h"
#include "platform/ThreeD.h"
#include "platform/Ui.h"

#include <QElapsedTimer>
#include <QListWidget>

int16_t MinutesSincePoll = 0;
int16_t ListedUserKeys = 0;

namespace {

const QString MessageErrorTitle = QStringLiteral("Message Error");
// About one ShortPause: the time a waiting sender lets pass between two tries.
constexpr qint64 LongPassMs = 20;

// One step on the own record, with the retries MaxRetries allows.
template <class Step>
bool WithRetries(Step step)
{
    int error = 0;
    return RetryStep(step, MaxRetries, false, error);
}

// Counts a writer of this suite can leave: a read count within the slots, a write count within
// the slots with or without the wrap flag. Others would send the reader round the file for ever.
bool CountsAreSound(const UserRecord& r)
{
    const int slot = r.writeCount % WrapFlag;
    return r.readCount >= 0 && r.readCount <= MaxMessages && r.writeCount >= 0
           && r.writeCount <= WrapFlag + MaxMessages && slot <= MaxMessages;
}

enum class PassResult { TookOne, NothingTaken, GaveUp };

// Takes out at most one message under the lock of the own record `n`; `r` ends holding the
// record as it was read (and, when a message was taken, as it was written back).
PassResult TakeOneMessage(int n, UserRecord& r, const std::function<bool(const QString&)>& show)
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
    if (r.writeCount > r.readCount && CountsAreSound(r)) {
        int16_t write = r.writeCount;
        const int16_t read = NextReadCount(r.readCount, write);
        QString text;
        // An empty slot is one the writer passed over when it started again at slot 1.
        if (ReadMessageSlot(read, r.trimmedMessageFile(), text) && (text.isEmpty() || show(text))) {
            r.readCount = read;
            r.writeCount = write;
            if (!WithRetries([&] { UserListFile.Put(n, r.toBytes()); }))
                return giveUp();
            taken = true;
            qCDebug(LogReceive) << "took message" << read << "of" << r.trimmedMessageFile();
        }
    }

    if (!WithRetries([&] { UserListFile.Unlock(n); }))
        return giveUp();
    return taken ? PassResult::TookOne : PassResult::NothingTaken;
}

} // namespace

void FetchMessagesWith(const std::function<bool(const QString& text)>& show)
{
    const int n = KnownUsers.isEmpty() ? -1 : KnownUsers[0].recordNumber;
    if (n < 1)
        return;
    // The record is read again for every message, so deliveries between two passes count.
    // A pass that takes nothing out ends the fetch, whatever the counts say.
    for (;;) {
        UserRecord r;
        QElapsedTimer held;
        held.start();
        if (TakeOneMessage(n, r, show) != PassResult::TookOne || r.readCount == r.writeCount)
            return;
        // A pass that started a viewer held the record for longer than a sender waits between
        // two tries, and the next pass would take it again at once: senders would see it
        // locked until their retries are used up. They get one pause with it free.
        if (held.elapsed() >= LongPassMs)
            ShortPause();
    }
}

void FetchMessages(posend& w)
{
    FetchMessagesWith([&w](const QString& text) { return ShowMessageInViewer(w, text); });
}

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
    if (auto* clock = w.findChild<SSPanel*>(QStringLiteral("clockpanel")))
        clock->setCaption(FormatTime(Now().time()));
    CountPollMinute([&w] { FetchMessages(w); });
}

void PollNewUsersWith(const std::function<void(const QString& line)>& addLine)
{
    const int listed = CountListedUsers();
    for (int k = ListedUserKeys + 1; k <= listed; ++k) {
        QString name;
        int16_t number = 0;
        // A key without a record (missing, empty or without a number) is passed over. It is
        // counted once a later key is taken: the last key may still be on its way, since the
        // writer raises "NoUsers" before it writes the key.
        if (ReadListedUser(int16_t(k), name, number) <= 0 || number < 1)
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
        addLine(KnownUsers[KnownUserCount].name);
    }
}

void PollNewUsers(posend& w)
{
    auto* list = w.findChild<QListWidget*>(QStringLiteral("userlist"));
    PollNewUsersWith([list](const QString& line) {
        if (list)
            list->addItem(line);
    });
}
