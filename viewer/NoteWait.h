#pragma once
// A note started ahead of its record (the client starts its viewers before it takes the
// messages out) ends by itself when no record comes: when the program that started it ends (a
// client killed half-way through a fetch), or after its wait. No empty window stays behind.
#include <functional>

class QObject;

// At least this long a note waits for its record (more when the links are given more time).
constexpr int NoteWaitMs = 30000;
int RecordWaitMs();

// Starts the wait of the note `note`; it ends the program unless `recordShown` says by then
// that a record came.
void AwaitRecord(QObject* note, std::function<bool()> recordShown);
