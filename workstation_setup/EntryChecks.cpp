/*
 * Checks what was typed for the paths and the server directory and turns it into normalised paths
 * or a Failure to be shown by the caller. SubmitServerDir also records the outcome in InstallState
 * and goes on to read the user list, which needs the ServerPath set just before.
 */
#include "workstation_setup/EntryChecks.h"

#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/runtime/Text.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/UserList.h"

using namespace platform;

Result<QString> CheckPathEntry(const QString& text, const QString& inDrive,
                               const QString& fieldLabel)
{
    // IsValidPath works on this copy, so the failure can still quote the text as typed.
    QString path = text;
    if (!IsValidPath(path, inDrive)) {
        // The field and the path as typed: a command line has no field to look at.
        return Failure{QStringLiteral("Not a valid path.") + CR + fieldLabel.trimmed()
                       + QLatin1Char(' ') + text.trimmed() + UnmappedDriveNote(path)};
    }
    // The source must be an installation kit: it holds the note viewer.
    const bool passed = UCase(fieldLabel.trimmed()) != QLatin1String("INSTALL FROM:")
                        || FileExists(path + QStringLiteral("lumeta.exe"));
    if (!passed)
        return Failure{
            QStringLiteral("Incorrect Drive Specification. Cannot File Installation Files")};
    return path;
}

Result<void> ServerDriveAllowed(const QString& driveValue)
{
    // Only the first character counts, in either case: "b:" is refused, while an empty value
    // passes.
    const QString letter = UCase(driveValue.left(1));
    if (letter != QLatin1String("A") && letter != QLatin1String("B"))
        return {};
    return Failure{QStringLiteral("Invalid drive specified ") + letter};
}

Result<void> SubmitServerDir(InstallState& state, const QString& driveValue, const QString& dirText)
{
    // The drive comes from the list and is put in front below: "F:" and "\MSG" make "F:\MSG". This
    // refusal leaves the state untouched.
    if (dirText.contains(QLatin1Char(':')))
        return Failure{QStringLiteral("Drive Letter not required in Path"), 0,
                       QLatin1String(ProgramTitle)};
    state.SelectedDrive = driveValue;
    state.DriveLetter = state.SelectedDrive.left(2);
    state.ServerPath = state.DriveLetter + dirText;
    if (!IsValidPath(state.ServerPath, state.DriveLetter)) {
        // Withdraws an acceptance left from an earlier attempt, since ServerPath now holds the
        // refused path.
        state.ServerAccepted = false;
        return Failure{QStringLiteral("Invalid Path - ") + state.ServerPath
                           + UnmappedDriveNote(state.ServerPath),
                       0, QStringLiteral("Error in path")};
    }
    Result<void> read = ReadUserList(state);
    state.ServerAccepted = read.ok();
    return read;
}
