/*
 * Records the chosen directories and user in profile files, taking the values straight from
 * InstallState, so the paths and ChosenUserName must be set before these functions run.
 */
#include "workstation_setup/WorkstationConfig.h"

#include "common/Config.h"
#include "platform/Profile.h"
#include "workstation_setup/InstallState.h"

using namespace platform;

bool WriteWinIniEntry(const InstallState& state)
{
    return WriteProfileString(QStringLiteral("VantaMessage"), QStringLiteral("Directory"),
                              state.InstallPath);
}

bool WriteWorkstationConfig(const InstallState& state)
{
    const QString file = state.InstallPath + WorkstationConfigFile;
    // && stops at the first failure: without Directory, UserId is not attempted, and if UserId
    // alone fails, Directory stays written.
    return WritePrivateProfileString(QStringLiteral("Config"), QStringLiteral("Directory"),
                                     state.ServerPath, file)
           && WritePrivateProfileString(QStringLiteral("Config"), QStringLiteral("UserId"),
                                        state.ChosenUserName, file);
}
