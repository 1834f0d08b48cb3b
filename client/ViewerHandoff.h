#pragma once
// Hand-off of one message record to a note viewer that this client started: the viewer is
// started first and waited for on its own topic ("note" + its process id), then it is named
// the note's journal entry and the record is poked to it. No other viewer ever gets it.
#include "client/ErrorBoxes.h"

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

// Starts the viewer of note `number` and waits, running the window's events, until it answers
// its own topic; false after its box (it could not start, or it ended or stayed silent, and is
// then ended). Boxes go to `later` when it is given.
bool StartViewer(const ClientSettings& settings, int16_t number, StartedViewer& viewer,
                 ErrorBoxes* later);
// The two halves: the start without waiting (so a viewer can come up while other work runs),
// and the wait for a started viewer. Once the session ends no viewer is started (false, no box).
bool LaunchViewer(const ClientSettings& settings, int16_t number, StartedViewer& viewer,
                  ErrorBoxes* later);
bool AwaitViewer(StartedViewer& viewer, ErrorBoxes* later);
enum class Delivery {
    Shown,
    NotTaken,  // the viewer refused the entry (closed meanwhile, or shown elsewhere): no record
    Failed,    // after its box
};
// Names the journal entry (none: empty) and pokes the record.
Delivery DeliverToViewer(const StartedViewer& viewer, const QString& entryName,
                         const QString& record, ErrorBoxes* later);
// Ends a started viewer that got no note, so no empty window stays behind.
void EndUnusedViewer(StartedViewer& viewer);

// The old conversation: a poke of the record to whichever viewer waits on "vesk".
bool PokeRecord(const QString& record);

// The viewer's command line for note `noteNumber`: program, picture directory, note number,
// beep flag, display flag.
QString ViewerCommandLine(const ClientSettings& settings, int16_t noteNumber);

// At least this long the hand-off waits for a new viewer to answer (more when the links are
// given more time).
constexpr int ViewerAnswerWaitMs = 2000;
int ViewerWaitMs();
