#pragma once
// The end of the note program.

// Ends the program at once; an alarm that is set is dropped. The seams' exitProgram ends it in
// its place where one is installed (platform/runtime/Seams.h).
void ExitProgram();
