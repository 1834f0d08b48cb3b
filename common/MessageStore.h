#pragma once
// The client's low-level store operations: the user table, the own status, one message slot.
#include "common/Config.h"
#include "common/Result.h"
#include "common/UserRecord.h"
#include "platform/files/Files.h"
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <optional>

// The user list as the client holds it for its run.
struct KnownUserList {
    QVector<UserRecord> KnownUsers;  // entry 0 is the own user (record number -1 until found)
    int16_t KnownUserCount = 0;
    platform::RandomFile UserListFile;  // open from LoadKnownUsers until the client ends
    UserRecord OwnUserTemplate;         // name field = UserName upper-cased, 25 characters
};

// Reads the user list of the settings' ServerDir into `users`. Returns KnownUserCount, or the
// failure the client's start shows (after a beep, "Message Error"): the caller then closes all
// files and ends the client. An own record that cannot be trusted (RecordDamage) is such a
// failure. Each entry's `position` is where it was read. With `onlyNames` (ComparableNames) the table holds, beside
// the own user, only the users that HasComparableName finds among them, in the list's order.
Result<int16_t> LoadKnownUsers(KnownUserList& users, const ClientSettings& settings,
                               const std::optional<QStringList>& onlyNames = std::nullopt);
void SetOwnStatus(KnownUserList& users, int maxRetries, int16_t status);
// When the open user list is no longer the file at its path in serverDir (the share restored
// from a copy, failed over, or its drive mapped again elsewhere), opens the file now there in its
// place and returns true: counts read and written through the old one would reach no one. While
// the path names no file, the old one stays open and every store step refuses as before.
bool ReopenReplacedUserList(KnownUserList& users, const QString& serverDir);

// A receiver's write and read count.
struct ReceiverCounts {
    int16_t writeCount = 0;
    int16_t readCount = 0;
};

// The store shows nothing: a failed call carries the text of its message box (a heading, CR
// and the reason), which the caller shows once it holds no lock. A failed read says more.
struct SlotFailure {
    QString text;
    bool damaged = false;  // the file's content is at fault, not the access to it
    QByteArray raw;        // a damaged slot's index entry and the bytes it names
};

// Counts that a writer of this suite can leave: read count 0 to 50, write count 0 to 50 at or
// above the read count, or 1001 to 1050 (the wrap flag). Others would stall the reader or send
// it round the file for ever.
bool CountsAreSound(int16_t writeCount, int16_t readCount);
// Why a user's record, read from place `position` of the user list, cannot be trusted: a record
// number other than its place, or counts that are not sound. Empty when it can be.
QString RecordDamage(const UserRecord& r, int position);

// Stores the record as the message with write count `count`. When the record does not fit
// behind the previous message, it goes to slot 1 instead and `count` becomes 1001 (the caller
// stores that count). On any error nothing is changed. A record longer than the whole data area
// (9598 bytes), a missing message file and one shorter than its index are refused.
// `receiver`: the receiver's counters as read under the lock, before this write. The write is
// then refused when its slot holds a message still unread (in either round: the writer never
// passes the reader, so the 51st of 51 waiting is refused), when its text would run into the
// text of an unread message, or when it would leave an unread one as an empty slot. Without
// them nothing is kept (tools that write a prepared state).
Result<void> WriteMessageSlot(const QString& serverDir, int16_t& count, const QString& fileName,
                              const QString& record,
                              std::optional<ReceiverCounts> receiver = std::nullopt);
// The record in `slot`. Fails on any error, also for an index entry that is not four digits or
// points outside the texts (`damaged`, with the slot's raw bytes). An empty text is a slot
// passed over by an early wrap: the caller takes it out without showing anything.
Result<QString, SlotFailure> ReadMessageSlot(const QString& serverDir, int16_t slot,
                                             const QString& fileName);
// The slots of the unread messages by the counters, oldest first.
QVector<int> UnreadSlots(const ReceiverCounts& counts);

int16_t NextWriteCount(int16_t w);
// Returns the new read count; when the reader wraps, `w` loses its wrap flag.
int16_t NextReadCount(int16_t r, int16_t& w);
// The path of a user's message file: serverDir + "Message\" + name.
QString MessageFilePath(const QString& serverDir, const QString& fileName);
