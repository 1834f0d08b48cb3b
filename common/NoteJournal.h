#pragma once
// The journal of open notes on this workstation: one small file per note under
// C:\VANTAMSG\NOTES, written in one step and synced before the store lets the message go, and
// taken out only when the person closes the note. A note whose entry is still there when the
// client starts (after a logout, a kill, a power cut, a failed hand-off) is shown again.
//
// An entry "NNNNNNNN.NOT" has a partner "NNNNNNNN.LCK" that the viewer showing the note keeps
// locked: an entry whose partner nobody holds has no viewer and is offered again. Only the holder
// closes an entry or removes its partner (the person closed the note), the entry first; so whoever
// locks the partner and then finds the entry there shows a note nobody has closed.
//
// A closed note's entry becomes "NNNNNNNN.END" in one rename, its last state (the alarm) kept
// until the client's history has taken it in and removes it: a note closed right after its
// alarm was set still tells so.
#include "platform/files/Files.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

// Where in the store a message came from: the own record, its message file, the slot read and
// the read count the record held when it was read. `pending` while the read count may not
// have been written back yet; a journalled message found there again is only moved on.
struct NoteSource {
    int record = 0;  // 0: not from the store (a message sent to oneself)
    QString messageFile;
    int16_t slot = 0;
    int16_t readBefore = 0;
    bool pending = false;
    bool operator==(const NoteSource&) const = default;
};

// The note's alarm as the viewer keeps it: the seven settings, then the ring state
// (first ring done, minutes since a ring, repeats done).
using NoteAlarmState = std::array<int16_t, 10>;

struct NoteEntry {
    QString name;  // the entry's file name without extension, "00000012"
    int16_t noteNumber = 0;
    QString record;
    NoteSource source;
    bool notify = true;  // the viewer announces the note on the desktop
    long viewer = 0;     // process id of the viewer it was handed to last
    NoteAlarmState alarm{0, 0, 0, 0, 0, 15, 1, 0, 0, 0};
};

// Outcome of reading the journal: the sound entries, and the damaged files moved aside (each
// reported once: once aside it is not read again).
struct JournalScan {
    QList<NoteEntry> entries;  // in the order of their names (oldest first)
    QStringList keptAside;     // DOS paths of damaged files, now under NOTES\DAMAGED
};

namespace Journal {
// An entry's name: eight digits 0-9, nothing else, so that its files are in Dir() and nowhere
// else. A name from outside (the hand-off) is taken only when it is one.
bool IsEntryName(const QString& name);
QString Dir();                           // "C:\VANTAMSG\NOTES"
QString EntryPath(const QString& name);  // ...\NNNNNNNN.NOT
QString LockPath(const QString& name);   // ...\NNNNNNNN.LCK

// A new entry: a name no entry has, the file written in one step and synced. Throws RunError
// (61 disk full, 75/76 an unwritable or missing folder); nothing is left behind then.
void Add(NoteEntry& entry);
// Rewrites an existing entry in one step; an entry removed meanwhile stays removed (RunError 53).
// Throws RunError.
void Update(const NoteEntry& entry);
// Removes the entry and its partner; a missing entry is no error. Throws RunError otherwise.
void Remove(const QString& name);
// The person closed the note: the entry becomes its closed entry, then the partner is removed.
// A missing entry is no error. Throws RunError otherwise.
void Close(const QString& name);
QString ClosedPath(const QString& name);  // ...\NNNNNNNN.END
// The names of the closed entries; none when the folder cannot be read.
QStringList ClosedNames();
// The closed entry of that name, or nothing when it is missing or damaged.
std::optional<NoteEntry> ReadClosed(const QString& name);
// The history has it (or needs none): a missing one is no error. Never throws.
void RemoveClosed(const QString& name);

// Every entry, damaged files (links too) moved aside, and the partners that no entry and no
// viewer has any more removed. Never throws; a folder that cannot be read gives nothing.
JournalScan Scan();
// The number of entries (damaged ones included until a scan puts them aside).
int Count();
// The entry of that name, or nothing when it is missing or damaged.
std::optional<NoteEntry> Read(const QString& name);
// True while a viewer holds the entry's partner.
bool IsShown(const QString& name);
// True while the entry's file is there (sound or damaged).
bool Exists(const QString& name);

// The entry as stored, and back. Parse gives nothing for a cut, binary or unknown version.
QByteArray Format(const NoteEntry& entry);
std::optional<NoteEntry> Parse(const QByteArray& bytes);
}

// What a viewer's take of its entry found.
enum class NoteTake {
    Held,            // locked and read: the note is shown
    Closed,          // the entry is gone: the person closed the note before this take
    ShownElsewhere,  // another viewer holds it
    Unreadable,      // the entry is damaged (the next scan puts it aside)
    Unheld,          // its partner could not be locked (`error` says why); the entry was read
};
struct TakenEntry {
    NoteTake outcome = NoteTake::Closed;
    std::optional<NoteEntry> entry;  // Held and Unheld
    QString error;
};

// The viewer's hold on its entry: its partner locked while the note is open.
class NoteHold {
public:
    ~NoteHold() { Release(); }
    // Throws RunError (70 when another viewer holds it, 64 for a name not an entry's). The
    // partner is made when missing; a partner removed while this take waited for it is taken
    // again at its new place.
    void Take(const QString& name);
    // The viewer's take: the partner locked, then, under that hold, the entry checked and read,
    // and `viewer` (its process id) written into it. A partner the take made for an entry that
    // is gone is removed again. Held is the only outcome that keeps the hold.
    TakenEntry TakeEntry(const QString& name, long viewer);
    void Release() noexcept;
    bool Held() const { return file_.IsOpen(); }
    const QString& Name() const { return name_; }

private:
    platform::BinaryFile file_;
    QString name_;
};
