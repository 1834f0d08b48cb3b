#pragma once
// The server's user list as the workstation installation reads it, and the choice of a name.
#include "common/Result.h"
#include "workstation_setup/InstallState.h"

#include <QStringList>

// Opens the user list of ServerPath and loads UserTable. Fails (each failure with its title)
// when this account may not use the share or the list is missing (the server directory may be
// entered again), or when the installation has to end (SetupEnded is then set).
Result<void> ReadUserList(InstallState& state);
// Fills UserTable from UserListFile; fails when reading failed for good (SetupEnded is set).
Result<void> LoadUserList(InstallState& state);
// Closes UserListFile and empties the table.
void CloseUserList(InstallState& state);

// The texts of the selection list: the name field of entries 1..UserCount, as stored.
QStringList UserListNames(const InstallState& state);

// The OK of the selection: position is the chosen line (0-based, -1 for none) and text its text.
// Fails without text when nothing is chosen, with NameInUse when the name is taken.
Result<void> SelectUser(InstallState& state, int position, const QString& text);

// "User Name " + name + " Already in use", titled "Select Error".
Failure NameInUse(const QString& name);
