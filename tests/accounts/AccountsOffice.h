#pragma once
// An office whose people are Unix accounts of their own, as on workstations sharing one NFS
// export: each program runs in a child process that has taken the account's groups, group and
// user (setgroups, setgid, setuid) with the umask 022 of a fresh login. Every account has its
// own home, environment root, runtime folder and, for a running client, session bus; the share
// and the programs, installed from the build as the package installs them, lie under a folder
// every account may pass through (the build's own folder may not be one). Needs root; the tests
// skip otherwise.
//
//   AccountsOffice office;
//   office.add({"ann", 47102, 47102, {47100}});
//   office.run("ann", "peluda", {...});
#include "OfficeProcesses.h"
#include "WaitUntil.h"
#include "common/Constants.h"
#include "common/UserRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <grp.h>
#include <pwd.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct Account {
    QString who;
    uid_t uid;
    gid_t gid;                  // the account's own group
    std::vector<gid_t> groups;  // further groups (the office's)
};

struct AccountRun {
    int status = -1;  // -1: did not end normally
    QString out, err;
};

inline std::ostream& operator<<(std::ostream& os, const AccountRun& r)
{
    return os << "status " << r.status << ", stdout: " << r.out.toStdString()
              << ", stderr: " << r.err.toStdString();
}

class AccountsOffice {
public:
    AccountsOffice()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "accounts_tests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        QByteArray pattern = "/tmp/vantamsg-accounts.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("AccountsOffice: no temporary directory");
        base_ = QFile::decodeName(pattern);
        // Every account passes through to its home and to the share.
        ::chmod(pattern.constData(), 0755);
        QDir(base_).mkpath(QStringLiteral("share"));
        QDir(base_).mkpath(QStringLiteral("home"));
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(VANTAMSG_BUILD_DIR),
                       QStringLiteral("--prefix"), prefix()});
        if (!install.waitForFinished(300000) || install.exitStatus() != QProcess::NormalExit
            || install.exitCode() != 0)
            throw std::runtime_error("AccountsOffice: the build did not install: "
                                     + install.readAll().toStdString());
    }
    ~AccountsOffice()
    {
        for (auto& p : processes_) {
            p->kill();
            p->waitForFinished(5000);
        }
        EndProcessesBeneath(base_);
        for (auto& [who, bus] : buses_) {
            bus->kill();
            bus->waitForFinished(5000);
        }
        QDir(base_).removeRecursively();
    }
    AccountsOffice(const AccountsOffice&) = delete;
    AccountsOffice& operator=(const AccountsOffice&) = delete;

    QString base() const { return base_; }
    QString share() const { return base_ + QStringLiteral("/share"); }
    // The installed tree: programs in bin, the installation kit in lib/vantamsg/kit.
    QString prefix() const { return base_ + QStringLiteral("/usr"); }
    QString kit() const { return prefix() + QStringLiteral("/lib/vantamsg/kit"); }
    QString home(const QString& who) const { return base_ + QStringLiteral("/home/") + who; }
    QString root(const QString& who) const { return home(who) + QStringLiteral("/.vantamsg"); }
    QString serverFile(const QString& name) const
    {
        return share() + QStringLiteral("/VANTAMSG/") + name;
    }
    UserRecord user(int r) const
    {
        QFile f(serverFile(QStringLiteral("LUMETA.LMF")));
        return UserRecord::fromBytes(f.open(QIODevice::ReadOnly) ? f.readAll().mid((r - 1) * 45, 45)
                                                                 : QByteArray());
    }

    // The account, known to the system's databases as vantamsg-WHO (a session bus wants its
    // name), with a home of its own, 0700, and its runtime folder. Accounts made once are left
    // for later runs: tests running side by side may use them.
    void add(const Account& a)
    {
        if (!::getgrgid(a.gid))
            Tool(QStringLiteral("groupadd"), {QStringLiteral("-g"), QString::number(a.gid),
                                              QStringLiteral("vantamsg-") + a.who});
        if (!::getpwuid(a.uid))
            Tool(QStringLiteral("useradd"),
                 {QStringLiteral("-M"), QStringLiteral("-N"), QStringLiteral("-u"),
                  QString::number(a.uid), QStringLiteral("-g"), QString::number(a.gid),
                  QStringLiteral("-s"), QStringLiteral("/usr/sbin/nologin"), QStringLiteral("-d"),
                  QStringLiteral("/nonexistent"), QStringLiteral("vantamsg-") + a.who});
        if (!::getgrgid(a.gid) || !::getpwuid(a.uid))
            throw std::runtime_error("AccountsOffice: cannot make account " + a.who.toStdString());
        accounts_[a.who] = a;
        for (const QString& dir : {home(a.who), home(a.who) + QStringLiteral("/run")}) {
            const QByteArray d = QFile::encodeName(dir);
            if (::mkdir(d.constData(), 0700) != 0 || ::chown(d.constData(), a.uid, a.gid) != 0)
                throw std::runtime_error("AccountsOffice: cannot make " + d.toStdString());
        }
    }
    // The account's further groups from now on (an account taken out of the office's group).
    void setGroups(const QString& who, std::vector<gid_t> groups)
    {
        accounts_.at(who).groups = std::move(groups);
    }
    // The account owns `hostDir` (the administrator the share's parent).
    void give(const QString& hostDir, const QString& who) const
    {
        const Account& a = accounts_.at(who);
        if (::chown(QFile::encodeName(hostDir).constData(), a.uid, a.gid) != 0)
            throw std::runtime_error("AccountsOffice: chown failed");
    }

    // An installed program ("peluda"), or a host path, run as `who` until it ends.
    AccountRun run(const QString& who, const QString& program, const QStringList& args) const
    {
        QProcess p;
        prepare(p, who);
        p.start(program.startsWith(QLatin1Char('/')) ? program
                                                     : prefix() + QStringLiteral("/bin/") + program,
                args);
        AccountRun r;
        if (!p.waitForStarted(10000))
            return r;
        p.closeWriteChannel();
        if (!p.waitForFinished(120000)) {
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
    AccountRun mapDrive(const QString& who, const QString& drive, const QString& hostDir) const
    {
        return run(who, QStringLiteral("msgdrive"), {QStringLiteral("map"), drive, hostDir});
    }
    // The client installed on the workstation of `who`.
    QString installedClient(const QString& who) const
    {
        return root(who) + QStringLiteral("/drive_c/VANTAMSG/kivora.exe");
    }

    // A session bus of the account's own, as its desktop has, and its client with the window
    // (offscreen) on it.
    void startClient(const QString& who)
    {
        auto bus = std::make_unique<QProcess>();
        prepare(*bus, who);
        bus->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
        if (!bus->waitForStarted(10000) || !WaitUntil([&] {
                return bus->canReadLine() || bus->state() == QProcess::NotRunning;
            }))
            throw std::runtime_error("AccountsOffice: no session bus");
        busAddress_[who] = QString::fromLocal8Bit(bus->readLine()).trimmed();
        buses_[who] = std::move(bus);
        processes_.push_back(std::make_unique<QProcess>());
        QProcess& client = *processes_.back();
        prepare(client, who);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(installedClient(who), {});
        if (!client.waitForStarted(10000))
            throw std::runtime_error("AccountsOffice: the client did not start");
    }

    // The office's group, made when missing.
    static void AddGroup(gid_t gid, const QString& name)
    {
        if (!::getgrgid(gid))
            Tool(QStringLiteral("groupadd"), {QStringLiteral("-g"), QString::number(gid), name});
        if (!::getgrgid(gid))
            throw std::runtime_error("AccountsOffice: cannot make group " + name.toStdString());
    }

private:
    // One made by a test beside this one at the same moment fails here and is there after.
    static void Tool(const QString& program, const QStringList& args)
    {
        QProcess::execute(program, args);
    }

    void prepare(QProcess& p, const QString& who) const
    {
        const Account a = accounts_.at(who);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        const auto own = busAddress_.find(who);
        if (own != busAddress_.end())
            e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), own->second);
        else  // the test's bus is root's, no other account's
            e.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        e.insert(QStringLiteral("HOME"), home(who));
        e.insert(QStringLiteral("USER"), who);
        e.insert(QStringLiteral("VANTAMSG_PREFIX"), root(who));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home(who) + QStringLiteral("/run"));
        e.insert(QStringLiteral("XDG_DATA_HOME"), home(who) + QStringLiteral("/data"));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home(who) + QStringLiteral("/config"));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), home(who) + QStringLiteral("/cache"));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.remove(QStringLiteral("VANTAMSG_PRINT_FILE"));
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(home(who));
        p.setChildProcessModifier([a] {
            std::vector<gid_t> groups{a.gid};
            groups.insert(groups.end(), a.groups.begin(), a.groups.end());
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(a.gid) != 0
                || ::setuid(a.uid) != 0)
                ::_exit(126);
            ::umask(022);
        });
    }

    QString base_;
    std::map<QString, Account> accounts_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::map<QString, std::unique_ptr<QProcess>> buses_;
    std::map<QString, QString> busAddress_;
};
