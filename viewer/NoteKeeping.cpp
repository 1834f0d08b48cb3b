/*
 * Ties a note's window to its journal entry, from the client's first poke until the window closes.
 * The client names the entry over the note's own topic, and a refusal there also blocks the record
 * that follows. Once the entry is held, its alarm runs on from the saved state and is written back
 * when it changes, and the entry is removed when a person closes the note. JournalName links these
 * steps: it is set only for a held entry, and while it is empty both saving and removal are
 * skipped.
 */
#include "viewer/NoteKeeping.h"

#include "viewer/NoteStart.h"
#include "viewer/ShowRecord.h"
#include "viewer/ViewerMessages.h"
#include "viewer/vesk.h"

#include "common/Constants.h"
#include "common/MessageRecord.h"
#include "common/MessageTypes.h"
#include "common/NoteJournal.h"
#include "common/ViewerContract.h"
#include "platform/Dde.h"
#include "platform/DesktopNotifications.h"
#include "platform/Log.h"
#include "platform/RunError.h"
#include "platform/gui/FormItems.h"
#include "platform/gui/SessionEnd.h"
#include "ui_vesk.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

using namespace platform;

namespace {

const QString ProgramIconName = QStringLiteral("vantamsg");

platform::DesktopNotifications& Notifications()
{
    // Made at first use, because the application object it is given must exist by then.
    static auto* notifications = new platform::DesktopNotifications(QCoreApplication::instance());
    return *notifications;
}

// The order is a contract: RestoreAlarm reads these ten values back by position, the settings in 0
// to 6 and the ring state in 7 to 9.
NoteAlarmState AlarmState(const vesk& note)
{
    const AlarmInfo& a = note.NoteAlarm;
    return {a.AlarmOn,       a.FirstRingOn,      a.FirstHour,
            a.FirstMinute,   a.RepeatOn,         a.RepeatMinutes,
            a.RepeatTimes,   note.FirstRingDone, note.MinutesSinceRing,
            note.RepeatsDone};
}

// The alarm as it stood when the entry was last written, running on where it stopped.
void RestoreAlarm(vesk& note, const NoteAlarmState& s)
{
    note.NoteAlarm = {s[0], s[1], s[2], s[3], s[4], s[5], s[6]};
    note.FirstRingDone = s[7];
    note.MinutesSinceRing = s[8];
    note.RepeatsDone = s[9];
    const AlarmInfo& a = note.NoteAlarm;
    // ArmAlarm is not used here since it would set the counts back to 0. With the first ring done
    // and 1 of 3 repeats used the timer runs; with 3 of 3 it stays off.
    const bool ringsLeft =
        a.AlarmOn && (!note.FirstRingDone || (a.RepeatOn && note.RepeatsDone < a.RepeatTimes));
    if (ringsLeft)
        note.PostTimer->start();
    else
        note.PostTimer->stop();
}

// The own topic's items: the journal entry is taken before its poke is answered, so that the
// client learns of a refusal and pokes no record; a note that refused its entry refuses any
// record too.
class OwnTopicItems : public DdeFormItems {
public:
    explicit OwnTopicItems(vesk& note) : note_(note), form_(FormItems(&note)) {}
    bool Text(const QString& item, QString& text) const override { return form_->Text(item, text); }
    PokeResult Poke(const QString& item, const QString& text, QString& refusal) override
    {
        if (item == QLatin1String(ViewerContract::JournalItem)) {
            if (TakeJournalEntry(note_, text))
                return PokeResult::Set;
        } else if (!note_.NotTaken) {
            return form_->Poke(item, text, refusal);
        }
        refusal = QLatin1String(ViewerContract::NotTakenRefusal);
        return PokeResult::Refused;
    }

private:
    vesk& note_;
    std::unique_ptr<DdeFormItems> form_;
};

}  // namespace

void StartOwnTopic(vesk& note)
{
    // The process id in the topic name gives each running viewer a topic of its own.
    note.OwnDde = new DdeServer(QLatin1String(ViewerContract::Application),
                                ViewerContract::OwnTopic(QCoreApplication::applicationPid()),
                                std::make_unique<OwnTopicItems>(note), &note);
    QObject::connect(note.OwnDde, &DdeServer::Poked, &note, [&note](const QString& item) {
        if (item == QLatin1String(ViewerContract::RaiseItem))
            RaiseNote(note);
    });
    // Without a bus no client reaches the note at all; the "vesk" topic says so already.
    note.OwnDde->Start();
}

bool TakeJournalEntry(vesk& note, const QString& name)
{
    // The name comes over the bus: only an entry's own name, never a path out of the journal.
    if (!Journal::IsEntryName(name)) {
        qCWarning(LogHandoff) << "journal entry name refused:" << name;
        ReportAfterPoke(note, QStringLiteral("The client named no journal entry of this "
                                             "workstation; the note will not be shown again."));
        // True although nothing was taken: the poke is accepted, and the empty JournalName keeps
        // this note out of later saves and removal.
        return true;
    }
    const TakenEntry taken = note.Hold.TakeEntry(name, QCoreApplication::applicationPid());
    switch (taken.outcome) {
    case NoteTake::Closed:
    case NoteTake::ShownElsewhere:
        qCInfo(LogHandoff).noquote() << "note" << name << "not taken:" << ViewerContract::NotTakenRefusal;
        note.NotTaken = true;
        return false;
    case NoteTake::Unreadable:
        ReportAfterPoke(note, QStringLiteral("The note's entry in ") + Journal::EntryPath(name)
                                  + QStringLiteral(" could not be read; the note will not be "
                                                   "shown again."));
        return true;
    case NoteTake::Unheld:
        ReportAfterPoke(note, QStringLiteral("The note's entry in ") + Journal::LockPath(name)
                                  + QStringLiteral(" could not be held; the note may be shown "
                                                   "again.")
                                  + CR + taken.error);
        return true;
    case NoteTake::Held: break;
    }
    // An error beside Held is only logged: the entry is held and the note goes on as usual.
    if (!taken.error.isEmpty())
        qCWarning(LogHandoff).noquote()
            << "note" << name << "keeps its old viewer id:" << taken.error;
    note.JournalName = name;
    note.Notify = taken.entry->notify;
    // Notify stays set for later alarms, while AnnounceOnShow is used up by the first NoteShown.
    note.AnnounceOnShow = taken.entry->notify;
    RestoreAlarm(note, taken.entry->alarm);
    return true;
}

void NoteShown(vesk& note)
{
    note.RecordShown = true;
    if (!note.AnnounceOnShow)
        return;
    note.AnnounceOnShow = false;
    AnnounceNote(note, false);
}

void RaiseNote(vesk& note)
{
    // show() alone would leave a minimised window minimised.
    if (note.isMinimized())
        note.showNormal();
    note.show();
    note.raise();
    note.activateWindow();
}

void AnnounceNote(vesk& note, bool alarm)
{
    if (!note.Notify)
        return;
    const QString heading = note.form()->HeaderLabel->text();
    platform::DesktopNotice notice;
    notice.summary = (alarm ? QStringLiteral("Alarm: ") : QString()) + heading
                     + QStringLiteral(" from ") + note.form()->FromField->text().trimmed();
    notice.body = note.form()->messbox->toPlainText().section(QLatin1Char('\n'), 0, 0);
    notice.icon = ProgramIconName;
    const MessageType* urgent = MessageTypeByCode(QStringLiteral("urge"));
    // The pointer is tested first, so an unknown type code just leaves the notice uncritical.
    notice.critical = urgent && heading == QLatin1String(urgent->heading);
    // The callback may come after the note is gone; the QPointer is then null and nothing is
    // raised.
    QPointer<vesk> shown(&note);
    Notifications().Notify(notice, [shown] {
        if (shown)
            RaiseNote(*shown);
    });
}

void SaveAlarmState(vesk& note)
{
    if (note.JournalName.isEmpty())
        return;
    std::optional<NoteEntry> entry = Journal::Read(note.JournalName);
    // While the first ring is awaited a tick changes nothing, so the journal is not rewritten each
    // minute; afterwards MinutesSinceRing moves and is saved.
    if (!entry || entry->alarm == AlarmState(note))
        return;
    // Only the alarm is replaced in the entry just read, so its other fields go back as they were.
    entry->alarm = AlarmState(note);
    try {
        Journal::Update(*entry);
    } catch (const RunError& e) {
        // The alarm rings on in this window; only a note shown again would lose it.
        qCWarning(LogHandoff) << "alarm of note" << note.JournalName << "not kept:" << e.text();
    }
}

void CloseNoteByPerson(vesk& note)
{
    // At the end of the session the entry stays in the journal, so the note is not lost by a
    // logout; closing it by hand removes it.
    if (!note.JournalName.isEmpty() && !platform::SessionEnd::Ending()) {
        try {
            Journal::Remove(note.JournalName);
        } catch (const RunError& e) {
            // A failed removal is reported, and the closing still goes on.
            ShowViewerMessage(QStringLiteral("The note could not be taken out of ")
                              + Journal::EntryPath(note.JournalName) + CR + e.text() + CR
                              + QStringLiteral("It will be shown again."));
        }
    }
    // The hold is given up only after the removal attempt, so that the entry stays claimed by this
    // viewer while it is being removed.
    note.Hold.Release();
    ExitProgram();
}
