#include "history/TakenState.h"

#include "common/Constants.h"
#include "common/MessageStore.h"

namespace History {

TakenWatch WatchAfterSend(int16_t writeCount, int16_t readBefore)
{
    TakenWatch w;
    w.slot = int16_t(writeCount % WrapFlag);
    // Without the wrap flag the reader is in the writer's round, before the slot; with it the
    // reader finishes its round first.
    w.readsLeft =
        int16_t(writeCount < WrapFlag ? w.slot - readBefore : MaxMessages - readBefore + w.slot);
    w.lastRead = readBefore;
    return w;
}

SentState CheckTaken(TakenWatch& watch, const DeliveredTo& sentTo, const UserRecord& now)
{
    // Another user in its place, or the same made again: its counters say nothing of ours.
    if (now.status < UserAssigned || now.recordNumber != sentTo.record
        || now.trimmedName().compare(sentTo.name, Qt::CaseInsensitive) != 0
        || now.trimmedMessageFile().compare(sentTo.messageFile, Qt::CaseInsensitive) != 0
        || (now.writeCount == 0 && now.readCount == 0))
        return SentState::Unknown;
    if (!CountsAreSound(now.writeCount, now.readCount))
        return SentState::Waiting;  // a record in the middle of a repair: asked again later
    // Reads since the last look, within one round (read counts run 1..50, 0 stands for 50).
    const int reads = ((now.readCount - watch.lastRead) % MaxMessages + MaxMessages) % MaxMessages;
    if (reads >= watch.readsLeft
        || !UnreadSlots({now.writeCount, now.readCount}).contains(watch.slot))
        return SentState::Taken;
    watch.readsLeft = int16_t(watch.readsLeft - reads);
    watch.lastRead = now.readCount;
    return SentState::Waiting;
}

}  // namespace History
