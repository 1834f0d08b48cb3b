#pragma once
// The client's low-level store operations: the user table, the own status, one message slot.
#include "common/UserRecord.h"
#include "platform/Files.h"
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

extern QVector<UserRecord> KnownUsers;   // entry 0 is the own user (record number -1 until found)
extern int16_t KnownUserCount;
extern RandomFile UserListFile;          // open from LoadKnownUsers until the client ends
extern UserRecord OwnUserTemplate;       // name field = UserName upper-cased, 25 characters

// Returns KnownUserCount. On failure shows the message and returns -1: the caller then closes
// all files and ends the client.
int16_t LoadKnownUsers();
void SetOwnStatus(int16_t status);

// A receiver's write and read count.
struct ReceiverCounts {
    int16_t writeCount = 0;
    int16_t readCount = 0;
};

// Stores the record as the message with write count `count`. When the record does not fit
// behind the previous message, it goes to slot 1 instead and `count` becomes 1001 (the caller
// stores that count). Reports and returns false on any error; nothing is then changed.
// A record longer than the whole data area (9598 bytes) is refused through the error path.
// `receiver`: the receiver's counters as read under the lock, before this write. The write is
// then refused when it would run into the text of a message still unread, or leave one as an
// empty slot; it replaces the unread message in its own slot only when fifty real messages
// wait (the overwrite rule). Without them nothing is kept.
bool WriteMessageSlot(int16_t& count, const QString& fileName, const QString& record,
                      std::optional<ReceiverCounts> receiver = std::nullopt);
// Reports and returns false on any error, also for an index entry that is not four digits or
// points outside the texts. An empty text is a slot passed over by an early wrap: the caller
// takes it out without showing anything.
bool ReadMessageSlot(int16_t slot, const QString& fileName, QString& record);

int16_t NextWriteCount(int16_t w);
// Returns the new read count; when the reader wraps, `w` loses its wrap flag.
int16_t NextReadCount(int16_t r, int16_t& w);
// The path of a user's message file: ServerDir + "Message\" + name.
QString MessageFilePath(const QString& fileName);
