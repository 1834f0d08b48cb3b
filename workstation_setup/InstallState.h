#pragma once
// The workstation installation's program-wide values, shared by its windows and routines.
#include <QString>
#include <cstdint>

extern QString SourcePath;        // accepted installation source, trailing "\"
extern QString InstallPath;       // accepted local program directory, trailing "\"
extern QString SelectedDrive;     // ServDirForm's drive list value last accepted
extern QString DriveLetter;       // first two characters of SelectedDrive
extern QString ServerPath;        // server directory, normalised, trailing "\"
extern bool ServerAccepted;       // the server directory was accepted and its user list read

extern bool UserChosen;
extern QString ChosenUserName;    // the list entry as stored: blank-padded to 25 characters
extern int16_t ChosenUserNumber;  // the chosen user's record number

// Set by a routine that has ended the installation after its own message (the old program
// stopped on the spot); windows close and the program ends with a failure status.
extern bool SetupEnded;

// The program's title, used by the message boxes that carry it.
extern const char* const ProgramTitle;   // "Peluda"

// Back to the values at program start (tests run several installations in one process).
void ResetInstallState();
