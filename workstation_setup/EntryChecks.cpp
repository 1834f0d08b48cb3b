#include "workstation_setup/EntryChecks.h"

#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/Text.h"
#include "platform/Ui.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/UserList.h"

using namespace platform;

bool CheckPathEntry(const QString& text, const QString& inDrive, const QString& fieldLabel,
                    const QString& caption, QString& outPath)
{
    QString path = text;
    if (!IsValidPath(path, inDrive)) {
        // The field and the path as typed: a command line has no field to look at.
        MsgBox(QStringLiteral("Not a valid path.") + CR + fieldLabel.trimmed() + QLatin1Char(' ')
                   + text.trimmed() + UnmappedDriveNote(path),
               MB::IconExclamation, caption);
        return false;
    }
    // The source must be an installation kit: it holds the note viewer.
    const bool passed = UCase(fieldLabel.trimmed()) != QLatin1String("INSTALL FROM:")
                        || FileExists(path + QStringLiteral("lumeta.exe"));
    if (!passed) {
        MsgBox(QStringLiteral("Incorrect Drive Specification. Cannot File Installation Files"),
               MB::IconExclamation, caption);
        return false;
    }
    outPath = path;
    return true;
}

bool ServerDriveAllowed(const QString& driveValue)
{
    const QString letter = UCase(driveValue.left(1));
    if (letter != QLatin1String("A") && letter != QLatin1String("B"))
        return true;
    Beep();
    MsgBox(QStringLiteral("Invalid drive specified ") + letter, MB::IconInformation, ProgramTitle);
    return false;
}

bool SubmitServerDir(InstallState& state, const QString& driveValue, const QString& dirText)
{
    if (dirText.contains(QLatin1Char(':'))) {
        Beep();
        MsgBox(QStringLiteral("Drive Letter not required in Path"), MB::IconExclamation,
               ProgramTitle);
        return false;
    }
    state.SelectedDrive = driveValue;
    state.DriveLetter = state.SelectedDrive.left(2);
    state.ServerPath = state.DriveLetter + dirText;
    if (!IsValidPath(state.ServerPath, state.DriveLetter)) {
        state.ServerAccepted = false;
        Beep();
        MsgBox(QStringLiteral("Invalid Path - ") + state.ServerPath
                   + UnmappedDriveNote(state.ServerPath),
               MB::IconExclamation, QStringLiteral("Error in path"));
        return false;
    }
    state.ServerAccepted = ReadUserList(state);
    return state.ServerAccepted;
}
