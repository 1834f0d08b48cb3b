#pragma once
class vesk;

// Prints the note as text lines on the default printer (the printer object of the platform).
// A printing error is reported with the run time's text; the rest of the note is not printed.
void PrintNote(vesk& note);
