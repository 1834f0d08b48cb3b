#pragma once
// Start and end of the note program.
#include <QString>
#include <functional>

class vesk;

// The note's start-up from its command line: places the window by its note number, resets the
// alarm, beeps when asked, shows the window normal or minimised and starts answering the DDE
// topic "vesk". An empty command line: beep, "Cannot start message by itself", ExitProgram,
// false.
bool LoadNote(vesk& note, const QString& commandLine);

// Ends the program at once; an alarm that is set is dropped.
void ExitProgram();
// Tests replace the ending; an empty function restores it.
void SetExitProgramForTests(std::function<void()> exit);
