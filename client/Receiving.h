#pragma once
// Polling and receiving: the timer tick, fetching the own user's messages, new users.
#include <cstdint>
#include <functional>

class posend;
class QString;

extern int16_t MinutesSincePoll;
extern int16_t ListedUserKeys;

void MessTimerTick(posend& w);       // messtimer's Timer event
void FetchMessages(posend& w);
void GetMessagesNow(posend& w);      // menu Get Messages: fetch, then MinutesSincePoll = 0
void PollNewUsers(posend& w);

// The same work without a window, for tests and load drivers.
// `show` hands one message text on; false leaves the message unread and ends the fetch.
// A message the store cannot read is reported once; the next fetch takes it out without a
// viewer and keeps its bytes in a file under C:\DAMAGED, named in its box.
// `beforePass` runs with the record free before each pass that has a message to take, as the
// start of a viewer does.
void FetchMessagesWith(const std::function<bool(const QString& text)>& show,
                       const std::function<void()>& beforePass = {});
// The client's fetch without a window: each message goes into the journal of open notes before
// its read count is written back, then to a viewer started for it before the record was locked.
void FetchToJournal();
// True while a fetch runs; a new request then returns at once.
bool FetchIsRunning();
// Counts one minute; runs `fetch` (and restarts the count) when CheckInterval minutes are due.
void CountPollMinute(const std::function<void()>& fetch);
// `addLine` appends a receiver line (the name field, 25 characters) for each user taken in.
void PollNewUsersWith(const std::function<void(const QString& line)>& addLine);
