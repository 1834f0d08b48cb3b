#pragma once
// The note without its window: the record it shows, its hold on its entry in the workstation's
// journal and its alarm clock. The note window shows what it holds; tests drive it without one.
#include "viewer/AlarmInfo.h"

#include "common/MessageRecord.h"
#include "common/NoteJournal.h"
#include "common/Result.h"

#include <QString>
#include <QTime>
#include <cstdint>

// The alarm's clock: the settings and the ring counters, ticked once a minute while it runs.
class AlarmClock {
public:
    void Reset();  // the settings' start values, ring state 0, stopped
    // Runs the settings from their start: the first ring to come, no repeat done. Stopped when
    // the alarm is off, or when it has neither ring.
    void Arm(const AlarmInfo& settings);
    // A minute passed, `now` by the platform's clock; true when the alarm rings now. Stops once
    // the rings are used.
    bool Tick(QTime now);
    // The alarm as it stood when its state was kept, running on where it stopped.
    void Restore(const NoteAlarmState& state);
    NoteAlarmState State() const;

    const AlarmInfo& Settings() const { return settings_; }
    bool Running() const { return running_; }
    int16_t FirstRingDone() const { return firstRingDone_; }
    int16_t MinutesSinceRing() const { return minutesSinceRing_; }
    int16_t RepeatsDone() const { return repeatsDone_; }

private:
    AlarmInfo settings_;
    int16_t firstRingDone_ = 0;
    int16_t minutesSinceRing_ = 0;
    int16_t repeatsDone_ = 0;
    bool running_ = false;
};

// A record as the note shows it: its fields, and the text for the message box (the record's
// text, or all of a record cut short, so that the person can still read it).
struct ShownRecord {
    MessageFields fields;
    QString text;
};
ShownRecord ReadRecord(const QString& record);

// What taking the journal entry came to.
enum class EntryTake {
    Held,     // the note holds the entry and runs its alarm on
    Refused,  // the note must not be shown (closed, or shown elsewhere)
};

class NoteModel {
public:
    // The client named the note's journal entry: the note holds it, takes its alarm and whether
    // to announce itself. Fails for a name not an entry's, or an entry that cannot be held or
    // read; the note still shows.
    Result<EntryTake> TakeEntry(const QString& name);
    // A record was shown; true when it is the first one and the entry asks to announce it.
    bool RecordArrived();
    // The alarm's settings and ring state into the entry, so a note shown again keeps them.
    void KeepAlarm();
    // The person closed the note: its entry leaves the journal (as its closed entry, for the
    // history), not so when the session ends. Fails when the entry could not be closed. The
    // hold stays until Release.
    Result<void> RemoveEntry(bool sessionEnding);
    void Release() { hold_.Release(); }

    AlarmClock& Alarm() { return alarm_; }
    const AlarmClock& Alarm() const { return alarm_; }
    // The note's entry; empty for a note no client named.
    const QString& JournalName() const { return journalName_; }
    bool NotTaken() const { return notTaken_; }  // refused its entry: it shows no record at all
    bool RecordShown() const { return recordShown_; }
    bool Notify() const { return notify_; }  // announce on the desktop (arrival and alarm)

private:
    AlarmClock alarm_;
    QString journalName_;
    NoteHold hold_;
    bool notTaken_ = false;
    bool recordShown_ = false;
    bool notify_ = false;
    bool announceOnShow_ = false;
};
