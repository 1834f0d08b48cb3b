#include "workstation_setup/UserList.h"

#include "common/Config.h"
#include "common/Constants.h"
#include "common/ShareAccess.h"
#include "common/Utilities.h"
#include "platform/DosPath.h"
#include "platform/RunError.h"
#include "platform/Ui.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/RetryRule.h"

using namespace platform;

namespace {
const char* const UserSetupTitle = "User Setup";

void SizeTable(InstallState& state, int capacity)
{
    state.TableCapacity = capacity;
    state.UserTable.resize(capacity + 1);
}
}

void CloseUserList(InstallState& state)
{
    if (state.UserListFile.IsOpen()) {
        try {
            state.UserListFile.Close();
        } catch (const RunError&) {
        }
    }
    state.UserTable.clear();
    state.TableCapacity = 0;
    state.UserCount = 0;
    state.NextRecordNo = 1;
}

bool ReadUserList(InstallState& state)
{
    const QString file = state.ServerPath + UserListFileName;
    // An account outside the share's group is told so, not that the path is wrong.
    const QString problem = ShareAccessProblem(state.ServerPath);
    if (!problem.isEmpty()) {
        Beep();
        MsgBox(problem, MB::IconExclamation, UserSetupTitle);
        return false;
    }
    try {
        FileLen(file);
    } catch (const RunError&) {
        Beep();
        MsgBox(QStringLiteral("Error in specified Server path") + QChar(13) + state.ServerPath,
               MB::IconExclamation, QStringLiteral("Error In Path"));
        return false;
    }

    CloseUserList(state);
    try {
        state.UserListFile.Open(file, UserRecordSize, Access::Read, Share::Shared);
    } catch (const RunError& e) {
        if (e.number() == RunErr::PermissionDenied)
            ShowShareMessage(UserSetupTitle, file);
        else
            ShowFileErrorMessage(e.number(), file, UserSetupTitle);
        state.SetupEnded = true;
        return false;
    }

    SizeTable(state, 10);
    state.UserCount = 0;
    state.NextRecordNo = 1;
    return LoadUserList(state);
}

bool LoadUserList(InstallState& state)
{
    int i = 1;
    int r = 1;
    RetryCounter retry;
    for (;;) {
        bool atEnd = false;
        bool gotRecord = false;
        QByteArray bytes;
        // The end test goes on with the counter of the last read, as the read after it restarts.
        bool ok = retry.Run([&] {
            atEnd = state.UserListFile.Eof();
            return true;
        });
        if (ok && !atEnd) {
            ok = retry.RunFresh([&] {
                gotRecord = state.UserListFile.Get(r, bytes);
                return true;
            });
        }
        if (!ok) {
            MsgBox(QStringLiteral("Error reading users"), MB::IconExclamation,
                   QStringLiteral("User Setup Error"));
            state.SetupEnded = true;
            return false;
        }
        if (atEnd || !gotRecord)
            break;
        state.UserTable[i] = UserRecord::fromBytes(bytes);
        if (state.UserTable[i].status != UserDeleted) {
            ++i;
            if (i > state.TableCapacity)
                SizeTable(state, state.TableCapacity + 5);
        }
        ++r;
    }
    state.UserCount = i - 1;
    state.NextRecordNo = i;
    return true;
}

QStringList UserListNames(const InstallState& state)
{
    QStringList names;
    for (int i = 1; i <= state.UserCount; ++i)
        names << state.UserTable[i].name;
    return names;
}

void ShowNameInUse(const QString& name)
{
    Beep();
    MsgBox(QStringLiteral("User Name ") + name + QStringLiteral(" Already in use"),
           MB::IconExclamation, QStringLiteral("Select Error"));
}

Selection SelectUser(InstallState& state, int position, const QString& text)
{
    if (text.isEmpty() || position < 0 || position >= state.UserCount) {
        Beep();
        return Selection::Nothing;
    }
    const UserRecord& entry = state.UserTable[position + 1];
    if (entry.status != UserAdded) {
        ShowNameInUse(text);
        return Selection::Refused;
    }
    state.ChosenUserName = text;
    state.ChosenUserNumber = entry.recordNumber;
    state.UserChosen = true;
    return Selection::Chosen;
}
