#pragma once
// A private environment for one installation: drive C: of its own, a server directory on H:,
// an installation kit on A:, the application menu under the scratch directory.
#include "TestApplication.h"
#include "TestEnv.h"
#include "TestOffice.h"

#include "common/Constants.h"
#include "common/UserRecord.h"
#include "platform/files/Profile.h"
#include "workstation_setup/InstallState.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

// Readable test failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(" ; ").toStdString() << '}';
}

struct ServerUser {
    const char* name;
    int16_t status;
};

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
    void makeServer(const QList<ServerUser>& users,
                    const QString& dir = QString::fromLatin1(Server))
    {
        QList<OfficeUser> table;
        for (const ServerUser& u : users)
            table << OfficeUser{QString::fromLatin1(u.name), u.status};
        const TestOffice written(env, table, {dir, true, SharedList::New});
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

    UserRecord userRecord(int r, const QString& dir = QString::fromLatin1(Server))
    {
        return TestOffice(env, dir).record(r);
    }
    VantaUserRecord vantaRecord(int r, const QString& dir = QString::fromLatin1(Server))
    {
        return TestOffice(env, dir).vantaRecord(r);
    }
    void setStatus(int r, int16_t status, const QString& dir = QString::fromLatin1(Server))
    {
        TestOffice(env, dir).setStatus(r, status);
    }
    QString sharedList(const QString& dir = QString::fromLatin1(Server))
    {
        return TestOffice(env, dir).sharedList();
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
    InstallState state;  // fresh for every test, as at program start; gone before env

private:
    QByteArray oldDataHome_;
    bool hadDataHome_ = false;
};
