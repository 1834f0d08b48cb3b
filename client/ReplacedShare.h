#pragma once
// A share replaced under a running client: restored from a copy, failed over to another server,
// or its drive mapped again to another directory.

struct ClientState;

// A user list that is no longer the file at its path is opened again there (see
// ReopenReplacedUserList); a client that vouches for its user (OwnLiveness) takes its liveness
// byte and status 4 on the new file too. Every fetch and send starts with it; during a fetch it
// does nothing, since the fetch may hold its record in the file it has.
void FollowReplacedUserList(ClientState& state);
