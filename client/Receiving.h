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
void FetchMessagesWith(const std::function<bool(const QString& text)>& show);
// True while a fetch runs; a new request then returns at once.
bool FetchIsRunning();
// Counts one minute; runs `fetch` (and restarts the count) when CheckInterval minutes are due.
void CountPollMinute(const std::function<void()>& fetch);
// `addLine` appends a receiver line (the name field, 25 characters) for each user taken in.
void PollNewUsersWith(const std::function<void(const QString& line)>& addLine);
