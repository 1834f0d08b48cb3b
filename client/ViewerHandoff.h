#pragma once
// Hand-off of one message record to a note viewer that this client started: the viewer is
// started first and waited for on its own topic ("note" + its process id), then it is named
// the note's journal entry and the record is poked to it. No other viewer ever gets it.
// Its failures are "Message Error" boxes that nothing waits for: their fronts open them
// (OpenErrorBox), so that a note offered again during a fetch does not hold the fetches off.
#include "common/Result.h"

#include <QString>
#include <cstdint>

struct ClientSettings;

// A viewer started ahead of its note.
struct StartedViewer {
    long pid = 0;
    int16_t number = 0;
    bool answering = false;  // its own topic answers: it can be handed a note
    bool Started() const { return pid > 0; }
    bool Ready() const { return pid > 0 && answering; }
};

// Starts the viewer of note `number` into `viewer` and waits, running the window's events,
// until it answers its own topic. Fails when it could not start, or ended or stayed silent (it
// is then ended). Once the session ends no viewer is started: nothing fails, and `viewer` stays
// empty (not Started).
Result<void> StartViewer(const ClientSettings& settings, int16_t number, StartedViewer& viewer);
// The two halves: the start without waiting (so a viewer can come up while other work runs),
// and the wait for a started viewer.
Result<void> LaunchViewer(const ClientSettings& settings, int16_t number, StartedViewer& viewer);
Result<void> AwaitViewer(StartedViewer& viewer);
enum class Delivery {
    Shown,
    NotTaken,  // the viewer refused the entry (closed meanwhile, or shown elsewhere): no record
};
// Names the journal entry (none: empty) and pokes the record; fails when the conversation
// does.
Result<Delivery> DeliverToViewer(const StartedViewer& viewer, const QString& entryName,
                                 const QString& record);
// Ends a started viewer that got no note, so no empty window stays behind.
void EndUnusedViewer(StartedViewer& viewer);

// The old conversation: a poke of the record to whichever viewer waits on "vesk".
Result<void> PokeRecord(const QString& record);

// The viewer's command line for note `noteNumber`: program, picture directory, note number,
// beep flag, display flag.
QString ViewerCommandLine(const ClientSettings& settings, int16_t noteNumber);

// At least this long the hand-off waits for a new viewer to answer (more when the links are
// given more time).
constexpr int ViewerAnswerWaitMs = 2000;
int ViewerWaitMs();
