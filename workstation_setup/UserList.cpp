#include "workstation_setup/UserList.h"

#include "common/Config.h"
#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/DosPath.h"
#include "platform/RunError.h"
#include "platform/Ui.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/RetryRule.h"

RandomFile UserListFile;
QVector<UserRecord> UserTable;
int TableCapacity = 0;
int UserCount = 0;
int NextRecordNo = 1;

namespace {
const char* const UserSetupTitle = "User Setup";

void SizeTable(int capacity)
{
    TableCapacity = capacity;
    UserTable.resize(capacity + 1);
}
}

void CloseUserList()
{
    if (UserListFile.IsOpen()) {
        try {
            UserListFile.Close();
        } catch (const RunError&) {
        }
    }
    UserTable.clear();
    TableCapacity = 0;
    UserCount = 0;
    NextRecordNo = 1;
}

bool ReadUserList()
{
    const QString file = ServerPath + UserListFileName;
    try {
        FileLen(file);
    } catch (const RunError&) {
        Beep();
        MsgBox(QStringLiteral("Error in specified Server path") + QChar(13) + ServerPath,
               MB::IconExclamation, QStringLiteral("Error In Path"));
        return false;
    }

    CloseUserList();
    try {
        UserListFile.Open(file, UserRecordSize, Access::Read, Share::Shared);
    } catch (const RunError& e) {
        if (e.number() == RunErr::PermissionDenied)
            ShowShareMessage(UserSetupTitle, file);
        else
            ShowFileErrorMessage(e.number(), file, UserSetupTitle);
        SetupEnded = true;
        return false;
    }

    SizeTable(10);
    UserCount = 0;
    NextRecordNo = 1;
    return LoadUserList();
}

bool LoadUserList()
{
    int i = 1;
    int r = 1;
    RetryCounter retry;
    for (;;) {
        bool atEnd = false;
        bool gotRecord = false;
        QByteArray bytes;
        // The end test goes on with the counter of the last read, as the read after it restarts.
        bool ok = retry.Run([&] { atEnd = UserListFile.Eof(); return true; });
        if (ok && !atEnd) {
            ok = retry.RunFresh([&] {
                gotRecord = UserListFile.Get(r, bytes);
                return true;
            });
        }
        if (!ok) {
            MsgBox(QStringLiteral("Error reading users"), MB::IconExclamation,
                   QStringLiteral("User Setup Error"));
            SetupEnded = true;
            return false;
        }
        if (atEnd || !gotRecord)
            break;
        UserTable[i] = UserRecord::fromBytes(bytes);
        if (UserTable[i].status != UserDeleted) {
            ++i;
            if (i > TableCapacity)
                SizeTable(TableCapacity + 5);
        }
        ++r;
    }
    UserCount = i - 1;
    NextRecordNo = i;
    return true;
}

QStringList UserListNames()
{
    QStringList names;
    for (int i = 1; i <= UserCount; ++i)
        names << UserTable[i].name;
    return names;
}

void ShowNameInUse(const QString& name)
{
    Beep();
    MsgBox(QStringLiteral("User Name ") + name + QStringLiteral(" Already in use"),
           MB::IconExclamation, QStringLiteral("Select Error"));
}

Selection SelectUser(int position, const QString& text)
{
    if (text.isEmpty() || position < 0 || position >= UserCount) {
        Beep();
        return Selection::Nothing;
    }
    const UserRecord& entry = UserTable[position + 1];
    if (entry.status != UserAdded) {
        ShowNameInUse(text);
        return Selection::Refused;
    }
    ChosenUserName = text;
    ChosenUserNumber = entry.recordNumber;
    UserChosen = true;
    return Selection::Chosen;
}
