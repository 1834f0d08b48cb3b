#pragma once
// What the history keeps: entries of notes received and of messages sent, and the filter a
// listing or a search applies.
#include "common/MessageRecord.h"
#include "common/NoteJournal.h"

#include <QString>
#include <cstdint>

// A sent message's state as the receiver's record shows it.
enum class SentState : int {
    None = 0,     // a received note
    Waiting = 1,  // still in the receiver's message file
    Taken = 2,    // the receiver's workstation has taken it out
    Unknown = 3,  // the receiver was deleted or made again since
};
QString SentStateName(SentState state);  // "Waiting", "Taken", "Unknown"; "" for None

// Where a send went: the receiver's record, as it was written back after the send.
struct DeliveredTo {
    int16_t record = 0;
    QString name;         // the record's name field, trimmed
    QString messageFile;  // trimmed
    int16_t writeCount = 0;
    int16_t readBefore = 0;  // the read count the record held at the send
};

// A note as the journal took it out of the store.
struct ReceivedNote {
    QString journalName;
    NoteSource source;
    QString record;
    qint64 takenAt = 0;  // ms since the epoch
    bool alarmSet = false;
};

struct SentMessage {
    QString record;
    qint64 sentAt = 0;  // ms since the epoch
    DeliveredTo to;
};

struct HistoryEntry {
    qint64 id = 0;
    bool outgoing = false;
    qint64 at = 0;  // taken out (received) or sent, ms since the epoch
    MessageFields fields;
    // Received: 0 while the note is open.
    qint64 closedAt = 0;
    bool alarmSet = false;
    // Sent.
    SentState state = SentState::None;
    qint64 takenAt = 0;  // when this workstation first saw it taken; 0 unknown
    int16_t receiverRecord = 0;
    int16_t writeCount = 0;
};

struct HistoryFilter {
    enum class Direction { Both, In, Out };
    QString search;    // words, each matched as the start of a word, as plain text
    qint64 since = 0;  // only entries at or after, ms since the epoch; 0 all
    Direction direction = Direction::Both;
    QString typeCode;  // "" all types
    int limit = 0;     // 0 all
    int offset = 0;
    // Only entries written before this one (its id), 0 all: the next page of a list follows
    // its last entry, so entries written or removed meanwhile move no page.
    qint64 beforeId = 0;
};
