#pragma once
// Shared by the tests of this folder: the application object, the session-bus check and peer
// processes (the platform_ipc_peer program) whose output lines the tests wait for.
#include "WaitUntil.h"
#include "TestApplication.h"
#include "TestEnv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Names on the bus are unique per test process: ctest runs tests side by side in one session.
inline QString UniqueName(const char* base)
{
    return QString::fromLatin1(base) + QString::number(QCoreApplication::applicationPid());
}

class Peer {
public:
    explicit Peer(const QStringList& args)
    {
        process_.setProgram(QStringLiteral(IPC_PEER));
        process_.setArguments(args);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~Peer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    // Waits for the output line `line` (events keep running meanwhile).
    bool waitForLine(const QString& line, int ms = 10000)
    {
        return WaitUntil(
            [&] {
                readLines();
                return lines_.contains(line);
            },
            ms);
    }
    bool waitForExit(int ms = 10000)
    {
        const bool ended = WaitUntil([&] { return process_.state() == QProcess::NotRunning; }, ms);
        readLines();
        return ended;
    }
    const QStringList& lines()
    {
        readLines();
        return lines_;
    }

private:
    void readLines()
    {
        while (process_.canReadLine())
            lines_ << QString::fromUtf8(process_.readLine()).trimmed();
    }
    QProcess process_;
    QStringList lines_;
};

class BusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no D-Bus session bus: run the tests under dbus-run-session";
    }
    // A peer that has printed "ready" (a DDE server queued for its topic).
    Peer& startServer(const QString& application, const QString& topic, const QString& id)
    {
        peers_.push_back(std::make_unique<Peer>(QStringList{"dde", application, topic, id}));
        Peer& peer = *peers_.back();
        EXPECT_TRUE(peer.waitForLine(QStringLiteral("ready")))
            << peer.lines().join(u'|').toStdString();
        return peer;
    }
    Peer& startPeer(const QStringList& args)
    {
        peers_.push_back(std::make_unique<Peer>(args));
        return *peers_.back();
    }

    TestEnv env;
    std::vector<std::unique_ptr<Peer>> peers_;
};
