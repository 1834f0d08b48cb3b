#pragma once
// The workstation installation's state, shared by its windows and routines: one per run, made
// by main (or by the command line) and handed to whatever needs it.
#include "common/UserRecord.h"
#include "platform/files/Files.h"

#include <QString>
#include <QVector>
#include <cstdint>

struct InstallState {
    QString SourcePath;           // accepted installation source, trailing "\"
    QString InstallPath;          // accepted local program directory, trailing "\"
    QString SelectedDrive;        // ServDirForm's drive list value last accepted
    QString DriveLetter;          // first two characters of SelectedDrive
    QString ServerPath;           // server directory, normalised, trailing "\"
    bool ServerAccepted = false;  // the server directory was accepted and its user list read

    bool UserChosen = false;
    QString ChosenUserName;        // the list entry as stored: blank-padded to 25 characters
    int16_t ChosenUserNumber = 0;  // the chosen user's record number

    // Set by a routine whose failure ends the installation (the old program stopped on the
    // spot after its message); once the failure is shown, windows close and the program ends
    // with a failure status.
    bool SetupEnded = false;

    // The server's user list: "LUMETA.LMF" in ServerPath, open from ReadUserList until the
    // installation ends, and the users whose status is not 0, in record order, indexed from 1
    // (entry 0 unused).
    platform::RandomFile UserListFile;
    QVector<UserRecord> UserTable;
    int TableCapacity = 0;  // starts at 10, grows by 5
    int UserCount = 0;      // entries 1..UserCount are filled
    int NextRecordNo = 1;   // UserCount + 1
};

// The program's title, used by the message boxes that carry it.
inline constexpr const char* ProgramTitle = "Peluda";
