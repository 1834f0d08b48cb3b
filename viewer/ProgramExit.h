#pragma once
// The end of the note program.
#include <functional>

// Ends the program at once; an alarm that is set is dropped.
void ExitProgram();
// Tests replace the ending; an empty function restores it.
void SetExitProgramForTests(std::function<void()> exit);
