#pragma once
// What a test reads from an office's files on its own, without the store's routines: how many
// messages a user's counters say are waiting, and the text a message file holds in a slot.
#include "common/Constants.h"
#include "common/UserRecord.h"

#include <QByteArray>

// Messages written and not yet taken out: the writer is that far ahead of the reader, a lap of
// MaxMessages further while its count carries the wrap flag.
inline int UnreadCount(const UserRecord& r)
{
    const int lap = r.writeCount >= WrapFlag ? MaxMessages : 0;
    return r.writeCount % WrapFlag + lap - r.readCount;
}

// The raw text of `slot` in the bytes of a message file, by its index entry (start, end).
inline QByteArray SlotText(const QByteArray& file, int slot)
{
    const QByteArray entry = file.mid((slot - 1) * IndexEntrySize, IndexEntrySize);
    const int start = entry.left(PositionDigits).toInt();
    const int end = entry.mid(PositionDigits).toInt();
    return start < 1 ? QByteArray() : file.mid(start - 1, end - start);
}
