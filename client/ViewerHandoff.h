#pragma once
// Hand-off of one message record to a newly started note viewer.
#include <QString>
#include <cstdint>
#include <functional>

class posend;

extern int16_t ViewerCounter;

// Starts the viewer and pokes the record to it; false (after its message) when that failed.
bool ShowMessageInViewer(posend& w, const QString& record);
bool PokeRecord(posend& w, const QString& record);

// Tests and load drivers replace the hand-off (the record is then not shown in a viewer);
// an empty function restores the real one.
void SetViewerHandoffForTests(std::function<bool(const QString& record)> handoff);
