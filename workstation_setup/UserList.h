#pragma once
// The server's user list as the workstation installation reads it, and the choice of a name.
#include "common/UserRecord.h"
#include "platform/Files.h"

#include <QStringList>
#include <QVector>

// "LUMETA.LMF" in ServerPath, open from ReadUserList until the installation ends.
extern RandomFile UserListFile;
// The users whose status is not 0, in record order; index from 1 (entry 0 unused).
extern QVector<UserRecord> UserTable;
extern int TableCapacity;        // starts at 10, grows by 5
extern int UserCount;            // entries 1..UserCount are filled
extern int NextRecordNo;         // UserCount + 1

// Opens the user list of ServerPath and loads UserTable. False when the list is missing (after
// its message; the server directory may be entered again) or when the installation had to end
// (SetupEnded is then set).
bool ReadUserList();
// Fills UserTable from UserListFile; false when reading failed for good (SetupEnded is set).
bool LoadUserList();
// Closes UserListFile and empties the table.
void CloseUserList();

// The texts of the selection list: the name field of entries 1..UserCount, as stored.
QStringList UserListNames();

// The OK of the selection: position is the chosen line (0-based, -1 for none) and text its text.
enum class Selection { Nothing, Refused, Chosen };
Selection SelectUser(int position, const QString& text);

// "User Name " + name + " Already in use", with its beep.
void ShowNameInUse(const QString& name);
