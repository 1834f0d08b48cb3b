#pragma once
// Whether a sent message has been taken out of the receiver's message file, from the
// receiver's record alone. The counters name slots, not messages, and go round every 50
// messages: a waiting message is followed by the number of reads still needed to reach it.
#include "common/UserRecord.h"
#include "history/HistoryTypes.h"

#include <cstdint>

struct TakenWatch {
    int16_t slot = 0;       // the message's slot, 1..50
    int16_t readsLeft = 0;  // reads of the receiver still needed to take it out
    int16_t lastRead = 0;   // the receiver's read count when readsLeft was counted
};

namespace History {
// The watch right after the send: the write count the send stored and the read count the
// record held then.
TakenWatch WatchAfterSend(int16_t writeCount, int16_t readBefore);
// The state the receiver's record `now` shows for the message sent to `sentTo`, and the watch
// moved on to `now` while it waits.
SentState CheckTaken(TakenWatch& watch, const DeliveredTo& sentTo, const UserRecord& now);
}
