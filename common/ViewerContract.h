#pragma once
// What the client and the note viewer agree on. The client starts the viewer program from its
// program directory with four tokens (picture directory, note number, beep flag, display flag),
// then pokes the message record to the note that answers the waiting topic; once the record is
// shown the note answers a topic of its own, so only a newly started one takes the next poke.
#include <QString>

namespace ViewerContract {
inline constexpr char ProgramFile[] = "lumeta.exe";
inline constexpr char Application[] = "Lumeta";
// The topic of a note waiting for its record; also the object name of its window.
inline constexpr char WaitingTopic[] = "vesk";
// The item takes the record; it is the object name of the note's hidden text box.
inline constexpr char RecordItem[] = "sendtext";
// The item that gives the shown text, with its line breaks as they arrived.
inline constexpr char TextItem[] = "messbox";
// The third token: beep on opening; any other value is silent.
inline constexpr char BeepToken[] = "1";
inline constexpr char SilentToken[] = "0";
// The fourth token: open normal; any other value opens minimised.
inline constexpr char NormalToken[] = "0";
inline constexpr char MinimisedToken[] = "1";

// Besides the waiting topic each viewer answers a topic of its own, "note" + its process id, for
// as long as it runs, so the client that started it reaches that viewer and no other. Its items:
// JournalItem takes the journal entry's name (before the record is poked to RecordItem),
// RaiseItem brings the note to the front.
inline QString OwnTopic(long pid) { return QStringLiteral("note") + QString::number(pid); }
inline constexpr char JournalItem[] = "journal";
inline constexpr char RaiseItem[] = "raise";
// How a viewer refuses the entry it is named when the note must not be shown: closed by the
// person before the viewer held it, or shown by another viewer. The record is then not poked.
inline constexpr char NotTakenRefusal[] = "the note is closed or shown in another window";

// The topic a note answers once it shows note `noteNumber`.
inline QString ShownTopic(const QString& noteNumber)
{
    return QStringLiteral("message") + noteNumber;
}
// DdeLink's topic form "application|topic".
inline QString LinkTopic(const QString& topic)
{
    return QLatin1String(Application) + QLatin1Char('|') + topic;
}
}
