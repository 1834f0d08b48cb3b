#pragma once
// The client's side of the history: the workstation's one database, written beside the
// journal of open notes. None of these routines throws or stops its caller: a history that
// cannot be written is logged once per run, and what the journal still holds is entered when
// it works again.
#include "common/Config.h"
#include "common/Result.h"
#include "history/HistoryStore.h"
#include "platform/files/Files.h"

#include <QList>
#include <QString>

#include <utility>

namespace History {

QString DatabaseDosPath();  // "C:\VANTAMSG\HISTORY\history.db"

// [History] of VantaMsg.ini: Enabled=0 turns the history off, KeepDays=N keeps N days
// (default 365, 0 keeps everything).
struct HistorySettings {
    bool enabled = true;
    int keepDays = 365;
};
HistorySettings ReadHistorySettings(const ClientSettings& settings);

// Brings the history up to the journal: an entry for each journal entry it lacks, the alarm
// of each open note, the closing time of each note whose journal entry is gone (with the
// alarm its closed entry still tells), the closed entries taken in removed. At the start,
// after every fetch and whenever the journal changed between fetches.
void FollowJournal(const ClientSettings& settings);
// After a fetch, with every record free: FollowJournal, then the sent messages still waiting
// judged by their receivers' records (one read of each in `userList`).
void AfterFetch(const ClientSettings& settings, platform::RandomFile& userList);
// After "Message Sent": one entry for each receiver (the record sent and where it went), all
// in one transaction synced at its commit. Kept for the next call while the history cannot be
// written.
void RecordSent(const ClientSettings& settings, const QString& record, const DeliveredTo& to);
void RecordSent(const ClientSettings& settings,
                const QList<std::pair<QString, DeliveredTo>>& sends);
// Every entry but those of notes still open. Fails with the reason.
Result<void> ClearHistory(const ClientSettings& settings);

// The database for reading, as the command line lists it beside a running client.
Result<void, HistoryFailure> OpenForReading(HistoryStore& store);

// The last damaged database moved aside, with its path, once; "" otherwise.
QString TakeDamageNotice();

// The process's own database, open for writing; nullptr (not a failure) while the history is
// turned off. Fails with what failed when it cannot be opened.
Result<HistoryStore*> LocalStore(const ClientSettings& settings);
// A failure of a call on LocalStore's database made elsewhere (the History window): a damaged
// file is moved aside and a new one started (TakeDamageNotice then says so), any other failure
// logged once.
void TakeFailure(const HistoryFailure& why);
// A result of such a call: true when it succeeded, else its failure taken as TakeFailure does.
template <class T> bool Checked(const Result<T, HistoryFailure>& r)
{
    if (r.ok())
        return true;
    TakeFailure(r.error());
    return false;
}
// Closes the process's database and forgets the settings read, what was logged and the entries
// kept for the next call, as a client's end does: the next call starts as a new client would.
void Close();

}  // namespace History
