#include "client/StartClient.h"

#include "client/NoteDelivery.h"
#include "client/NoteTray.h"

#include "client/Receiving.h"
#include "client/posend.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "common/Utilities.h"
#include "platform/Help.h"
#include "platform/Profile.h"
#include "platform/SessionEnd.h"
#include "platform/Program.h"
#include "platform/SysInfo.h"
#include "platform/Text.h"
#include "platform/Ui.h"

#include <QPointer>
#include <QTimer>

using namespace platform;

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

StartOutcome StartClient(SingleInstance& instance, std::unique_ptr<posend>& window)
{
    if (instance.PrevInstance())
        return StartOutcome::OtherInstance;
    ReadUserNameArgument();
    if (!ReadClientSettings())
        return StartOutcome::Ended;

    auto w = std::make_unique<posend>();
    if (!InitMainWindow(*w))
        return StartOutcome::Ended;
    instance.SetWindow(w.get());
    instance.SetCommandHandler([window = QPointer<posend>(w.get())](const QString& command) {
        return window ? AnswerClientCommand(*window, command)
                      : QStringLiteral("the client is closing");
    });
    w->show();
    new NoteTray(*w);
    // A signal or the desktop session's end closes the client as its Exit does.
    QObject::connect(&platform::SessionEnd::Watch(), &platform::SessionEnd::Ended, w.get(),
                     [window = QPointer<posend>(w.get())] {
                         if (window)
                             EndClient(*window);
                     });
    ReopenJournalNotes();
    window = std::move(w);
    return StartOutcome::Running;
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

QString AnswerClientCommand(posend& w, const QString& command)
{
    if (command == QLatin1String(GetMessagesCommand)) {
        // The caller is answered first and the fetch runs from the event loop, as the menu
        // item's would: a message box of the fetch must not hold the caller's request.
        QTimer::singleShot(0, &w, [window = QPointer<posend>(&w)] {
            if (window)
                GetMessagesNow(*window);
        });
        return QLatin1String(CommandAccepted);
    }
    return QStringLiteral("unknown command: ") + command;
}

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

void ShowHelpContents(QWidget* window, const QString& helpFile)
{
    WinHelp(window, helpFile, HelpCmd::Contents, 0);
}

void TrimSystemMenu(QWidget* window)
{
    SystemMenu* menu = GetSystemMenu(window, false);
    for (int position : {8, 7, 5})
        RemoveMenu(menu, position, MF_BYPOSITION);
}
