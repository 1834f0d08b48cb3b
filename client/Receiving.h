#pragma once
// Polling and receiving: fetching the own user's messages, the poll count, new users. The
// routines need no window.
#include "common/Result.h"

#include <cstdint>
#include <functional>

struct ClientState;
class QString;

// The client's fetch: each message goes into the journal of open notes before its read count
// is written back, then to a viewer started for it before the record was locked. A request
// while a fetch runs (FetchRunning) returns at once.
// A message the store cannot read is reported once; the next fetch takes it out without a
// viewer and keeps its bytes in a file under C:\DAMAGED, named in its box (or names where
// they could not be written). Its failures go to `report` as they come, each once no record
// lock is held; its front opens their boxes without waiting for them (OpenErrorBox), so the
// next fetches run while one is open.
void FetchToJournal(ClientState& state, const FailureReport& report);
// Menu Get Messages: fetch, then MinutesSincePoll = 0.
void GetMessagesNow(ClientState& state, const FailureReport& report);

// Counts one minute; runs `fetch` (and restarts the count) when CheckInterval minutes are due.
void CountPollMinute(ClientState& state, const std::function<void()>& fetch);
// At the start, beside the user list: the keys "VMShare.ini" lists now.
void CountListedUsersAtStart(ClientState& state);
// Poll New Users: `addLine` appends a receiver line (the name field, 25 characters) for each
// user taken in. Fails for a "VMShare.ini" too large to read (nothing changes) and for a user
// record this account may not read (the users before it are taken in).
Result<void> PollNewUsersWith(ClientState& state,
                              const std::function<void(const QString& line)>& addLine);
