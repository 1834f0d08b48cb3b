#pragma once
// The server's user list as the workstation installation reads it, and the choice of a name.
#include "workstation_setup/InstallState.h"

#include <QStringList>

// Opens the user list of ServerPath and loads UserTable. False when the list is missing (after
// its message; the server directory may be entered again) or when the installation had to end
// (SetupEnded is then set).
bool ReadUserList(InstallState& state);
// Fills UserTable from UserListFile; false when reading failed for good (SetupEnded is set).
bool LoadUserList(InstallState& state);
// Closes UserListFile and empties the table.
void CloseUserList(InstallState& state);

// The texts of the selection list: the name field of entries 1..UserCount, as stored.
QStringList UserListNames(const InstallState& state);

// The OK of the selection: position is the chosen line (0-based, -1 for none) and text its text.
enum class Selection { Nothing, Refused, Chosen };
Selection SelectUser(InstallState& state, int position, const QString& text);

// "User Name " + name + " Already in use", with its beep.
void ShowNameInUse(const QString& name);
