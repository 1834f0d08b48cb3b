#pragma once
// Hand-off of one message record to a newly started note viewer.
#include "client/ErrorBoxes.h"

#include <QString>
#include <cstdint>
#include <functional>

class posend;

extern int16_t ViewerCounter;

// Starts the viewer and pokes the record to it; false (after its message) when that failed.
bool ShowMessageInViewer(posend& w, const QString& record);
// The same, for a caller holding a record lock: the boxes go to `later`, for it to show once
// it has released the lock.
bool ShowMessageInViewer(posend& w, const QString& record, ErrorBoxes& later);
bool PokeRecord(posend& w, const QString& record);

// Tests and load drivers replace the hand-off (the record is then not shown in a viewer);
// an empty function restores the real one. ViewerCounter still counts each hand-off.
void SetViewerHandoffForTests(std::function<bool(const QString& record)> handoff);

// The viewer's command line for note `noteNumber`: program, picture directory, note number,
// beep flag, display flag.
QString ViewerCommandLine(int16_t noteNumber);

// The same hand-off without a window (the link of the hidden text box is kept here).
bool ShowRecordInViewer(const QString& record);
bool PokeRecordToViewer(const QString& record);

// How long the hand-off waits, running the window's events, for a new viewer to answer.
constexpr int ViewerAnswerWaitMs = 2000;
