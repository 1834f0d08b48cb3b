/*
 * Reads the own user's record at each timer tick and runs the fetch callback when the write count
 * differs from the last one seen and unread slots remain. The user list stays open between checks.
 * Check and FetchNow both go through Fetch, whose flag keeps one fetch from starting inside
 * another.
 */
#include "client/QuickCheck.h"

#include "client/ClientState.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"

#include <algorithm>

using namespace platform;

QuickCheck::QuickCheck(ClientState& state, std::function<void()> fetch, QObject* parent)
    : QObject(parent), state_(state), fetch_(std::move(fetch))
{
    connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
}

void QuickCheck::Start()
{
    const ClientSettings& settings = state_.Settings;
    if (!settings.QuickCheck) {
        qCDebug(LogReceive) << "quick check off: fetches at the timer's ticks only";
        return;
    }
    timer_.start(settings.QuickCheckSeconds * 1000);
}

void QuickCheck::Stop()
{
    timer_.stop();
    CloseList();
}

void QuickCheck::CloseList() noexcept
{
    readsOfOpen_ = 0;
    try {
        if (list_.IsOpen())
            list_.Close();
    } catch (const RunError&) {
    }
}

void QuickCheck::Report(const QString& problem)
{
    // An empty problem, passed after a good check, clears the memory, so the same fault is logged
    // again if it comes back.
    if (problem == reported_)
        return;
    reported_ = problem;
    if (!problem.isEmpty())
        qCWarning(LogReceive).noquote()
            << "quick check:" << problem << "- tried again at the next check";
}

// With an interval of 5 seconds the limit is 60 / 5 = 12, so the thirteenth call closes the list
// and reads through a new open. An interval above 60 gives 0, which opens the list anew for every
// read.
bool QuickCheck::ReadOwnRecord(int n, QByteArray& bytes)
{
    // Opened again about once a minute, so a user list that was replaced on the server is
    // followed within a tick's time.
    if (++readsOfOpen_ > 60 / std::max(1, state_.Settings.QuickCheckSeconds))
        CloseList();
    try {
        if (!list_.IsOpen())
            list_.Open(state_.Settings.ServerDir + QLatin1String(UserListFileName), UserRecordSize,
                       Access::Read, Share::Shared);
        list_.Lock(n);
        bool whole = false;
        try {
            whole = list_.Get(n, bytes);
        } catch (const RunError&) {
            // Frees the record before the outer handler runs: after PermissionDenied the list
            // stays open, and the lock would stay with it.
            list_.Unlock(n);
            throw;
        }
        list_.Unlock(n);
        if (!whole) {
            Report(QStringLiteral("the own record %1 lies beyond the end of the user list").arg(n));
            return false;
        }
        return true;
    } catch (const RunError& e) {
        // A record locked by a sender or a fetch elsewhere is read at the next check; after
        // any other failure the list is opened again then, as the share may be back.
        if (e.number() != RunErr::PermissionDenied)
            CloseList();
        Report(QStringLiteral("the own record %1 could not be read: ").arg(n) + e.text());
        return false;
    }
}

void QuickCheck::FetchNow()
{
    const int n = OwnRecordNumber();
    QByteArray bytes;
    // The count is noted before the fetch, so a message stored meanwhile moves it past seen_ and
    // the next check looks again. If the read fails, the fetch runs all the same.
    if (state_.Settings.QuickCheck && n > 0 && !state_.FetchRunning && ReadOwnRecord(n, bytes))
        seen_ = UserRecord::fromBytes(bytes).writeCount;
    Fetch();
}

void QuickCheck::Fetch()
{
    if (fetching_)
        return;
    fetching_ = true;
    // Clears the flag even when fetch_ throws; left set, it would block every later fetch.
    struct Done {
        bool& fetching;
        ~Done() { fetching = false; }
    } done{fetching_};
    fetch_();
}

void QuickCheck::Check()
{
    ++checks_;
    // A running fetch reads the record again before it ends, so it takes what came meanwhile.
    const int n = OwnRecordNumber();
    if (state_.FetchRunning || fetching_ || n < 1)
        return;
    QByteArray bytes;
    if (!ReadOwnRecord(n, bytes))
        return;
    const UserRecord r = UserRecord::fromBytes(bytes);
    const QString damage = RecordDamage(r, n);
    if (!damage.isEmpty()) {
        Report(damage);
        return;
    }
    Report(QString());
    if (seen_ == r.writeCount)
        return;
    // Noted before the unread test and the fetch: a message the fetch leaves in the store does not
    // make the next check fetch again until the count moves.
    seen_ = r.writeCount;
    if (UnreadSlots({r.writeCount, r.readCount}).isEmpty())
        return;
    qCDebug(LogReceive) << "quick check: write count" << r.writeCount << "read count" << r.readCount
                        << "- fetching";
    Fetch();
}

int QuickCheck::OwnRecordNumber() const
{
    // Entry 0 is the own user; -1 for an empty list fails the callers' test for a record number of
    // at least 1.
    return state_.Users.KnownUsers.isEmpty() ? -1 : state_.Users.KnownUsers[0].recordNumber;
}
