#include "client/ClientSettings.h"

#include "client/ErrorBoxes.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "common/Utilities.h"
#include "platform/Profile.h"
#include "platform/Program.h"
#include "platform/Text.h"
#include "platform/Ui.h"

using namespace platform;

bool NotifyOnReceipt = true;

namespace {
const QString ProgramTitle = QStringLiteral("Kivora");
const QString DefaultDrive = QStringLiteral("C:");
const QString CR = QStringLiteral("\r");
const QString ConsultAndExit =
    CR + QStringLiteral("Please consult your system Administrator") + CR
    + QStringLiteral("Exit Application.");

QString WorkstationConfigPath()
{
    return ProgramDir + QLatin1String(WorkstationConfigFile);
}

void ShowStartFailure(const QString& text)
{
    Beep();
    MsgBox(text + ConsultAndExit, MB::OK | MB::IconExclamation, ProgramTitle);
}

// A value outside the 16-bit range reads like a missing key.
int16_t ReadDisplayNumber(const QString& section, const QString& key)
{
    return ProfileNumber(ReadProfileText(WorkstationConfigPath(), section, key), 0);
}
}

bool ReadClientSettings()
{
    if (!ReadProgramDir() || !ReadWorkstationConfig(QLatin1String(UserListFileName)))
        return false;
    ReadDisplayConfig();
    OwnUserTemplate = UserRecord();
    OwnUserTemplate.name = FixedField(UCase(UserName), UserNameWidth);
    return true;
}

const char* const GetMessagesCommand = "get-messages";
const char* const CommandAccepted = "ok";

void ReadUserNameArgument()
{
    UserName = Command();
}

bool ReadProgramDir()
{
    ProgramDir = ReadWinIniText(QStringLiteral("VantaMessage"), QStringLiteral("Directory"));
    // Both checks run, so the message shows the directory as the path check normalised it.
    const bool valid = IsValidPath(ProgramDir, DefaultDrive);
    const bool configured = FileExists(WorkstationConfigPath());
    if (valid && configured)
        return true;
    ShowStartFailure(QStringLiteral("Invalid path ") + ProgramDir + QStringLiteral(" in Win.ini"));
    return false;
}

bool ReadWorkstationConfig(const QString& checkFile)
{
    MaxRetries = DefaultMaxRetries;
    const QString config = WorkstationConfigPath();
    const QString section = QStringLiteral("Config");
    ServerDir = ReadProfileText(config, section, QStringLiteral("Directory"));
    const bool valid = IsValidPath(ServerDir, DefaultDrive);
    const bool listed = FileExists(ServerDir + checkFile);
    if (!valid || !listed) {
        ShowStartFailure(QStringLiteral("Invalid server path ") + ServerDir + QStringLiteral(" in ")
                         + checkFile);
        return false;
    }
    if (UserName.isEmpty())
        UserName = ReadProfileText(config, section, QStringLiteral("UserId"));
    // Only a positive value in range replaces the default.
    const int16_t retries =
        ProfileNumber(ReadProfileText(config, section, QStringLiteral("MaxRetries")), 0);
    if (retries > 0)
        MaxRetries = retries;
    return true;
}

namespace {
const QString DisplaySection = QStringLiteral("MessDispConfig");
const QString BeepKey = QStringLiteral("beep");
const QString DisplayKey = QStringLiteral("display");
const QString CheckKey = QStringLiteral("CheckMessage");
const QString NotifyKey = QStringLiteral("notify");
}

void ReadDisplayConfig()
{
    VantaProgram = ReadProfileText(WorkstationConfigPath(), QStringLiteral("ExeNames"),
                                   QStringLiteral("VantaExe"));
    BeepOnReceipt = ReadDisplayNumber(DisplaySection, BeepKey);
    DisplayOnReceipt = ReadDisplayNumber(DisplaySection, DisplayKey);
    CheckInterval = ReadDisplayNumber(DisplaySection, CheckKey);
    // Notifications are on unless the key says 0.
    NotifyOnReceipt = ReadProfileText(WorkstationConfigPath(), DisplaySection, NotifyKey).trimmed()
                      != QLatin1String("0");
}

bool SaveDisplayConfig()
{
    const QString file = WorkstationConfigPath();
    return WritePrivateProfileString(DisplaySection, BeepKey, QString::number(BeepOnReceipt), file)
           && WritePrivateProfileString(DisplaySection, DisplayKey, QString::number(DisplayOnReceipt), file)
           && WritePrivateProfileString(DisplaySection, CheckKey, QString::number(CheckInterval), file);
}

void ShowUnknownOwnUser()
{
    ShowErrorBox({QStringLiteral("Your User Name does not exist - ") + OwnUserTemplate.trimmedName()
                      + QStringLiteral("\rPlease Consult your system Administrator"),
                  true});
}
