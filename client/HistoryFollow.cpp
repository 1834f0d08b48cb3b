#include "client/HistoryFollow.h"

#include "client/ClientState.h"
#include "client/JournalWatch.h"
#include "history/ClientHistory.h"

namespace {
// Long enough to take a viewer's close or a fetch's entries in one follow, short enough that
// a closing time is the close's own second.
constexpr int FollowDelayMs = 100;
}  // namespace

HistoryFollow::HistoryFollow(ClientState& state, JournalWatch& journal, QObject* parent)
    : QObject(parent), state_(state)
{
    soon_.setSingleShot(true);
    soon_.setInterval(FollowDelayMs);
    connect(&soon_, &QTimer::timeout, this, &HistoryFollow::Follow);
    // The first change starts the wait; those after it go into the same follow.
    connect(&journal, &JournalWatch::Changed, this, [this] {
        if (!soon_.isActive())
            soon_.start();
    });
}

void HistoryFollow::Follow()
{
    if (state_.FetchRunning)
        return;  // the fetch follows the journal when it is done
    History::FollowJournal(state_.Settings);
}
