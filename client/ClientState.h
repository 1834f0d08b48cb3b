#pragma once
// The client's state for one run: its settings, its known users with the open user list file,
// and what the polling, fetching and hand-off routines keep from one call to the next. Made by
// main (or by a command-line action) and handed to the window and the routines.
#include "common/Config.h"
#include "common/MessageStore.h"
#include "common/NoteJournal.h"
#include "common/UserLiveness.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// A slot of the own message file that could not be read for damage, reported at a fetch.
struct DamagedSlot {
    int record = 0;
    int slot = 0;
    bool operator==(const DamagedSlot&) const = default;
};

// The journal's entries that this run still has to finish with.
struct NotesInHand {
    // Entries whose read count may not have been written back yet: only a fetch cut short
    // leaves them, so they are few.
    QList<NoteEntry> Pending;
    QString JustJournalled;  // the entry of the message of the running pass
};

struct ClientState {
    ClientSettings Settings;
    KnownUserList Users;
    FarByteLock OwnLiveness;  // held while the own status is 4

    int16_t MinutesSincePoll = 0;
    int16_t ListedUserKeys = 0;  // the "VMShare.ini" keys taken in so far
    // "VMShare.ini" was too large to read at the start: the first poll that reads it counts
    // its keys and takes in none (the user list read at the start holds their users).
    bool ListedUserKeysUncounted = false;
    int16_t ViewerCounter = 0;  // the number of the last note handed to a viewer
    bool FetchRunning = false;
    DamagedSlot ReportedSlot;
    NotesInHand Notes;
};
