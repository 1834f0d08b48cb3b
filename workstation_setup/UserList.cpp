/*
 * Loads the server's user file into UserTable and checks the choice of a name against it.
 * ReadUserList probes the share and the file, opens it and lets LoadUserList read it record by
 * record; UserListNames and SelectUser then work on the table alone. Entries count from 1 while
 * list positions count from 0, and UserCount, not the table's size, marks the last valid entry.
 * Failures that end the installation set SetupEnded; the others allow another try.
 */
#include "workstation_setup/UserList.h"

#include "common/Config.h"
#include "common/Constants.h"
#include "common/ShareAccess.h"
#include "common/Utilities.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/RunError.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/RetryRule.h"

using namespace platform;

namespace {
const char* const UserSetupTitle = "User Setup";

void SizeTable(InstallState& state, int capacity)
{
    state.TableCapacity = capacity;
    // Slot 0 stays unused, so a capacity of 10 needs 11 elements.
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

Result<void> ReadUserList(InstallState& state)
{
    const QString file = state.ServerPath + UserListFileName;
    // An account outside the share's group is told so, not that the path is wrong.
    const QString problem = ShareAccessProblem(state.ServerPath);
    if (!problem.isEmpty())
        return Failure{problem, 0, QLatin1String(UserSetupTitle)};
    // Probed before the open so that a wrong path can be told apart: it leaves SetupEnded alone,
    // whereas a failed open ends the setup.
    try {
        FileLen(file);
    } catch (const RunError&) {
        return Failure{QStringLiteral("Error in specified Server path") + QChar(13)
                           + state.ServerPath,
                       0, QStringLiteral("Error In Path")};
    }

    CloseUserList(state);
    try {
        state.UserListFile.Open(file, UserRecordSize, Access::Read, Share::Shared);
    } catch (const RunError& e) {
        state.SetupEnded = true;
        return Failure{e.number() == RunErr::PermissionDenied ? ShareMessageText(file)
                                                              : FileErrorText(e.number(), file),
                       e.number(), QLatin1String(UserSetupTitle)};
    }

    SizeTable(state, 10);
    state.UserCount = 0;
    state.NextRecordNo = 1;
    return LoadUserList(state);
}

Result<void> LoadUserList(InstallState& state)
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
            state.SetupEnded = true;
            // Its retries given up: the old program showed it without a beep.
            return Failure{QStringLiteral("Error reading users"), 0,
                           QStringLiteral("User Setup Error"), FailureBeep::No};
        }
        if (atEnd || !gotRecord)
            break;
        state.UserTable[i] = UserRecord::fromBytes(bytes);
        // Only a kept record advances i, so the next one overwrites a deleted entry: with records
        // 1 and 3 live and 2 deleted, record 3 lands in slot 2 and UserCount becomes 2.
        if (state.UserTable[i].status != UserDeleted) {
            ++i;
            // Makes room before the next read: after the tenth kept record i is 11, and the
            // capacity goes from 10 to 15.
            if (i > state.TableCapacity)
                SizeTable(state, state.TableCapacity + 5);
        }
        ++r;
    }
    state.UserCount = i - 1;
    state.NextRecordNo = i;
    return {};
}

QStringList UserListNames(const InstallState& state)
{
    QStringList names;
    for (int i = 1; i <= state.UserCount; ++i)
        names << state.UserTable[i].name;
    return names;
}

Failure NameInUse(const QString& name)
{
    return Failure{QStringLiteral("User Name ") + name + QStringLiteral(" Already in use"), 0,
                   QStringLiteral("Select Error")};
}

Result<void> SelectUser(InstallState& state, int position, const QString& text)
{
    // With a UserCount of 3 the positions 0 to 2 pass; the empty Failure makes ShowSetupFailure
    // just beep.
    if (text.isEmpty() || position < 0 || position >= state.UserCount)
        return Failure{};
    const UserRecord& entry = state.UserTable[position + 1];
    if (entry.status != UserAdded)
        return NameInUse(text);
    state.ChosenUserName = text;
    // Taken from the record itself, as deleted records before it make its place in the list differ
    // from its place in the file.
    state.ChosenUserNumber = entry.recordNumber;
    state.UserChosen = true;
    return {};
}
