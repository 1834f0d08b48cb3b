#pragma once
// Test fixture of the client: a workstation and a server directory on real files in a private
// environment root, the client's settings pointing at them, and a main window on demand.
//
//   ClientOffice office;                         // users BROWN (own), SMITH, JONES
//   auto w = office.openWindow();                 // InitMainWindow has run on office.state
//   office.user(2).writeCount ...                 // record 2 as it is in LUMETA.LMF now
#include "TestEnv.h"
#include "TestApplication.h"

#include "client/ClientState.h"
#include "client/StartClient.h"
#include "client/posend.h"
#include "ui_posend.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QList>
#include <gtest/gtest.h>
#include <memory>


struct OfficeUser {
    QString name;
    int16_t status = UserAssigned;
    QString messageFile;
    int16_t writeCount = 0;
    int16_t readCount = 0;
};

class ClientOffice {
public:
    const QString programDir = QStringLiteral("C:\\VANTAMSG\\");
    const QString serverDir = QStringLiteral("H:\\MSGSRV\\");

    explicit ClientOffice(QList<OfficeUser> users = DefaultUsers(), bool pictures = true)
        : users_(std::move(users))
    {
        EnsureApplication();
        env.mapDrive('H');
        env.makeDir(programDir);
        env.makeDir(serverDir + QStringLiteral("Message"));
        platform::WriteProfileString(QStringLiteral("VantaMessage"), QStringLiteral("Directory"),
                           QStringLiteral("C:\\VANTAMSG"));
        setConfig(QStringLiteral("Config"), QStringLiteral("Directory"), QStringLiteral("H:\\MSGSRV"));
        setConfig(QStringLiteral("Config"), QStringLiteral("UserId"), QStringLiteral("Brown"));
        writeUserList();
        if (pictures)
            writePictures();
    }

    static QList<OfficeUser> DefaultUsers()
    {
        return {{QStringLiteral("BROWN"), UserAssigned, QStringLiteral("Brow0001.LMI")},
                {QStringLiteral("Smith"), UserAssigned, QStringLiteral("Smit0002.LMI")},
                {QStringLiteral("Jones"), UserAssigned, QStringLiteral("Jone0003.LMI")}};
    }

    // The client's settings as a start with the own user `userName` leaves them.
    void useSettings(const QString& userName = QStringLiteral("Brown"))
    {
        state.settings.ProgramDir = programDir;
        state.settings.ServerDir = serverDir;
        state.settings.UserName = userName;
        state.users.OwnUserTemplate = UserRecord();
        state.users.OwnUserTemplate.name = FixedField(platform::UCase(userName), UserNameWidth);
    }

    // A main window on `state` after its load; nullptr when the load ended the client.
    std::unique_ptr<posend> openWindow(const QString& userName = QStringLiteral("Brown"))
    {
        useSettings(userName);
        auto w = std::make_unique<posend>(state);
        if (!w->InitMainWindow())
            return nullptr;
        return w;
    }

    void setConfig(const QString& section, const QString& key, const QString& value)
    {
        platform::WritePrivateProfileString(section, key, value, programDir + QStringLiteral("VantaMsg.ini"));
    }

    QString userListPath() const { return serverDir + QStringLiteral("LUMETA.LMF"); }
    QString messagePath(int record) const
    {
        return serverDir + QStringLiteral("Message\\") + users_[record - 1].messageFile;
    }

    void writeUserList()
    {
        QByteArray bytes;
        for (int i = 0; i < users_.size(); ++i) {
            const OfficeUser& u = users_[i];
            UserRecord r;
            r.name = FixedField(u.name, UserNameWidth);
            r.recordNumber = int16_t(i + 1);
            r.writeCount = u.writeCount;
            r.readCount = u.readCount;
            r.status = u.status;
            r.messageFile = FixedField(u.messageFile, MessageFileNameWidth);
            bytes += r.toBytes();
            if (!u.messageFile.isEmpty() && !env.exists(messagePath(i + 1)))
                env.writeFile(messagePath(i + 1), QByteArray());
        }
        env.writeFile(userListPath(), bytes);
    }

    // Record r as it is in the file now.
    UserRecord user(int r) const
    {
        return UserRecord::fromBytes(env.readFile(userListPath()).mid((r - 1) * UserRecordSize,
                                                                      UserRecordSize));
    }
    void setStatus(int r, int16_t status)
    {
        QByteArray bytes = env.readFile(userListPath());
        PutInt16(bytes, (r - 1) * UserRecordSize + 31, status);
        env.writeFile(userListPath(), bytes);
    }

    // The text stored for message `slot` of user r.
    QByteArray storedMessage(int r, int slot) const
    {
        const QByteArray file = env.readFile(messagePath(r));
        const QByteArray entry = file.mid((slot - 1) * IndexEntrySize, IndexEntrySize);
        const int start = entry.left(4).toInt();
        const int end = entry.mid(4).toInt();
        return file.mid(start - 1, end - start);
    }

    // Small type pictures in the program directory, one colour each.
    void writePictures()
    {
        const char* names[] = {"MESSINFO.BMP", "MESSTELE.BMP", "MESSWARN.BMP", "MESSREMI.BMP",
                               "MESSURGE.BMP"};
        const Qt::GlobalColor colours[] = {Qt::blue, Qt::gray, Qt::green, Qt::magenta, Qt::red};
        for (int i = 0; i < 5; ++i) {
            QImage image(50, 50, QImage::Format_RGB32);
            image.fill(colours[i]);
            image.save(env.hostPath(programDir + QLatin1String(names[i])), "BMP");
        }
    }

    TestEnv env;
    ClientState state;               // after env: its user list file closes before the root goes

private:
    QList<OfficeUser> users_;
};
