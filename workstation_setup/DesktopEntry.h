#pragma once
// The installed client in the user's application menu: a freedesktop.org desktop entry that runs
// the client of this installation with this environment root.
#include "common/Result.h"

#include <QString>
#include <QStringList>

struct InstallState;

// The entry of this environment root in platform::ApplicationsDir (one per root, so reinstalling
// replaces it), and its copy among the login programs (platform::AutostartDir).
QString ClientDesktopEntryPath();
QString ClientAutostartEntryPath();

// The client's icon in the kit and in the program directory.
inline constexpr const char* ClientIconFile = "VANTAMSG.PNG";

// One argument of an Exec line, quoted where the desktop entry rules ask for it.
QString DesktopExecArgument(const QString& arg);
// The text of the entry for the given host paths.
QString ClientDesktopEntry(const QString& envRoot, const QString& clientProgram,
                           const QString& icon, const QString& userName);

// Writes the entry for InstallPath and ChosenUserName; the failure names the entry (the
// installation itself stands). Its box is ShowEntryFailure's (WorkstationMessages.h).
Result<void> WriteClientDesktopEntry(const InstallState& state);
// The same entry among the person's login programs, so the client starts at login.
Result<void> WriteClientAutostartEntry(const InstallState& state);
// InstallPath and ChosenUserName of the installation WIN.INI names; fails when there is none.
Result<void> ReadInstalledClient(InstallState& state);
