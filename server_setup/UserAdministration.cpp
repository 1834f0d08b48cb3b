#include "server_setup/UserAdministration.h"

#include "common/Config.h"
#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"
#include "server_setup/MessageFileName.h"
#include "common/UserLiveness.h"
#include "setup_common/HourglassPointer.h"
#include "setup_common/ServerGuard.h"

#include <exception>

using namespace platform;

namespace {

// One record of a data file as it was before an add, so that a failed add can put the file
// back: the record's old bytes and the file's old length.
class RecordBackup {
public:
    // Nothing is read yet: length_ stays -1 until save, which makes restore do nothing for a file
    // the add never reached.
    RecordBackup(RandomFile& file, int r) : file_(file), r_(r) {}
    void save()
    {
        length_ = file_.Lof();
        file_.Get(r_, old_);
    }
    // Runs while another error is being handled, so it lets no exception out. The two steps are
    // tried separately, so that a failed rewrite does not prevent the cut.
    void restore() noexcept
    {
        if (length_ < 0)
            return;
        try {
            // The old bytes go back only if the file reached into this record. With 64-byte
            // records and r 3, an old length of 128 means there was no such record and only the
            // cut is needed.
            if (length_ > qint64(r_ - 1) * file_.RecordLength())
                file_.Put(r_, old_);
        } catch (const std::exception&) {
        }
        try {
            // Comes after the rewrite, since writing a whole record can lengthen a file that ended
            // partway through it.
            if (file_.Lof() > length_)
                file_.SetLength(length_);
        } catch (const std::exception&) {
        }
    }

private:
    RandomFile& file_;
    int r_;
    qint64 length_ = -1;
    QByteArray old_;
};

}  // namespace

// A running client outweighs the stored status. A number outside the four known ones is shown as
// it is, for example "status 9".
QString StatusInWords(int status, bool live)
{
    if (live)
        return QStringLiteral("in use");
    switch (status) {
    case UserDeleted: return QStringLiteral("deleted");
    case UserAdded: return QStringLiteral("added");
    case UserAssigned: return QStringLiteral("assigned");
    case UserInUse: return QStringLiteral("assigned");  // its client is no longer running
    default: return QStringLiteral("status ") + QString::number(status);
    }
}

Result<void> UserAdministration::CheckName(const QString& typedName)
{
    QString stored = typedName;
    while (stored.endsWith(QLatin1Char(' ')))
        stored.chop(1);
    if (stored.size() > UserNameWidth)
        return Failure{QStringLiteral("User Name longer than %1 characters").arg(UserNameWidth)};
    for (QChar c : typedName) {
        // The shared user list separates name and number with a comma.
        if (c == QLatin1Char(','))
            return Failure{QStringLiteral("User Name cannot contain a comma")};
        // The name travels as a field of the message record, whose separator is "@@".
        if (c == QLatin1Char('@'))
            return Failure{QStringLiteral("User Name cannot contain \"@\"")};
        if (c.category() == QChar::Other_Control)
            return Failure{QStringLiteral("User Name cannot contain control characters")};
    }
    if (!IsStorable(typedName))
        return Failure{QStringLiteral(
            "User Name cannot contain characters outside the Windows character set")};
    return {};
}

// Names compare without regard to case or surrounding blanks.
QString UserAdministration::NameKey(const QString& name) { return UCase(Trim(name)); }

// serverDir must already end in a backslash, as none is added before the directory name.
QString UserAdministration::MessagePath(const QString& fileName) const
{
    return serverDir + QLatin1String(MessageDirName) + QLatin1Char('\\') + fileName;
}

// Makes index usable in both tables, which must stay the same size. Entry 0 is unused, hence the
// extra one: index 11 raises a capacity of 10 to 15 and the size to 16.
void UserAdministration::GrowTable(int index)
{
    while (index > TableCapacity)
        TableCapacity += 5;
    if (UserTable.size() < TableCapacity + 1) {
        UserTable.resize(TableCapacity + 1);
        NameKeys.resize(TableCapacity + 1);
    }
}

Result<void> UserAdministration::Open(const QString& dir, Access access)
{
    Close();
    serverDir = dir;
    readOnly_ = access == Access::Read;
    TableCapacity = 10;
    NextRecordNo = 1;
    UserTable.clear();
    UserTable.resize(TableCapacity + 1);
    NameKeys.clear();
    NameKeys.resize(TableCapacity + 1);
    DeleteUserName.clear();
    ArrayPointers.clear();
    QString current = serverDir + QLatin1String(VantaUserFileName);
    try {
        VantaUserFile.Open(current, VantaUserRecordSize, access, Share::Shared);
        current = serverDir + QLatin1String(UserListFileName);
        UserListFile.Open(current, UserRecordSize, access, Share::Shared);
        LoadUsers();
    } catch (const RunError& e) {
        Close();
        return Failure{FileErrorText(e.number(), current), e.number()};
    }
    return {};
}

void UserAdministration::Close()
{
    if (UserListFile.IsOpen())
        UserListFile.Close();
    if (VantaUserFile.IsOpen())
        VantaUserFile.Close();
}

void UserAdministration::LoadUsers()
{
    // Goes on from the records already read, so that an add sees only what others added since.
    // One read of all of them: a read for each record costs a large office milliseconds.
    const int first = NextRecordNo;
    const QByteArray records = UserListFile.GetToEnd(first);
    const int count = int(records.size() / UserRecordSize);
    GrowTable(first + count);
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        UserTable[i] = UserRecord::fromBytes(QByteArray::fromRawData(
            records.constData() + qsizetype(k) * UserRecordSize, UserRecordSize));
        if (!readOnly_)
            NameKeys[i] = NameKey(UserTable[i].name);
    }
    NextRecordNo = first + count;
    if (!readOnly_)
        FillUserLists(first);
}

// Appends to both lists together. If record 2 of three is deleted, positions 0 and 1 hold the
// numbers 1 and 3.
void UserAdministration::FillUserLists(int first)
{
    for (int i = first; i < NextRecordNo; ++i) {
        if (UserTable[i].status != UserDeleted) {
            DeleteUserName << UserTable[i].name;
            ArrayPointers << Str(i);
        }
    }
}

// Deleted users do not count, so their names can be given out again. The answer is as fresh as the
// last LoadUsers, which is why AddUser calls that first.
bool UserAdministration::UserNameFree(const QString& name) const
{
    const QString wanted = NameKey(name);
    for (int i = 1; i < NextRecordNo; ++i) {
        if (UserTable[i].status != UserDeleted && NameKeys[i] == wanted)
            return false;
    }
    return true;
}

bool UserAdministration::IsLive(int r) const { return UserIsLive(serverDir, r); }

Result<void> UserAdministration::AddUser(const QString& typedName)
{
    HourglassPointer hourglass;
    // The client trims the name it reads: a name stored with blanks around it could never sign on.
    const QString name = Trim(typedName);
    if (Result<void> storable = CheckName(name); !storable.ok())
        return storable;
    QString current = serverDir + QLatin1String(UserListFileName);
    try {
        // Adds from every window and command line take their record numbers one at a time,
        // from the length of the file as it is now. The guard is released before the caller
        // shows a failure: a box waiting for its OK would hold up every other add.
        ServerGuard guard(serverDir, FarLock::AddGuard);
        LoadUsers();
        const Result<QString> fileName = NewUserFileName(name);
        if (!fileName.ok())
            return fileName.error();
        WriteNewUser(name, fileName.value(), current);
        return {};
    } catch (const RunError& e) {
        return Failure{FileErrorText(e.number(), current), e.number()};
    }
}

Result<QString> UserAdministration::NewUserFileName(const QString& name) const
{
    if (!UserNameFree(name))
        return Failure{QStringLiteral("User Name already exist")};
    if (NextRecordNo > MaxUserRecordNumber)
        return Failure{QStringLiteral("The user list is full: %1 holds at most %2 users, deleted "
                                      "ones included")
                           .arg(QLatin1String(UserListFileName))
                           .arg(MaxUserRecordNumber)};
    const QString fileName = FreeMessageFileName(name, NextRecordNo);
    if (fileName.isEmpty())
        return Failure{QStringLiteral("No message file name is free for ") + name
                       + QStringLiteral(": ")
                       + MessageFileNameChoices(name, NextRecordNo - 1).join(QStringLiteral(", "))
                       + QStringLiteral(" are taken")};
    return fileName;
}

QString UserAdministration::FreeMessageFileName(const QString& name, int n) const
{
    // A file no record names may be left from a user list restored from an older copy: its
    // old messages would go to the new user. Any entry of the name counts, in any case, also
    // one this program could not open.
    return MakeMessageFileName(name, n - 1, [this](const QString& choice) {
        for (int i = 1; i < NextRecordNo; ++i) {
            if (UserTable[i].trimmedMessageFile().compare(choice, Qt::CaseInsensitive) == 0)
                return true;
        }
        return !Dir(MessagePath(choice), DirKind::Any).isEmpty();
    });
}

void UserAdministration::WriteNewUser(const QString& name, const QString& fileName,
                                      QString& current)
{
    const int n = NextRecordNo;
    const QString messagePath = MessagePath(fileName);

    UserRecord user;
    user.name = FixedField(name, UserNameWidth);
    user.recordNumber = static_cast<int16_t>(n);
    user.status = UserAdded;
    user.messageFile = FixedField(fileName, MessageFileNameWidth);
    VantaUserRecord vanta;
    vanta.recordNumber = static_cast<int16_t>(n);
    vanta.userName = FixedField(name, UserNameWidth);
    vanta.value = 0;
    vanta.text = QStringLiteral("Out");
    vanta.status = UserAdded;

    // All or nothing: a record in one file without its twin in the other would be a user
    // that half exists.
    const bool messageFileIsNew = !FileExists(messagePath);
    RecordBackup userBefore(UserListFile, n), vantaBefore(VantaUserFile, n);
    current = messagePath;
    try {
        RandomFile messages;
        messages.Open(messagePath, UserRecordSize);
        messages.Close();
        current = serverDir + QLatin1String(UserListFileName);
        userBefore.save();
        UserListFile.Put(n, user.toBytes());
        current = serverDir + QLatin1String(VantaUserFileName);
        vantaBefore.save();
        VantaUserFile.Put(n, vanta.toBytes());
    } catch (const RunError&) {
        vantaBefore.restore();
        userBefore.restore();
        if (messageFileIsNew) {
            try {
                if (FileExists(messagePath))
                    Kill(messagePath);
            } catch (const std::exception&) {
            }
        }
        throw;
    }

    DeleteUserName << user.name;
    UserTable[n] = user;
    NameKeys[n] = NameKey(user.name);
    ArrayPointers << Str(n);
    NextRecordNo = n + 1;
    GrowTable(NextRecordNo);
}

Result<void> UserAdministration::DeleteUserRecords(int r)
{
    const bool known = r >= 1 && r < UserTable.size();
    const int number = known ? UserTable[r].recordNumber : r;
    bool lockedA = false, lockedB = false;
    bool deleted = false;
    try {
        if (!known)
            throw RunError(RunErr::BadFileNameOrNumber);
        QByteArray bytes;
        UserListFile.Lock(number);
        lockedA = true;
        UserListFile.Get(number, bytes);
        UserRecord user = UserRecord::fromBytes(bytes);
        // A stored 4 whose client died is no longer in use; a running client is, whatever
        // its record says yet.
        if (!IsLive(number)) {
            VantaUserFile.Lock(number);
            lockedB = true;
            VantaUserFile.Get(number, bytes);
            VantaUserRecord vanta = VantaUserRecord::fromBytes(bytes);
            if (vanta.status != UserInUse) {
                user.status = UserDeleted;
                UserListFile.Put(number, user.toBytes());
                UserListFile.Unlock(number);
                lockedA = false;
                vanta.status = UserDeleted;
                VantaUserFile.Put(number, vanta.toBytes());
                VantaUserFile.Unlock(number);
                lockedB = false;
                Kill(MessagePath(user.trimmedMessageFile()));
                deleted = true;
            }
        }
    } catch (const std::exception&) {
    }
    if (deleted)
        return {};

    try {
        if (lockedA)
            UserListFile.Unlock(number);
    } catch (const std::exception&) {
    }
    try {
        if (lockedB)
            VantaUserFile.Unlock(number);
    } catch (const std::exception&) {
    }
    return Failure{QStringLiteral("Cannot Delete User") + CR
                   + Trim(known ? UserTable[r].name : QString())
                   + QStringLiteral(" Currently in use")};
}

Result<void> UserAdministration::DeleteListEntry(int k)
{
    const int r = static_cast<int>(Val(ArrayPointers.value(k)));
    if (Result<void> deleted = DeleteUserRecords(r); !deleted.ok())
        return deleted;
    UserTable[r].status = UserDeleted;
    DeleteUserName.removeAt(k);
    ArrayPointers.removeAt(k);
    return {};
}
