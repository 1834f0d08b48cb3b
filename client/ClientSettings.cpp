#include "client/ClientSettings.h"

#include "client/ClientState.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/ShareAccess.h"
#include "common/UserRecord.h"
#include "common/Utilities.h"
#include "platform/runtime/Log.h"
#include "platform/files/Profile.h"
#include "platform/runtime/Program.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"

using namespace platform;

namespace {
const QString ProgramTitle = QStringLiteral("Kivora");
const QString DefaultDrive = QStringLiteral("C:");
const QString ConsultAndExit = CR + QStringLiteral("Please consult your system Administrator") + CR
                               + QStringLiteral("Exit Application.");

// Joins the two parts without adding a separator, so ProgramDir must already end in one.
QString WorkstationConfigPath(const ClientSettings& settings)
{
    return settings.ProgramDir + QLatin1String(WorkstationConfigFile);
}

Failure StartFailure(const QString& text)
{
    return Failure{text + ConsultAndExit, 0, ProgramTitle};
}

// A value outside the 16-bit range reads like a missing key.
int16_t ReadDisplayNumber(const ClientSettings& settings, const QString& section,
                          const QString& key)
{
    return ProfileNumber(ReadProfileText(WorkstationConfigPath(settings), section, key), 0);
}
}

Result<void> ReadClientSettings(ClientState& state)
{
    ClientSettings& settings = state.Settings;
    if (Result<void> dir = ReadProgramDir(settings); !dir.ok())
        return dir;
    if (Result<void> config = ReadWorkstationConfig(settings, QLatin1String(UserListFileName));
        !config.ok())
        return config;
    ReadDisplayConfig(settings);
    state.Users.OwnUserTemplate = UserRecord();
    state.Users.OwnUserTemplate.name = FixedField(UCase(settings.UserName), UserNameWidth);
    return {};
}

Result<UserListLoad> LoadClientUserList(ClientState& state, const std::optional<QStringList>& onlyNames)
{
    KnownUserList& users = state.Users;
    const Result<int16_t> loaded = LoadKnownUsers(users, state.Settings, onlyNames);
    if (!loaded.ok()) {
        users.KnownUserCount = -1;
        users.UserListFile.Close();
        return loaded.error();
    }
    users.KnownUserCount = loaded.value();
    if (users.KnownUsers[0].recordNumber == -1) {
        users.UserListFile.Close();
        return UserListLoad::OwnUserUnknown;
    }
    return UserListLoad::Loaded;
}

const char* const GetMessagesCommand = "get-messages";
const char* const CommandAccepted = "ok";

void ReadUserNameArgument(ClientSettings& settings) { settings.UserName = Command(); }

Result<void> ReadProgramDir(ClientSettings& settings)
{
    QString& dir = settings.ProgramDir;
    dir = ReadWinIniText(QStringLiteral("VantaMessage"), QStringLiteral("Directory"));
    // Both checks run, so the message shows the directory as the path check normalised it.
    const bool valid = IsValidPath(dir, DefaultDrive);
    const bool configured = FileExists(WorkstationConfigPath(settings));
    if (valid && configured)
        return {};
    // A newcomer's first start on a machine never set up: which file was read, and the way out.
    return StartFailure(QStringLiteral("Invalid path ") + dir + QStringLiteral(" in Win.ini")
                        + UnmappedDriveNote(dir) + CR + QStringLiteral("Read from ")
                        + WinIniHostPath()
                        + QStringLiteral("; set up this workstation with peluda."));
}

Result<void> ReadWorkstationConfig(ClientSettings& settings, const QString& checkFile)
{
    settings.MaxRetries = DefaultMaxRetries;
    const QString config = WorkstationConfigPath(settings);
    const QString section = QStringLiteral("Config");
    QString& serverDir = settings.ServerDir;
    serverDir = ReadProfileText(config, section, QStringLiteral("Directory"));
    const bool valid = IsValidPath(serverDir, DefaultDrive);
    // Before the path's own checks, which a folder this account may not search fails too.
    const QString problem = ShareAccessProblem(serverDir);
    if (!problem.isEmpty())
        return StartFailure(problem);
    const bool listed = FileExists(serverDir + checkFile);
    if (!valid || !listed)
        return StartFailure(QStringLiteral("Invalid server path ") + serverDir
                            + QStringLiteral(" in ") + checkFile + UnmappedDriveNote(serverDir));
    if (settings.UserName.isEmpty())
        settings.UserName = ReadProfileText(config, section, QStringLiteral("UserId"));
    // Only a positive value in range replaces the default.
    const int16_t retries =
        ProfileNumber(ReadProfileText(config, section, QStringLiteral("MaxRetries")), 0);
    if (retries > 0)
        settings.MaxRetries = retries;
    return {};
}

namespace {
const QString DisplaySection = QStringLiteral("MessDispConfig");
const QString BeepKey = QStringLiteral("beep");
const QString DisplayKey = QStringLiteral("display");
const QString CheckKey = QStringLiteral("CheckMessage");
const QString NotifyKey = QStringLiteral("notify");
const QString QuickCheckKey = QStringLiteral("QuickCheck");
const QString QuickCheckSecondsKey = QStringLiteral("QuickCheckSeconds");

// QuickCheck: 0 off; missing, empty, 1 or -1 (the file's true) on.
bool ReadQuickCheckSwitch(const QString& file)
{
    const QString text = ReadProfileText(file, DisplaySection, QuickCheckKey).trimmed();
    if (text == QLatin1String("0"))
        return false;
    if (!text.isEmpty() && text != QLatin1String("1") && text != QLatin1String("-1"))
        qCWarning(LogReceive).noquote()
            << "VantaMsg.ini: [MessDispConfig] QuickCheck=" + text
                   + " is neither 0 (off) nor 1 (on); the quick check stays on";
    return true;
}

// QuickCheckSeconds: a whole number from 1 to 60; missing or empty gives the default quietly.
int ReadQuickCheckSeconds(const QString& file)
{
    const QString text = ReadProfileText(file, DisplaySection, QuickCheckSecondsKey).trimmed();
    if (text.isEmpty())
        return DefaultQuickCheckSeconds;
    bool number = false;
    const int seconds = text.toInt(&number);
    if (number && seconds >= 1 && seconds <= MaxQuickCheckSeconds)
        return seconds;
    qCWarning(LogReceive).noquote() << "VantaMsg.ini: [MessDispConfig] QuickCheckSeconds=" + text
                                           + " is not a whole number of seconds from 1 to "
                                           + QString::number(MaxQuickCheckSeconds)
                                           + "; the quick check runs every "
                                           + QString::number(DefaultQuickCheckSeconds) + " s";
    return DefaultQuickCheckSeconds;
}
}

void ReadDisplayConfig(ClientSettings& settings)
{
    const QString file = WorkstationConfigPath(settings);
    settings.VantaProgram =
        ReadProfileText(file, QStringLiteral("ExeNames"), QStringLiteral("VantaExe"));
    settings.BeepOnReceipt = ReadDisplayNumber(settings, DisplaySection, BeepKey) == True;
    settings.DisplayOnReceipt = ReadDisplayNumber(settings, DisplaySection, DisplayKey) == True;
    settings.CheckInterval = ReadDisplayNumber(settings, DisplaySection, CheckKey);
    // Notifications are on unless the key says 0.
    settings.NotifyOnReceipt =
        ReadProfileText(file, DisplaySection, NotifyKey).trimmed() != QLatin1String("0");
    settings.QuickCheck = ReadQuickCheckSwitch(file);
    settings.QuickCheckSeconds = ReadQuickCheckSeconds(file);
}

Result<void> SaveDisplayConfig(const ClientSettings& settings)
{
    const QString file = WorkstationConfigPath(settings);
    auto write = [&file](const QString& key, int16_t value) {
        return WritePrivateProfileString(DisplaySection, key, QString::number(value), file);
    };
    if (write(BeepKey, settings.BeepOnReceipt ? True : False)
        && write(DisplayKey, settings.DisplayOnReceipt ? True : False)
        && write(CheckKey, settings.CheckInterval))
        return {};
    return Failure{
        QStringLiteral("The options hold until the client ends: they could not be saved in ")
        + settings.ProgramDir + QLatin1String(WorkstationConfigFile)};
}

Failure UnknownOwnUser(const ClientState& state)
{
    return Failure{QStringLiteral("Your User Name does not exist - ")
                   + state.Users.OwnUserTemplate.trimmedName() + CR
                   + QStringLiteral("Please Consult your system Administrator")};
}
