#pragma once
// What keeps a note from being lost or missed: its entry in the workstation's journal (taken
// when the client names it, removed only when the person closes the note, its alarm kept in
// it), its own topic that the client reaches it by, the desktop notification and raising.
#include <QString>

class vesk;

// Starts answering the note's own topic (ViewerContract::OwnTopic) beside "vesk".
void StartOwnTopic(vesk& note);
// The client named the note's journal entry: the note holds it, takes its alarm and whether to
// announce itself. False when the note must not be shown: the entry is gone (the person closed
// it before this note held it) or another note holds it; the note then refuses its record. A
// name not an entry's, or an entry that cannot be held or read, is reported once; the note
// still shows.
bool TakeJournalEntry(vesk& note, const QString& name);
// After a record was shown: the first one is announced on the desktop when the entry says so.
void NoteShown(vesk& note);
// Restored if minimised, raised, given the focus.
void RaiseNote(vesk& note);
// A notification of the note (`alarm`: its alarm rang); its default action raises the note.
void AnnounceNote(vesk& note, bool alarm);
// The alarm's settings and ring state into the entry, so a note shown again keeps them.
void SaveAlarmState(vesk& note);
// The person closed the note: its entry leaves the journal. Not so when the session ends.
void CloseNoteByPerson(vesk& note);
