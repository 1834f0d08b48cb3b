/*
 * Holds what a note knows apart from its window: the fields of its record, its hold on a journal
 * entry and its alarm clock. TakeEntry comes first: it fills in the entry's name, notify flag and
 * kept alarm, which RecordArrived, KeepAlarm and RemoveEntry then work from. AlarmClock is plain
 * counting driven by Tick, and its State and Restore carry it to and from the journal as ten
 * numbers.
 */
#include "viewer/NoteModel.h"

#include "common/Constants.h"
#include "common/ViewerContract.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"

#include <QCoreApplication>

using namespace platform;

void AlarmClock::Reset()
{
    settings_ = AlarmInfo{};
    firstRingDone_ = 0;
    minutesSinceRing_ = 0;
    repeatsDone_ = 0;
    running_ = false;
}

void AlarmClock::Arm(const AlarmInfo& settings)
{
    settings_ = settings;
    const AlarmInfo& a = settings_;
    if (!a.AlarmOn) {
        running_ = false;
        return;
    }
    running_ = true;
    // A repeat left over from an earlier alarm must not shorten or use up the new one, so both
    // counters start again.
    minutesSinceRing_ = 0;
    repeatsDone_ = 0;
    if (a.FirstRingOn) {
        firstRingDone_ = 0;
    } else {
        // -1 means the first ring is done or not wanted. Tick then goes straight to the repeats,
        // the first of which comes RepeatMinutes ticks after arming.
        firstRingDone_ = -1;
        if (a.RepeatOn == 0)
            running_ = false;
    }
}

bool AlarmClock::Tick(QTime now)
{
    const AlarmInfo& a = settings_;
    if (!firstRingDone_) {
        // Set for 14:30, it rings at 14:30 or, if that tick was missed, at 14:45, but not at
        // 15:00: once the hour is past it waits for the next day's 14:00 hour.
        if (now.hour() == a.FirstHour && now.minute() >= a.FirstMinute) {
            firstRingDone_ = -1;
            if (a.RepeatOn == 0)
                running_ = false;
            return true;
        }
        return false;
    }
    // Bounded: the count starts again at each ring, and the clock stops once the rings are used.
    if (minutesSinceRing_ < INT16_MAX)
        ++minutesSinceRing_;
    // With RepeatMinutes 5 and RepeatTimes 2 the 5th and 10th ticks ring; the 11th finds the rings
    // used and stops the clock.
    if (repeatsDone_ < a.RepeatTimes) {
        if (minutesSinceRing_ >= a.RepeatMinutes) {
            minutesSinceRing_ = 0;
            ++repeatsDone_;
            return true;
        }
    } else {
        running_ = false;
    }
    return false;
}

void AlarmClock::Restore(const NoteAlarmState& s)
{
    // The positions must match the order State writes them in, or a kept alarm comes back with its
    // values mixed up.
    settings_ = {s[0], s[1], s[2], s[3], s[4], s[5], s[6]};
    firstRingDone_ = s[7];
    minutesSinceRing_ = s[8];
    repeatsDone_ = s[9];
    const AlarmInfo& a = settings_;
    // Running is not kept but worked out: the alarm is on and its first ring is still due or
    // repeats remain. One of two repeats done runs on; two of two stays stopped.
    running_ = a.AlarmOn && (!firstRingDone_ || (a.RepeatOn && repeatsDone_ < a.RepeatTimes));
}

NoteAlarmState AlarmClock::State() const
{
    const AlarmInfo& a = settings_;
    return {a.AlarmOn,       a.FirstRingOn, a.FirstHour,    a.FirstMinute,     a.RepeatOn,
            a.RepeatMinutes, a.RepeatTimes, firstRingDone_, minutesSinceRing_, repeatsDone_};
}

namespace {

// Nine "@@" end a whole record; a shorter one would lose whatever its fields did not take.
bool IsWholeRecord(const QString& record)
{
    // Counted as the fields are split, from the left and without overlaps ("@@@@" is two).
    const QString separator = QStringLiteral("@@");
    int ends = 0;
    // Counting stops at MessageFieldCount, so further separators inside the text do not make a
    // record count as cut short.
    for (qsizetype at = record.indexOf(separator); at >= 0 && ends < MessageFieldCount;
         at = record.indexOf(separator, at + separator.size()))
        ++ends;
    return ends == MessageFieldCount;
}

}  // namespace

ShownRecord ReadRecord(const QString& record)
{
    ShownRecord shown{SplitMessageRecord(record), {}};
    // No client stores more than a message file's data area, so anything longer is shown cut.
    shown.text = shown.fields.text;
    // A record short of separators is shown raw instead of by its text field; one of exactly
    // LastPosition characters is not shortened.
    if (!IsWholeRecord(record))
        shown.text = record.size() > LastPosition
                         ? record.left(LastPosition) + QStringLiteral("...")
                         : record;
    return shown;
}

Result<EntryTake> NoteModel::TakeEntry(const QString& name)
{
    // The name comes over the bus: only an entry's own name, never a path out of the journal.
    if (!Journal::IsEntryName(name)) {
        qCWarning(LogHandoff) << "journal entry name refused:" << name;
        return Failure{QStringLiteral("The client named no journal entry of this "
                                      "workstation; the note will not be shown again.")};
    }
    const TakenEntry taken = hold_.TakeEntry(name, QCoreApplication::applicationPid());
    switch (taken.outcome) {
    case NoteTake::Closed:
    case NoteTake::ShownElsewhere:
        qCInfo(LogHandoff).noquote()
            << "note" << name << "not taken:" << ViewerContract::NotTakenRefusal;
        // journalName_ stays empty on this path, so KeepAlarm and RemoveEntry leave the other
        // holder's entry, or the closed one, alone.
        notTaken_ = true;
        return EntryTake::Refused;
    case NoteTake::Unreadable:
        return Failure{QStringLiteral("The note's entry in ") + Journal::EntryPath(name)
                       + QStringLiteral(" could not be read; the note will not be "
                                        "shown again.")};
    case NoteTake::Unheld:
        return Failure{QStringLiteral("The note's entry in ") + Journal::LockPath(name)
                       + QStringLiteral(" could not be held; the note may be shown again.") + CR
                       + taken.error};
    case NoteTake::Held: break;
    }
    // An error beside Held does not undo the hold, so it is only logged and the entry is used as
    // usual.
    if (!taken.error.isEmpty())
        qCWarning(LogHandoff).noquote()
            << "note" << name << "keeps its old viewer id:" << taken.error;
    // From here on KeepAlarm and RemoveEntry act on the entry; both do nothing while the name is
    // empty.
    journalName_ = name;
    notify_ = taken.entry->notify;
    // Two flags from one value: this one is spent by the first record, while notify_ stays for
    // later alarms.
    announceOnShow_ = taken.entry->notify;
    alarm_.Restore(taken.entry->alarm);
    return EntryTake::Held;
}

bool NoteModel::RecordArrived()
{
    recordShown_ = true;
    const bool announce = announceOnShow_;
    announceOnShow_ = false;
    return announce;
}

void NoteModel::KeepAlarm()
{
    if (journalName_.isEmpty())
        return;
    // Read afresh, so that only the alarm is replaced and the entry's other values are written
    // back as they now stand. An unchanged alarm costs no write.
    std::optional<NoteEntry> entry = Journal::Read(journalName_);
    if (!entry || entry->alarm == alarm_.State())
        return;
    entry->alarm = alarm_.State();
    try {
        Journal::Update(*entry);
    } catch (const RunError& e) {
        // The alarm rings on in this window; only a note shown again would lose it.
        qCWarning(LogHandoff) << "alarm of note" << journalName_ << "not kept:" << e.text();
    }
}

Result<void> NoteModel::RemoveEntry(bool sessionEnding)
{
    // Leaving the entry in place counts as success; at a session's end it must stay so that the
    // note can be shown again.
    if (journalName_.isEmpty() || sessionEnding)
        return {};
    try {
        Journal::Close(journalName_);
        return {};
    } catch (const RunError& e) {
        return Failure{QStringLiteral("The note could not be taken out of ")
                           + Journal::EntryPath(journalName_) + CR + e.text() + CR
                           + QStringLiteral("It will be shown again."),
                       e.number()};
    }
}
