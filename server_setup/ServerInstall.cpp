/*
 * Creates a new server directory or accepts an existing one, returning the outcome as a Result and
 * keeping the progress in SetupState. Both ways in first refuse a colon, then store the typed
 * directory and drive through TakeDirectory, and later try EnterDirectory. For an installation,
 * reaching the directory means refusal; for an existing server it is a condition for success.
 * CreateServerFiles does the actual making, and turns the run-time errors of the file routines
 * into failures with a title.
 */
#include "server_setup/ServerInstall.h"

#include "common/Config.h"
#include "common/Constants.h"
#include "common/ShareAccess.h"
#include "common/Utilities.h"
#include "platform/drives/DosPath.h"
#include "platform/files/FileAccess.h"
#include "platform/files/Files.h"
#include "platform/files/Profile.h"
#include "platform/runtime/RunError.h"
#include "server_setup/SetupState.h"
#include "setup_common/ServerGuard.h"
#include "setup_common/DirectoryRoutines.h"

#include <exception>

using namespace platform;

const char* const FloppyInstallMessage = "Cannot Install Onto Floppy Drive - ";
const char* const FloppyAdminMessage = "Invalid drive specified ";

namespace {

const QString ErrorCreatingFiles = QStringLiteral("Error Creating Files");
const QString CreateDirectoryError = QStringLiteral("Create Directory Error");

// A colon in the directory field: the drive comes from the drive list only.
Result<void> CheckNoColon(const QString& toDir)
{
    if (toDir.contains(QLatin1Char(':')))
        return Failure{QStringLiteral("Drive Letter not required in Path")};
    return {};
}

void TakeDirectory(SetupState& state, const QString& toDir, const QString& driveValue)
{
    state.ServerDirName = toDir;
    state.SelectedDrive = driveValue;
    state.DriveLetter = driveValue.left(2);
}

// The directory EnterDirectory has just made current, as a full path: a directory typed
// without a leading backslash names the same directory in every later step.
QString DirectoryReached(const SetupState& state)
{
    try {
        const QString& letter = state.DriveLetter;
        // Asks for the directory of the chosen drive; an empty letter passes a null QChar, as
        // at(0) needs at least one character.
        QString dir = CurDir(letter.isEmpty() ? QChar() : letter.at(0).toUpper());
        if (!dir.endsWith(QLatin1Char('\\')))
            dir += QLatin1Char('\\');
        return dir;
    } catch (const std::exception&) {
        // Without an answer from CurDir the typed text has to do: "c:" and "\VantaMsg" give
        // "c:\VantaMsg\".
        return state.DriveLetter + state.ServerDirName + QLatin1Char('\\');
    }
}

// The share folder for the office's group: what the accounts of the group make in it is theirs
// to share.
Result<void> GiveShareToGroup(const QString& path, const QString& group, bool readableByAll)
{
    try {
        GiveFolderToGroup(path, group, readableByAll);
        return {};
    } catch (const RunError& e) {
        // The error's own text stands unless its number is one of the two below, where the message
        // can name the group or the account concerned.
        QString why = e.text();
        if (e.number() == RunErr::FileNotFound)
            why = QStringLiteral("There is no group ") + group;
        else if (e.number() == RunErr::PermissionDenied)
            why = QStringLiteral("This account (") + AccountName()
                  + QStringLiteral(") is not a member of group ") + group;
        return Failure{QStringLiteral("Cannot give ") + path + QStringLiteral(" to group ")
                           + (group.isEmpty() ? QStringLiteral("its group") : group) + QChar(13)
                           + why,
                       e.number(), ErrorCreatingFiles};
    }
}

}  // namespace

Result<void> CheckServerDrive(const QString& newDrive, const QString& messageStart)
{
    // Folding the case lets "a: [label]" and "A:" both count as drive A; an empty value passes.
    const QString letter = newDrive.left(1).toUpper();
    if (letter != QLatin1String("A") && letter != QLatin1String("B"))
        return {};
    return Failure{messageStart + letter};
}

Result<void> CreateServerFiles(const QString& path, const QString& group, bool readableByAll)
{
    if (Result<void> created = CreatePath(path); !created.ok())
        return created;
    if (Result<void> given = GiveShareToGroup(path, group, readableByAll); !given.ok())
        return given;
    try {
        RandomFile vanta;
        vanta.Open(path + QLatin1String(VantaUserFileName), VantaUserRecordSize);
        vanta.Close();
        RandomFile userList;
        userList.Open(path + QLatin1String(UserListFileName), UserRecordSize);
        userList.Close();
        const QString shared = path + QLatin1String(SharedConfigFile);
        {
            // As every writer of the shared list: one at a time.
            ServerGuard guard(path, FarLock::SharedListGuard);
            SequentialFile profile;
            profile.Open(shared, SequentialFile::Output);
            profile.Close();
            // The profile call reports failure by its return value, so it is turned into a
            // RunError to reach the same handler as the file errors.
            if (!WritePrivateProfileString(QStringLiteral("Users List"), QStringLiteral("NoUsers"),
                                           QStringLiteral("-1"), shared))
                throw RunError(RunErr::DeviceIO, shared);
        }
        // Comes after the guard's block has ended, so the lock on the shared list is no longer
        // held here.
        MkDir(path + QLatin1String(MessageDirName));
        return {};
    } catch (const RunError& e) {
        switch (e.number()) {
        case RunErr::PathFileAccess:
            return Failure{path + QStringLiteral(" - Already Exist"), e.number(),
                           CreateDirectoryError};
        case RunErr::PathNotFound:
            return Failure{path + QStringLiteral(" - Path Not Found"), e.number(),
                           CreateDirectoryError};
        // Only a refused permission gets the extra note on locks; other errors show their own text
        // alone.
        default:
            return Failure{e.text()
                               + (e.number() == RunErr::PermissionDenied
                                      ? LockSupportNote(e.detail())
                                      : QString()),
                           e.number(), ErrorCreatingFiles};
        }
    }
}

Result<void> InstallServerDirectory(SetupState& state, const QString& toDir,
                                    const QString& driveValue)
{
    // A colon is refused before TakeDirectory, so the state still holds its earlier drive,
    // directory and flags.
    if (Result<void> plain = CheckNoColon(toDir); !plain.ok())
        return plain;
    TakeDirectory(state, toDir, driveValue);
    state.ServerPath = state.DriveLetter + toDir;
    // Refused before anything is created: the directory must follow the path rules.
    if (!IsValidPath(state.ServerPath, state.DriveLetter)) {
        state.FirstInstallDone = false;
        state.PathAccepted = false;
        return Failure{QStringLiteral("Invalid Path - ") + state.DriveLetter + state.ServerDirName
                       + UnmappedDriveNote(state.DriveLetter)};
    }
    // The existence test looks at the directory that would be created.
    if (EnterDirectory(state.SelectedDrive, state.ServerPath.mid(2)).ok()) {
        state.FirstInstallDone = false;
        state.PathAccepted = false;
        return Failure{QStringLiteral("Path Already Exists - ") + state.DriveLetter
                       + state.ServerDirName};
    }
    // Set before the files are made and withdrawn below if that fails, so after the return both
    // flags agree with the result.
    state.PathAccepted = true;
    Result<void> created =
        CreateServerFiles(state.ServerPath, state.ShareGroup, state.ShareReadableByAll);
    state.FirstInstallDone = created.ok();
    if (!state.FirstInstallDone)
        state.PathAccepted = false;
    return created;
}

namespace {
// Shared by the two public accept routines; `write` tells the access test whether changing the
// share is needed too. FirstInstallDone is left alone, since nothing is installed here.
Result<void> AcceptDirectory(SetupState& state, const QString& toDir, const QString& driveValue,
                             bool write)
{
    if (Result<void> plain = CheckNoColon(toDir); !plain.ok())
        return plain;
    TakeDirectory(state, toDir, driveValue);
    // Besides testing the path, this makes it the current directory, which DirectoryReached reads
    // in the steps after it; nothing may change the current directory in between.
    const bool reached = EnterDirectory(state.SelectedDrive, state.ServerDirName).ok();
    // An account outside the share's group is told what it lacks, not that the path is wrong.
    const QString problem =
        ShareAccessProblem(reached ? DirectoryReached(state)
                                   : state.DriveLetter + state.ServerDirName + QLatin1Char('\\'),
                           write);
    // Tested before `reached`, so a folder that can be entered but not used is refused as well,
    // and one that cannot be entered gets the access message when there is one.
    if (!problem.isEmpty()) {
        state.PathAccepted = false;
        return Failure{problem};
    }
    if (reached) {
        state.ServerPath = DirectoryReached(state);
        state.PathAccepted = true;
        return {};
    }
    state.PathAccepted = false;
    return Failure{QStringLiteral("Invalid Path - ") + state.DriveLetter + state.ServerDirName
                   + UnmappedDriveNote(state.DriveLetter)};
}
}  // namespace

Result<void> AcceptServerDirectory(SetupState& state, const QString& toDir,
                                   const QString& driveValue)
{
    return AcceptDirectory(state, toDir, driveValue, true);
}

Result<void> AcceptServerDirectoryToRead(SetupState& state, const QString& toDir,
                                         const QString& driveValue)
{
    // Listing needs no right to change the share, so the access test is asked about reading alone.
    return AcceptDirectory(state, toDir, driveValue, false);
}
