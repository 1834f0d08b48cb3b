#include "client/HistoryFollow.h"

#include "client/ClientState.h"
#include "common/NoteJournal.h"
#include "history/ClientHistory.h"
#include "platform/drives/DosPath.h"
#include "platform/files/FolderWatch.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"

using namespace platform;

namespace {
// Long enough to take a viewer's close or a fetch's entries in one follow, short enough that
// a closing time is the close's own second.
constexpr int FollowDelayMs = 100;
}  // namespace

HistoryFollow::HistoryFollow(ClientState& state, QObject* parent) : QObject(parent), state_(state)
{
    soon_.setSingleShot(true);
    soon_.setInterval(FollowDelayMs);
    connect(&soon_, &QTimer::timeout, this, &HistoryFollow::Follow);
    try {
        MkDirs(Journal::Dir());
        auto* watch = new FolderWatch(Journal::Dir(), this);
        // The first change starts the wait; those after it go into the same follow.
        connect(watch, &FolderWatch::Changed, this, [this] {
            if (!soon_.isActive())
                soon_.start();
        });
    } catch (const RunError& e) {
        qCWarning(LogReceive).noquote() << "the journal of open notes is not watched (" + e.text()
                                               + "); the history follows it at the fetches";
    }
}

void HistoryFollow::Follow()
{
    if (state_.FetchRunning)
        return;  // the fetch follows the journal when it is done
    History::FollowJournal(state_.Settings);
}
