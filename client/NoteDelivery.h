#pragma once
// The client's side of the journal of open notes: a message goes into the journal before the
// store lets it go, to the viewer this client started, and comes back at the next start while
// no viewer holds it.
#include "client/ClientSettings.h"  // NotifyOnReceipt
#include "client/ErrorBoxes.h"
#include "client/ViewerHandoff.h"
#include "common/NoteJournal.h"

#include <QString>
#include <functional>

namespace platform {
class RunError;
}
struct ClientState;

NoteEntry NewNoteEntry(const ClientState& state, const StartedViewer& viewer, const QString& record,
                       const NoteSource& source);
// The box of a message that could not be journalled (and so stays in the store).
QString JournalRefusedText(const platform::RunError& e);

// At the client's start: every entry no viewer holds is shown again under its own number (new
// notes then number on after the highest); damaged files are reported in one box, kept aside.
void ReopenJournalNotes(ClientState& state);
// At each fetch: every entry no viewer holds (a delivery that failed, a viewer that died) is
// offered again. An entry the person closes meanwhile is never shown again.
void OfferUndeliveredNotes(ClientState& state);

// Under the own record's lock, for the message `text` read from `source`: true when it may be
// taken out of the store: journalled already by a fetch cut short (only moved on), or
// journalled now and handed to `viewer` (which is used up). False (after its box, in `later`)
// when it could not be journalled.
bool JournalAndDeliver(ClientState& state, const QString& text, const NoteSource& source,
                       StartedViewer& viewer, ErrorBoxes& later);
// A message that does not come from the store (sent to oneself): the next note number, a
// started viewer, a journal entry, the delivery. False (after its box) when it is not shown.
bool ShowMessageInViewer(ClientState& state, const QString& record);
// A note of the history shown again (the History window): the next note number and a viewer of
// its own, with no journal entry, so that the history gets no second entry, closing the note
// takes nothing out and no start offers it again. False (after its box) when it is not shown.
bool ShowHistoryNote(ClientState& state, const QString& record);
// After the read count was written back: the entry of the last message is no longer pending.
void SettleJournalledMessage(ClientState& state);
// The own record's read count as last read: entries pending from before it are settled.
void SettleBefore(ClientState& state, const NoteSource& current);

// The open notes of this workstation (entries in the journal) and bringing them to the front.
int OpenNoteCount();
void RaiseAllNotes();

// Tests: called with the name of each step of a fetch's pass ("lock-before": its viewer is
// prepared, the record not yet locked; "journal-before", "journal-after", "deliver-after",
// "writeback-before", "writeback-after") and of a note shown
// again ("reoffer-before": its viewer answers, its entry is not named yet), so that a test can
// end the process, or close a note, at a chosen one.
void SetFetchStepHookForTests(std::function<void(const char* step)> hook);
void FetchStep(const char* step);
