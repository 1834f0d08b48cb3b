#pragma once
// The two configuration entries of an installed workstation. Both return false when the file
// could not be written.
#include <QString>

struct InstallState;

// WIN.INI [VantaMessage] Directory = InstallPath.
bool WriteWinIniEntry(const InstallState& state);
// InstallPath + "VantaMsg.ini": [Config] Directory = ServerPath, then UserId = ChosenUserName.
bool WriteWorkstationConfig(const InstallState& state);

// Both entries, WIN.INI first: the DOS path of the file that could not be written, empty when
// both were.
QString WriteConfiguration(const InstallState& state);
// What the installation says when `dosFile` could not be written and the name is free again.
QString ConfigurationUnwrittenText(const InstallState& state, const QString& dosFile);
