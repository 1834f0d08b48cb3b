/*
 * Writes the install directory to WIN.INI, and the server directory and user name to the
 * workstation's own file. WriteConfiguration does both in turn and stops at the first failure,
 * returning that file's path for ConfigurationUnwrittenText to put into the message.
 */
#include "workstation_setup/WorkstationConfig.h"

#include "common/Config.h"
#include "common/Constants.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Profile.h"
#include "platform/runtime/RunError.h"
#include "workstation_setup/InstallState.h"

using namespace platform;

bool WriteWinIniEntry(const InstallState& state)
{
    return WriteProfileString(QStringLiteral("VantaMessage"), QStringLiteral("Directory"),
                              state.InstallPath);
}

bool WriteWorkstationConfig(const InstallState& state)
{
    // Joined without a separator, so InstallPath must already end in one.
    const QString file = state.InstallPath + WorkstationConfigFile;
    // The && skips UserId when Directory could not be written; false can also mean that only
    // Directory was stored.
    return WritePrivateProfileString(QStringLiteral("Config"), QStringLiteral("Directory"),
                                     state.ServerPath, file)
           && WritePrivateProfileString(QStringLiteral("Config"), QStringLiteral("UserId"),
                                        state.ChosenUserName, file);
}

QString WriteConfiguration(const InstallState& state)
{
    if (!WriteWinIniEntry(state))
        return WindowsDir() + QStringLiteral("\\WIN.INI");
    if (!WriteWorkstationConfig(state))
        return state.InstallPath + WorkstationConfigFile;
    return QString();
}

QString ConfigurationUnwrittenText(const InstallState& state, const QString& dosFile)
{
    QString file = dosFile;
    try {
        // HostPath may throw; nothing has been appended by then, and the message names the DOS
        // path alone.
        file += QStringLiteral(" (") + HostPath(dosFile, false) + QLatin1Char(')');
    } catch (const RunError&) {
    }
    return QStringLiteral("The configuration could not be written to ") + file + QLatin1Char('.')
           + CR + QStringLiteral("User ") + state.ChosenUserName.trimmed()
           + QStringLiteral(" is free again.");
}
