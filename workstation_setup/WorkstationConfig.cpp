#include "workstation_setup/WorkstationConfig.h"

#include "common/Config.h"
#include "platform/Profile.h"
#include "workstation_setup/InstallState.h"

bool WriteWinIniEntry()
{
    return WriteProfileString(QStringLiteral("VantaMessage"), QStringLiteral("Directory"),
                              InstallPath);
}

bool WriteWorkstationConfig()
{
    const QString file = InstallPath + WorkstationConfigFile;
    return WritePrivateProfileString(QStringLiteral("Config"), QStringLiteral("Directory"),
                                     ServerPath, file)
           && WritePrivateProfileString(QStringLiteral("Config"), QStringLiteral("UserId"),
                                        ChosenUserName, file);
}
