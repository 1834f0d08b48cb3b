#pragma once
// The installed client in the user's application menu: a freedesktop.org desktop entry that runs
// the client of this installation with this environment root.
#include "common/Result.h"

#include <QString>
#include <QStringList>

struct InstallState;

// $XDG_DATA_HOME/applications, or ~/.local/share/applications when it is unset, empty or relative.
QString ApplicationsDir();
// The entry of this environment root (one per root, so reinstalling replaces it).
QString ClientDesktopEntryPath();

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart: the person's login programs.
QString AutostartDir();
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
