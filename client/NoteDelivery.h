#pragma once
// The client's side of the journal of open notes: a message goes into the journal before the
// store lets it go, to the viewer this client started, and comes back at the next start while
// no viewer holds it.
#include "client/ClientSettings.h"  // NotifyOnReceipt
#include "client/ViewerHandoff.h"
#include "common/NoteJournal.h"
#include "common/Result.h"

#include <QString>
#include <QVector>
#include <functional>

namespace platform {
class RunError;
}
struct ClientState;

NoteEntry NewNoteEntry(const ClientState& state, const StartedViewer& viewer, const QString& record,
                       const NoteSource& source);
// The box of a message that could not be journalled (and so stays in the store).
QString JournalRefusedText(const platform::RunError& e);

// Fails when `scan` kept damaged files aside: one message names them all.
Result<void> NothingKeptAside(const JournalScan& scan);
// At the client's start, with the journal as `scan` found it (its damaged files reported
// before): every entry no viewer holds is shown again under its own number (new notes then
// number on after the highest). The failures of the hand-offs go to `report`.
void ReopenJournalNotes(ClientState& state, const JournalScan& scan, const FailureReport& report);
// At each fetch: every entry no viewer holds (a delivery that failed, a viewer that died) is
// offered again. An entry the person closes meanwhile is never shown again. Damaged files
// kept aside (NothingKeptAside) and the failures of the hand-offs go to `report`.
void OfferUndeliveredNotes(ClientState& state, const FailureReport& report);

// Under the own record's lock, for the message `text` read from `source`: true when it may be
// taken out of the store: journalled already by a fetch cut short (only moved on), or
// journalled now and handed to `viewer` (which is used up; a failed hand-off leaves the entry
// to the next fetch). False when it could not be journalled. Its failures go to `later`, for
// the fetch to report once the record is free.
bool JournalAndDeliver(ClientState& state, const QString& text, const NoteSource& source,
                       StartedViewer& viewer, QVector<Failure>& later);
// A message that does not come from the store (sent to oneself): the next note number, a
// started viewer, a journal entry, the delivery. Fails when it could not be journalled or
// handed to its viewer (a journalled one is then offered again at the next fetch); once the
// session ends it is not shown, and nothing fails.
Result<void> ShowMessageInViewer(ClientState& state, const QString& record);
// A note of the history shown again (the History window): the next note number and a viewer of
// its own, with no journal entry, so that the history gets no second entry, closing the note
// takes nothing out and no start offers it again. Fails when it is not shown.
Result<void> ShowHistoryNote(ClientState& state, const QString& record);
// After the read count was written back: the entry of the last message is no longer pending.
void SettleJournalledMessage(ClientState& state);
// The own record's read count as last read: entries pending from before it are settled.
void SettleBefore(ClientState& state, const NoteSource& current);

// The open notes of this workstation (entries in the journal) and bringing them to the front.
int OpenNoteCount();
void RaiseAllNotes();
