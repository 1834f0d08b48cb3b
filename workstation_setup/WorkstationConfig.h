#pragma once
// The two configuration entries of an installed workstation. Both return false when the file
// could not be written.

struct InstallState;

// WIN.INI [VantaMessage] Directory = InstallPath.
bool WriteWinIniEntry(const InstallState& state);
// InstallPath + "VantaMsg.ini": [Config] Directory = ServerPath, then UserId = ChosenUserName.
bool WriteWorkstationConfig(const InstallState& state);
