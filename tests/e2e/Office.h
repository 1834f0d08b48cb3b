#pragma once
// A whole office in a temporary directory, set up by the real programs: a share, an
// administrator's environment root where obrina creates the server directory and the users Ann
// Brown (record 1) and John Smith (record 2), and one environment root per workstation, each
// with the kit as drive A: and the share as drive H:, installed by peluda.
//
//   Office office;
//   office.kivora("ann", {"--send", "--to", "John Smith", "Hello"});
//   QProcess& john = office.startClient("john");
//   office.user(2).readCount ...
// Every process the office starts (also the viewers the clients start) ends with the office.
#include "OfficeProcesses.h"
#include "WaitUntil.h"
#include "common/UserRecord.h"
#include "platform/bus/Dde.h"
#include "platform/drives/DosPath.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The bus (DDE links, the instance name) needs an application object in the test process.
inline void EnsureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "e2e_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// This process works in another environment root for a while.
class InRoot {
public:
    explicit InRoot(const QString& root)
    {
        if (const char* old = std::getenv("VANTAMSG_PREFIX"))
            old_ = std::string(old);
        ::setenv("VANTAMSG_PREFIX", QFile::encodeName(root).constData(), 1);
        platform::ResetEnvironment();
    }
    ~InRoot()
    {
        if (old_)
            ::setenv("VANTAMSG_PREFIX", old_->c_str(), 1);
        else
            ::unsetenv("VANTAMSG_PREFIX");
        platform::ResetEnvironment();
    }

private:
    std::optional<std::string> old_;
};

struct ProgramRun {
    int status = -1;  // -1: did not end normally
    QString out, err;
};

inline std::ostream& operator<<(std::ostream& os, const ProgramRun& r)
{
    return os << "status " << r.status << ", stdout: " << r.out.toStdString()
              << ", stderr: " << r.err.toStdString();
}

class Office {
public:
    static constexpr int Ann = 1;  // record numbers in the user list
    static constexpr int John = 2;

    Office()
    {
        EnsureCoreApplication();
        if (!dir_.isValid())
            throw std::runtime_error("Office: no temporary directory");
        QDir(base()).mkpath(QStringLiteral("share"));
        for (const char* d : {"xdg/data", "xdg/config", "xdg/cache"})
            QDir(base()).mkpath(QString::fromLatin1(d));
    }
    ~Office()
    {
        for (auto& p : clients_) {
            p->kill();
            p->waitForFinished(5000);
        }
        EndProcessesBeneath(base());
        for (auto& [who, bus] : buses_) {
            bus->kill();
            bus->waitForFinished(5000);
        }
    }
    Office(const Office&) = delete;
    Office& operator=(const Office&) = delete;

    QString base() const { return dir_.path(); }
    QString share() const { return base() + QStringLiteral("/share"); }
    QString root(const QString& who) const { return base() + QLatin1Char('/') + who; }
    QString installed(const QString& who, const QString& file) const
    {
        return root(who) + QStringLiteral("/drive_c/VANTAMSG/") + file;
    }

    // Runs a program in the environment root of `who` and waits for it.
    ProgramRun run(const QString& program, const QStringList& args, const QString& who,
                   const QByteArray& input = {}) const
    {
        QProcess p;
        p.setProcessEnvironment(environment(who));
        p.start(program, args);
        if (!p.waitForStarted(10000))
            return {};
        p.write(input);
        p.closeWriteChannel();
        ProgramRun r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            r.err = QStringLiteral("did not finish");
            return r;
        }
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return r;
    }
    ProgramRun built(const QString& program, const QStringList& args, const QString& who) const
    {
        return run(QStringLiteral(VANTAMSG_BUILD_DIR "/") + program, args, who);
    }
    ProgramRun obrina(const QStringList& args) const
    {
        return built(QStringLiteral("server_setup/obrina"), args, QStringLiteral("admin"));
    }
    // The workstation's installed client, without its window.
    ProgramRun kivora(const QString& who, const QStringList& args,
                      const QByteArray& input = {}) const
    {
        return run(installed(who, QStringLiteral("kivora.exe")), args, who, input);
    }

    // The server directory H:\VANTAMSG with Ann Brown and John Smith.
    void createServer() const
    {
        mapDrive(QStringLiteral("admin"), QStringLiteral("h:"), share());
        const ProgramRun install =
            obrina({QStringLiteral("--install"), QStringLiteral("H:\\VANTAMSG")});
        ASSERT_EQ(install.status, 0) << install;
        for (const char* name : {"Ann Brown", "John Smith"}) {
            const ProgramRun add =
                obrina({QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"),
                        QStringLiteral("--add"), QString::fromLatin1(name)});
            ASSERT_EQ(add.status, 0) << add;
        }
    }
    // Runs peluda for the workstation `who` and `user`, the kit (a host directory) as A:.
    ProgramRun peluda(const QString& who, const QString& user,
                      const QString& kit = QStringLiteral(VANTAMSG_KIT_DIR)) const
    {
        mapDrive(who, QStringLiteral("a:"), kit);
        mapDrive(who, QStringLiteral("h:"), share());
        return built(QStringLiteral("workstation_setup/peluda"),
                     {QStringLiteral("--from"), QStringLiteral("A:\\"), QStringLiteral("--to"),
                      QStringLiteral("C:\\VANTAMSG"), QStringLiteral("--server"),
                      QStringLiteral("H:\\VANTAMSG"), QStringLiteral("--user"), user},
                     who);
    }
    // Installs the workstation `who` for `user` from the kit.
    void installWorkstation(const QString& who, const QString& user) const
    {
        const ProgramRun r = peluda(who, user);
        ASSERT_EQ(r.status, 0) << r;
    }
    void createAll() const
    {
        ASSERT_NO_FATAL_FAILURE(createServer());
        ASSERT_NO_FATAL_FAILURE(
            installWorkstation(QStringLiteral("ann"), QStringLiteral("Ann Brown")));
        ASSERT_NO_FATAL_FAILURE(
            installWorkstation(QStringLiteral("john"), QStringLiteral("John Smith")));
    }

    // The installed client of `who` with its window (offscreen), on the test's own bus.
    QProcess& startClient(const QString& who, const QStringList& args = {})
    {
        clients_.push_back(std::make_unique<QProcess>());
        QProcess& p = *clients_.back();
        p.setProcessEnvironment(environment(who));
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(installed(who, QStringLiteral("kivora.exe")), args);
        EXPECT_TRUE(p.waitForStarted(10000));
        return p;
    }

    QString serverFile(const QString& name) const
    {
        return share() + QStringLiteral("/VANTAMSG/") + name;
    }
    QByteArray read(const QString& hostPath) const
    {
        QFile f(hostPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray userList() const { return read(serverFile(QStringLiteral("LUMETA.LMF"))); }
    UserRecord user(int r) const { return UserRecord::fromBytes(userList().mid((r - 1) * 45, 45)); }
    QByteArray messageFile(int r) const
    {
        return read(serverFile(QStringLiteral("Message/") + user(r).trimmedMessageFile()));
    }
    // The text of message `slot` in the message file of user r.
    QByteArray storedMessage(int r, int slot) const
    {
        const QByteArray file = messageFile(r);
        const QByteArray entry = file.mid((slot - 1) * 8, 8);
        const int start = entry.left(4).toInt();
        const int end = entry.mid(4).toInt();
        return file.mid(start - 1, end - start);
    }

    // Gives the desktop of `who` a session bus of its own, as another workstation has: its
    // programs (the client, its viewers, --get-messages) meet there, not on the test's bus.
    void ownBus(const QString& who)
    {
        auto bus = std::make_unique<QProcess>();
        bus->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
        ASSERT_TRUE(bus->waitForStarted(10000));
        ASSERT_TRUE(
            WaitUntil([&] { return bus->canReadLine() || bus->state() == QProcess::NotRunning; }));
        const QString address = QString::fromLocal8Bit(bus->readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        busAddress_[who] = address;
        buses_[who] = std::move(bus);
    }
    // What item `item` of the note viewer on `topic` shows on the desktop of `who`; nullopt
    // while no viewer answers the topic.
    std::optional<QString> viewerItem(const QString& who, const QString& topic,
                                      const QString& item) const
    {
        const auto own = busAddress_.find(who);
        QDBusConnection bus =
            own == busAddress_.end()
                ? QDBusConnection::sessionBus()
                : QDBusConnection::connectToBus(own->second, QStringLiteral("office-") + who);
        const QString name = platform::DdeBusName(QStringLiteral("Lumeta"), topic);
        if (!bus.interface() || !bus.interface()->isServiceRegistered(name))
            return std::nullopt;
        QDBusMessage call = QDBusMessage::createMethodCall(
            name, QStringLiteral("/dde"), QStringLiteral("org.vantamsg.dde.Server"),
            QStringLiteral("Request"));
        call.setArguments({item});
        const QDBusMessage reply = bus.call(call, QDBus::Block, platform::DefaultLinkTimeoutMs());
        if (reply.type() != QDBusMessage::ReplyMessage)
            return std::nullopt;
        return reply.arguments().value(0).toString();
    }

    // The desktop of `who` shows its windows on a display server, not offscreen: the variables
    // its session sets (WAYLAND_DISPLAY, DISPLAY, XDG_SESSION_TYPE), the platform left to
    // the programs.
    void showOn(const QString& who, const QProcessEnvironment& session)
    {
        sessions_[who] = session;
    }

    QProcessEnvironment environment(const QString& who) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        const auto own = busAddress_.find(who);
        if (own != busAddress_.end())
            e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), own->second);
        e.insert(QStringLiteral("VANTAMSG_PREFIX"), root(who));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The installation's menu entry and anything Qt keeps stay in the office.
        e.insert(QStringLiteral("XDG_DATA_HOME"), base() + QStringLiteral("/xdg/data"));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), base() + QStringLiteral("/xdg/config"));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), base() + QStringLiteral("/xdg/cache"));
        e.remove(QStringLiteral("VANTAMSG_PRINT_FILE"));
        const auto session = sessions_.find(who);
        if (session != sessions_.end()) {
            for (const char* name :
                 {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY", "XDG_SESSION_TYPE"})
                e.remove(QLatin1String(name));
            e.insert(session->second);
        }
        return e;
    }

private:
    void mapDrive(const QString& who, const QString& drive, const QString& hostDir) const
    {
        const ProgramRun r = built(QStringLiteral("platform/msgdrive"),
                                   {QStringLiteral("map"), drive, hostDir}, who);
        ASSERT_EQ(r.status, 0) << r;
    }

    QTemporaryDir dir_;
    std::vector<std::unique_ptr<QProcess>> clients_;
    std::map<QString, std::unique_ptr<QProcess>> buses_;
    std::map<QString, QString> busAddress_;
    std::map<QString, QProcessEnvironment> sessions_;
};
