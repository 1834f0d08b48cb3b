#pragma once
// An office's shared files, built from a table of users on a drive of a TestEnv, for the tests
// and benchmarks that run the programs' routines in this process (the end-to-end and load
// offices drive real processes and build their own):
//
//   TestOffice office(env, {{"SMITH"}, {"BROWN", UserAssigned, "BROW0002.LMI", 3, 1}});
//   TestOffice office(env, users, {.dir = "H:\\VANTAMSG\\", .vanta = true, .shared = SharedList::New});
//   office.record(2).writeCount;  office.setCounts(2, 5, 3);  office.storedMessage(2, 5);
//   office.deliver(state, 2, record);   // the client's own SendToUser, with its known users
#include "OfficeCounts.h"
#include "TestEnv.h"

#include "client/ClientState.h"
#include "client/Delivery.h"
#include "client/ErrorBoxes.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "platform/files/Profile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>
#include <string>
#include <utility>

// What came of a send, as its fronts take it: a failure's boxes are shown, in their order.
enum class Sent { Ok, ReceiverGone, Failed };
inline Sent AsShown(const Result<DeliveredTo, SendFailure>& sent)
{
    if (sent.ok())
        return Sent::Ok;
    ShowErrorBoxes(sent.error().messages);
    return sent.error().receiverGone ? Sent::ReceiverGone : Sent::Failed;
}

struct OfficeUser {
    OfficeUser(QString name, int16_t status = UserAssigned, QString messageFile = {},
               int16_t writeCount = 0, int16_t readCount = 0, bool fileMissing = false)
        : name(std::move(name)), status(status), messageFile(std::move(messageFile)),
          writeCount(writeCount), readCount(readCount), fileMissing(fileMissing)
    {
    }
    QString name;
    int16_t status;
    QString messageFile;  // empty: User<n-1>.LMI, as the server setup names them
    int16_t writeCount;
    int16_t readCount;
    bool fileMissing;  // the record names a file that is not there
};

// VMShare.ini: none, as a new server has it (NoUsers -1), or listing every user in order.
enum class SharedList { None, New, Everyone };

struct OfficeFiles {
    QString dir = QStringLiteral("S:\\OFFICE\\");
    bool vanta = false;  // VANTA.VTF, one record per user
    SharedList shared = SharedList::None;
};

class TestOffice {
public:
    // Writes the office: LUMETA.LMF with record n for the n-th user, the message files and, where
    // asked, VANTA.VTF and VMShare.ini. The drive is mapped when it is not yet.
    TestOffice(TestEnv& env, const QList<OfficeUser>& users, const OfficeFiles& files = {})
        : env_(env), dir_(files.dir)
    {
        if (!env.exists(dir_.left(3)))
            env.mapDrive(dir_.at(0).toLatin1());
        env.makeDir(dir_ + QStringLiteral("Message"));
        QByteArray list, vanta;
        for (int n = 1; n <= users.size(); ++n) {
            const OfficeUser& u = users[n - 1];
            UserRecord r;
            r.name = FixedField(u.name, UserNameWidth);
            r.recordNumber = int16_t(n);
            r.writeCount = u.writeCount;
            r.readCount = u.readCount;
            r.status = u.status;
            r.messageFile = FixedField(u.messageFile.isEmpty() ? DefaultFileName(n) : u.messageFile,
                                       MessageFileNameWidth);
            list += r.toBytes();
            if (!u.fileMissing)
                env.writeFile(messagePath(n, r), QByteArray());
            VantaUserRecord v;
            v.recordNumber = int16_t(n);
            v.userName = FixedField(u.name, UserNameWidth);
            v.text = FixedField(QStringLiteral("Out"), 128);
            v.status = u.status;
            vanta += v.toBytes();
        }
        env.writeFile(listPath(), list);
        if (files.vanta)
            env.writeFile(vantaPath(), vanta);
        if (files.shared == SharedList::New) {
            env.writeFile(sharedListPath(), QByteArray());
            platform::WritePrivateProfileString(QStringLiteral("Users List"),
                                                QStringLiteral("NoUsers"), QStringLiteral("-1"),
                                                sharedListPath());
        } else if (files.shared == SharedList::Everyone) {
            QByteArray lines = "NoUsers=" + QByteArray::number(users.size() - 1) + "\r\n";
            for (int n = 1; n <= users.size(); ++n)
                lines += "User" + QByteArray::number(n - 1) + '=' + users[n - 1].name.toLatin1()
                         + ',' + QByteArray::number(n) + "\r\n";
            writeSharedList(lines);
        }
    }
    // The office already on `dir`, to read and change.
    TestOffice(TestEnv& env, const QString& dir) : env_(env), dir_(dir) {}

    static QString DefaultFileName(int n)
    {
        return QStringLiteral("User%1.LMI").arg(n - 1, 4, 10, QLatin1Char('0'));
    }

    QString dir() const { return dir_; }
    QString listPath() const { return dir_ + QStringLiteral("LUMETA.LMF"); }
    QString vantaPath() const { return dir_ + QStringLiteral("VANTA.VTF"); }
    QString sharedListPath() const { return dir_ + QStringLiteral("VMShare.ini"); }
    QString messagePath(int r) const { return messagePath(r, record(r)); }

    // Record r as the file holds it now.
    UserRecord record(int r) const
    {
        return UserRecord::fromBytes(
            env_.readFile(listPath()).mid((r - 1) * UserRecordSize, UserRecordSize));
    }
    VantaUserRecord vantaRecord(int r) const
    {
        return VantaUserRecord::fromBytes(
            env_.readFile(vantaPath()).mid((r - 1) * VantaUserRecordSize, VantaUserRecordSize));
    }
    void setCounts(int r, int16_t write, int16_t read)
    {
        UserRecord rec = record(r);
        rec.writeCount = write;
        rec.readCount = read;
        putRecord(r, rec);
    }
    void setStatus(int r, int16_t status)
    {
        UserRecord rec = record(r);
        rec.status = status;
        putRecord(r, rec);
    }
    int unread(int r) const { return UnreadCount(record(r)); }

    // The raw text stored for message `slot` of user r.
    QByteArray storedMessage(int r, int slot) const
    {
        return SlotText(env_.readFile(messagePath(r)), slot);
    }

    QString sharedList() const { return QString::fromLatin1(env_.readFile(sharedListPath())); }
    // VMShare.ini with these lines of [Users List] and nothing else.
    void writeSharedList(const QByteArray& lines)
    {
        env_.writeFile(sharedListPath(), "[Users List]\r\n" + lines);
    }

    // Sends `record` to user r as the test's client does, through the client's own SendToUser:
    // the client must have loaded its known users from this office.
    Sent deliver(ClientState& state, int r, const QString& record) const
    {
        return SendToRecord(state, r, record);
    }
    static Sent SendToRecord(ClientState& state, int r, const QString& record)
    {
        const KnownUserList& users = state.Users;
        for (int16_t k = 0; k <= users.KnownUserCount && k < users.KnownUsers.size();
             ++k) {  // 0: the own user
            if (users.KnownUsers[k].recordNumber == r)
                return AsShown(SendToUser(state, k, record));
        }
        throw std::logic_error("deliver: record " + std::to_string(r)
                               + " is not among the client's known users");
    }

private:
    QString messagePath(int, const UserRecord& rec) const
    {
        return dir_ + QStringLiteral("Message\\") + rec.trimmedMessageFile();
    }
    // The same file rewritten, so that the files open on it see the change.
    void putRecord(int r, const UserRecord& rec)
    {
        QByteArray list = env_.readFile(listPath());
        list.replace((r - 1) * UserRecordSize, UserRecordSize, rec.toBytes());
        env_.writeFile(listPath(), list);
    }

    TestEnv& env_;
    QString dir_;
};

// For a fixture that is an office: its environment is made before the office's files.
struct OfficeEnv {
    TestEnv env;
};
