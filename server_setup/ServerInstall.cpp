#include "server_setup/ServerInstall.h"

#include "common/Config.h"
#include "common/Constants.h"
#include "common/ShareAccess.h"
#include "common/Utilities.h"
#include "platform/DosPath.h"
#include "platform/FileAccess.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/RunError.h"
#include "platform/Ui.h"
#include "server_setup/SetupState.h"
#include "setup_common/ServerGuard.h"
#include "setup_common/DirectoryRoutines.h"

#include <exception>

using namespace platform;

const char* const FloppyInstallMessage = "Cannot Install Onto Floppy Drive - ";
const char* const FloppyAdminMessage = "Invalid drive specified ";

namespace {

const QString InstallationError = QStringLiteral("Installation Error");

void Refuse(const QString& text)
{
    Beep();
    MsgBox(text, MB::IconExclamation, InstallationError);
}

// A colon in the directory field: the drive comes from the drive list only.
bool RefuseColon(const QString& toDir)
{
    if (!toDir.contains(QLatin1Char(':')))
        return false;
    Refuse(QStringLiteral("Drive Letter not required in Path"));
    return true;
}

void TakeDirectory(SetupState& state, const QString& toDir, const QString& driveValue)
{
    state.ServerDirName = toDir;
    state.SelectedDrive = driveValue;
    state.DriveLetter = driveValue.left(2);
}

// The directory DirAccessError has just made current, as a full path: a directory typed
// without a leading backslash names the same directory in every later step.
QString DirectoryReached(const SetupState& state)
{
    try {
        const QString& letter = state.DriveLetter;
        QString dir = CurDir(letter.isEmpty() ? QChar() : letter.at(0).toUpper());
        if (!dir.endsWith(QLatin1Char('\\')))
            dir += QLatin1Char('\\');
        return dir;
    } catch (const std::exception&) {
        return state.DriveLetter + state.ServerDirName + QLatin1Char('\\');
    }
}

// The share folder for the office's group: what the accounts of the group make in it is theirs
// to share.
bool GiveShareToGroup(const QString& path, const QString& group, bool readableByAll)
{
    try {
        GiveFolderToGroup(path, group, readableByAll);
        return true;
    } catch (const RunError& e) {
        QString why = e.text();
        if (e.number() == RunErr::FileNotFound)
            why = QStringLiteral("There is no group ") + group;
        else if (e.number() == RunErr::PermissionDenied)
            why = QStringLiteral("This account (") + AccountName()
                  + QStringLiteral(") is not a member of group ") + group;
        Beep();
        MsgBox(QStringLiteral("Cannot give ") + path + QStringLiteral(" to group ")
                   + (group.isEmpty() ? QStringLiteral("its group") : group) + QChar(13) + why,
               MB::IconExclamation, QStringLiteral("Error Creating Files"));
        return false;
    }
}

}  // namespace

bool RefuseFloppyDrive(const QString& newDrive, const QString& messageStart)
{
    const QString letter = newDrive.left(1).toUpper();
    if (letter != QLatin1String("A") && letter != QLatin1String("B"))
        return false;
    Beep();
    MsgBox(messageStart + letter, MB::IconInformation, InstallationError);
    return true;
}

bool CreateServerFiles(const QString& path, const QString& group, bool readableByAll)
{
    if (!CreatePath(path) || !GiveShareToGroup(path, group, readableByAll))
        return false;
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
            if (!WritePrivateProfileString(QStringLiteral("Users List"), QStringLiteral("NoUsers"),
                                           QStringLiteral("-1"), shared))
                throw RunError(RunErr::DeviceIO, shared);
        }
        MkDir(path + QLatin1String(MessageDirName));
        return true;
    } catch (const RunError& e) {
        Beep();
        switch (e.number()) {
        case RunErr::PathFileAccess:
            MsgBox(path + QStringLiteral(" - Already Exist"), MB::IconExclamation,
                   QStringLiteral("Create Directory Error"));
            break;
        case RunErr::PathNotFound:
            MsgBox(path + QStringLiteral(" - Path Not Found"), MB::IconExclamation,
                   QStringLiteral("Create Directory Error"));
            break;
        default:
            MsgBox(e.text()
                       + (e.number() == RunErr::PermissionDenied ? LockSupportNote(e.detail())
                                                                 : QString()),
                   MB::IconExclamation, QStringLiteral("Error Creating Files"));
        }
        return false;
    }
}

bool InstallServerDirectory(SetupState& state, const QString& toDir, const QString& driveValue)
{
    if (RefuseColon(toDir))
        return false;
    TakeDirectory(state, toDir, driveValue);
    state.ServerPath = state.DriveLetter + toDir;
    // Refused before anything is created: the directory must follow the path rules.
    if (!IsValidPath(state.ServerPath, state.DriveLetter)) {
        Refuse(QStringLiteral("Invalid Path - ") + state.DriveLetter + state.ServerDirName
               + UnmappedDriveNote(state.DriveLetter));
        state.FirstInstallDone = false;
        state.PathAccepted = false;
        return false;
    }
    // The existence test looks at the directory that would be created.
    if (DirAccessError(state.SelectedDrive, state.ServerPath.mid(2)) == 0) {
        Refuse(QStringLiteral("Path Already Exists - ") + state.DriveLetter + state.ServerDirName);
        state.FirstInstallDone = false;
        state.PathAccepted = false;
        return false;
    }
    state.PathAccepted = true;
    state.FirstInstallDone =
        CreateServerFiles(state.ServerPath, state.ShareGroup, state.ShareReadableByAll);
    if (!state.FirstInstallDone)
        state.PathAccepted = false;
    return state.FirstInstallDone;
}

namespace {
bool AcceptDirectory(SetupState& state, const QString& toDir, const QString& driveValue, bool write)
{
    if (RefuseColon(toDir))
        return false;
    TakeDirectory(state, toDir, driveValue);
    const bool reached = DirAccessError(state.SelectedDrive, state.ServerDirName) == 0;
    // An account outside the share's group is told what it lacks, not that the path is wrong.
    const QString problem =
        ShareAccessProblem(reached ? DirectoryReached(state)
                                   : state.DriveLetter + state.ServerDirName + QLatin1Char('\\'),
                           write);
    if (!problem.isEmpty()) {
        Refuse(problem);
        state.PathAccepted = false;
        return false;
    }
    if (reached) {
        state.ServerPath = DirectoryReached(state);
        state.PathAccepted = true;
        return true;
    }
    Refuse(QStringLiteral("Invalid Path - ") + state.DriveLetter + state.ServerDirName
           + UnmappedDriveNote(state.DriveLetter));
    state.PathAccepted = false;
    return false;
}
}  // namespace

bool AcceptServerDirectory(SetupState& state, const QString& toDir, const QString& driveValue)
{
    return AcceptDirectory(state, toDir, driveValue, true);
}

bool AcceptServerDirectoryToRead(SetupState& state, const QString& toDir, const QString& driveValue)
{
    return AcceptDirectory(state, toDir, driveValue, false);
}
