#include "client/ReplacedShare.h"

#include "client/ClientState.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserLiveness.h"

void FollowReplacedUserList(ClientState& state)
{
    if (state.FetchRunning || !ReopenReplacedUserList(state.Users, state.Settings.ServerDir)
        || !state.OwnLiveness.Held())
        return;
    // The share's other programs look for the byte and the status on the file now there.
    HoldUserLiveness(state.OwnLiveness, state.Settings.ServerDir,
                     state.Users.KnownUsers[0].recordNumber);
    SetOwnStatus(state.Users, state.Settings.MaxRetries, UserInUse);
}
