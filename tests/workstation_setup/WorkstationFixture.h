#pragma once
// A private environment for one installation: drive C: of its own, a server directory on H:,
// an installation kit on A:, the application menu under the scratch directory.
#include "TestEnv.h"

#include "common/Constants.h"
#include "common/UserRecord.h"
#include "platform/Profile.h"
#include "workstation_setup/InstallState.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

// Readable test failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(" ; ").toStdString() << '}'; }

struct ServerUser {
    const char* name;
    int16_t status;
};

// Widgets need an application; one for the whole test process, on the offscreen platform.
inline void EnsureApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "workstation_setup_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class WorkstationFixture : public ::testing::Test {
protected:
    static constexpr const char* Server = "H:\\VANTAMSG\\";

    void SetUp() override
    {
        oldDataHome_ = qgetenv("XDG_DATA_HOME");
        hadDataHome_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (env.scratch() + QStringLiteral("/share")).toUtf8());
        env.mapDrive('H');
    }
    void TearDown() override
    {
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", oldDataHome_);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    // The server directory as the server setup leaves it: the two user files with one record
    // per user (record n for the n-th user), a message file each, "VMShare.ini" with NoUsers -1.
    void makeServer(const QList<ServerUser>& users, const QString& dir = QString::fromLatin1(Server))
    {
        QByteArray list, vanta;
        int16_t n = 0;
        for (const ServerUser& u : users) {
            ++n;
            UserRecord r;
            r.name = FixedField(QString::fromLatin1(u.name), UserNameWidth);
            r.recordNumber = n;
            r.status = u.status;
            r.messageFile = FixedField(QStringLiteral("User%1.LMI").arg(n - 1, 4, 10, QLatin1Char('0')),
                                       MessageFileNameWidth);
            list += r.toBytes();
            VantaUserRecord v;
            v.recordNumber = n;
            v.userName = FixedField(QString::fromLatin1(u.name), UserNameWidth);
            v.text = FixedField(QStringLiteral("Out"), 128);
            v.status = u.status;
            vanta += v.toBytes();
            env.writeFile(dir + QStringLiteral("Message\\") + r.messageFile.trimmed(), QByteArray());
        }
        env.makeDir(dir + QStringLiteral("Message"));
        env.writeFile(dir + QStringLiteral("LUMETA.LMF"), list);
        env.writeFile(dir + QStringLiteral("VANTA.VTF"), vanta);
        env.writeFile(dir + QStringLiteral("VMShare.ini"), QByteArray());
        platform::WritePrivateProfileString(QStringLiteral("Users List"), QStringLiteral("NoUsers"),
                                  QStringLiteral("-1"), dir + QStringLiteral("VMShare.ini"));
    }

    // A small installation kit in the DOS directory `dir`.
    void makeKit(const QString& dir, bool withViewer = true)
    {
        env.writeFile(dir + QStringLiteral("kivora.exe"), "#!/bin/sh\nexit 0\n");
        if (withViewer)
            env.writeFile(dir + QStringLiteral("lumeta.exe"), "viewer");
        env.writeFile(dir + QStringLiteral("MESSINFO.BMP"), "BM picture");
        env.writeFile(dir + QStringLiteral("Message.hlp"), "<html>help</html>");
        env.writeFile(dir + QStringLiteral("THREED.DLL"), "library");
    }

    UserRecord userRecord(int r, const QString& dir = QString::fromLatin1(Server)) const
    {
        return UserRecord::fromBytes(
            env.readFile(dir + QStringLiteral("LUMETA.LMF")).mid((r - 1) * UserRecordSize, UserRecordSize));
    }
    VantaUserRecord vantaRecord(int r, const QString& dir = QString::fromLatin1(Server)) const
    {
        return VantaUserRecord::fromBytes(env.readFile(dir + QStringLiteral("VANTA.VTF"))
                                              .mid((r - 1) * VantaUserRecordSize, VantaUserRecordSize));
    }
    void setStatus(int r, int16_t status, const QString& dir = QString::fromLatin1(Server))
    {
        QByteArray list = env.readFile(dir + QStringLiteral("LUMETA.LMF"));
        PutInt16(list, (r - 1) * UserRecordSize + 31, status);
        env.writeFile(dir + QStringLiteral("LUMETA.LMF"), list);
    }
    QString sharedList(const QString& dir = QString::fromLatin1(Server)) const
    {
        return QString::fromLatin1(env.readFile(dir + QStringLiteral("VMShare.ini")));
    }

    // The boxes shown, as "title|text".
    QStringList boxes() const
    {
        QStringList out;
        for (const auto& b : env.ui()->boxes)
            out << b.title + QLatin1Char('|') + b.text;
        return out;
    }

    TestEnv env;
    InstallState state;   // fresh for every test, as at program start; gone before env

private:
    QByteArray oldDataHome_;
    bool hadDataHome_ = false;
};
