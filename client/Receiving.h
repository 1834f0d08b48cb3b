#pragma once
// Polling and receiving: the timer tick, fetching the own user's messages, new users.
#include <cstdint>

class posend;

extern int16_t MinutesSincePoll;
extern int16_t ListedUserKeys;

void MessTimerTick(posend& w);       // messtimer's Timer event
void FetchMessages(posend& w);
void GetMessagesNow(posend& w);      // menu Get Messages: fetch, then MinutesSincePoll = 0
void PollNewUsers(posend& w);
