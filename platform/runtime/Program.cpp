#include "platform/runtime/Program.h"

#include "platform/drives/DosPath.h"
#include "platform/runtime/RunError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <mutex>
#include <optional>
#include <unordered_map>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<QStringList>& recordedArguments()
{
    static std::optional<QStringList> args;
    return args;
}

}  // namespace

void SetCommandLine(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    recordedArguments() = args;
}

void SetCommandLine(const QStringList& args) { recordedArguments() = args; }

QString Command()
{
    if (recordedArguments())
        return recordedArguments()->join(u' ');
    if (QCoreApplication::instance())
        return QCoreApplication::arguments().mid(1).join(u' ');
    return {};
}

void ExecWindowProgram(const char* name, char** argv)
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::fprintf(stderr, "%s: cannot start %s: this program's own path is unknown: %s\n",
                     argv[0], name, std::strerror(errno));
        return;
    }
    const std::filesystem::path program(std::string(self, size_t(n)));
    const std::string file = name + program.extension().string();
    const std::filesystem::path dir = program.parent_path();
    const std::string candidates[] = {
        (dir / file).string(),
        (dir / VANTAMSG_PRIVATE_FROM_PROGRAM / file).lexically_normal().string()};
    // The first that exists is the one: a window program there that cannot start is not
    // passed over for another.
    for (const std::string& candidate : candidates) {
        ::execv(candidate.c_str(), argv);
        if (errno != ENOENT) {
            std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0], candidate.c_str(),
                         std::strerror(errno));
            return;
        }
    }
    std::fprintf(stderr, "%s: cannot start %s: neither %s nor %s exists\n", argv[0], file.c_str(),
                 candidates[0].c_str(), candidates[1].c_str());
}

namespace {

// The process id of the program's starter, as Shell passes it on.
const QByteArray StarterVariable = "VANTAMSG_STARTER";

// The programs Shell started that have not ended, each with a pidfd taken at its start: while
// it is here, its process id is that program's and no other's.
struct StartedPrograms {
    std::mutex lock;
    std::unordered_map<pid_t, int> watch;
};

StartedPrograms& Started()
{
    static auto* started = new StartedPrograms;  // never destroyed: a watch may end after main
    return *started;
}

// `pidfd` -1: a kernel without pidfds.
void ForgetEnded(pid_t pid, int pidfd)
{
    {
        std::lock_guard<std::mutex> held(Started().lock);
        Started().watch.erase(pid);
    }
    if (pidfd >= 0)
        ::close(pidfd);
}

// A started program is this process's child until it ends: its end is collected as it comes,
// so no ended program stays behind as a zombie while the starter runs.
void ReapWhenEnded(pid_t pid)
{
    const int ended = int(::syscall(SYS_pidfd_open, pid, 0));
    {
        std::lock_guard<std::mutex> held(Started().lock);
        Started().watch[pid] = ended;
    }
    if (ended < 0) {
        std::thread([pid] {
            ::waitpid(pid, nullptr, 0);
            ForgetEnded(pid, -1);
        }).detach();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        auto* notifier = new QSocketNotifier(ended, QSocketNotifier::Read, app);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, ended, pid] {
            siginfo_t info{};
            if (::waitid(idtype_t(P_PIDFD), id_t(ended), &info, WEXITED | WNOHANG) == 0
                && info.si_pid == 0)
                return;  // not ended after all
            // Off before the descriptor goes: a notifier still watching it would be polled on a
            // closed number, or on the next descriptor that gets it.
            notifier->setEnabled(false);
            notifier->deleteLater();
            ForgetEnded(pid, ended);
        });
        return;
    }
    std::thread([pid, ended] {
        siginfo_t info{};
        while (::waitid(idtype_t(P_PIDFD), id_t(ended), &info, WEXITED) != 0 && errno == EINTR) {
        }
        ForgetEnded(pid, ended);
    }).detach();
}

}  // namespace

QString DesktopEntryId(const QString& program) { return QStringLiteral("org.vantamsg.") + program; }

long Shell(const QString& dosCommandLine, int windowStyle)
{
    // The program is everything up to the first blank; blanks before it do not count.
    qsizetype start = 0;
    while (start < dosCommandLine.size() && dosCommandLine.at(start) == u' ')
        ++start;
    const QString line = dosCommandLine.mid(start);
    const qsizetype blank = line.indexOf(u' ');
    const QString program = blank < 0 ? line : line.left(blank);
    const QString rest = blank < 0 ? QString() : line.mid(blank + 1);
    if (program.isEmpty())
        throw RunError(RunErr::BadFileName, dosCommandLine);

    const QString host = HostPath(program, true);
    const QFileInfo info(host);
    if (!info.isFile() || !info.isExecutable())
        throw RunError(RunErr::PathFileAccess, program);

    // Spawned without copying this process (a fork of a client with its windows costs more than
    // the program's whole start) into a session of its own, so that a terminal's signals to the
    // starter do not end it. A started program is a window of its own: it must not hold the
    // starter's pipes open, or a script that reads a running client's output would wait until
    // every note is closed. Its log goes where the starter's goes (a terminal, a file, the
    // session's journal), unless that is such a pipe.
    const QByteArray file = QFile::encodeName(host);
    const QByteArray argument = rest.toLocal8Bit();
    std::vector<char*> argv{const_cast<char*>(file.constData())};
    if (!rest.isEmpty())
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    const QByteArray style = "VANTAMSG_WINDOW_STYLE=" + QByteArray::number(windowStyle);
    const QByteArray starter = StarterVariable + ('=' + QByteArray::number(::getpid()));
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VANTAMSG_WINDOW_STYLE=", 22) != 0
            && !QByteArray(*e).startsWith(StarterVariable + '='))
            envp.push_back(*e);
    envp.push_back(const_cast<char*>(style.constData()));
    envp.push_back(const_cast<char*>(starter.constData()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_addopen(&streams, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    struct stat standardError {};
    if (::fstat(STDERR_FILENO, &standardError) != 0 || S_ISFIFO(standardError.st_mode))
        posix_spawn_file_actions_addopen(&streams, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&streams, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);  // nothing ignored that the starter ignores
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed =
        ::posix_spawn(&pid, file.constData(), &streams, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&streams);
    posix_spawnattr_destroy(&attributes);
    if (failed || pid <= 0)
        throw RunError(RunErr::OutOfMemory, program);
    ReapWhenEnded(pid);
    return static_cast<long>(pid);
}

bool StartedProgramRuns(long pid)
{
    std::lock_guard<std::mutex> held(Started().lock);
    return Started().watch.count(pid_t(pid)) > 0;
}

int WatchStartedProgram(long pid)
{
    std::lock_guard<std::mutex> held(Started().lock);
    const auto it = Started().watch.find(pid_t(pid));
    return it == Started().watch.end() || it->second < 0 ? -1
                                                         : ::fcntl(it->second, F_DUPFD_CLOEXEC, 0);
}

bool SignalStartedProgram(long pid, int signal)
{
    std::lock_guard<std::mutex> held(Started().lock);
    const auto it = Started().watch.find(pid_t(pid));
    if (it == Started().watch.end())
        return false;
    // Without a pidfd the id is still this program's: its end has not been collected.
    return it->second < 0 ? ::kill(pid_t(pid), signal) == 0
                          : ::syscall(SYS_pidfd_send_signal, it->second, signal, nullptr, 0) == 0;
}

bool WhenStarterEnds(QObject* context, std::function<void()> ended)
{
    const pid_t parent = ::getppid();
    bool named = false;
    const int starter = qEnvironmentVariableIntValue(StarterVariable.constData(), &named);
    // A program whose starter has ended belongs to another parent already.
    auto endedAlready = [&] {
        QTimer::singleShot(0, context, std::move(ended));
        return true;
    };
    if (named && starter != parent)
        return endedAlready();
    const int watch = int(::syscall(SYS_pidfd_open, parent, 0));
    if (watch < 0)
        return errno == ESRCH ? endedAlready() : false;
    if (::getppid() != parent) {
        ::close(watch);
        return endedAlready();
    }
    auto* notifier = new QSocketNotifier(watch, QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, watch, ended = std::move(ended)] {
                         notifier->setEnabled(false);
                         notifier->deleteLater();
                         ::close(watch);
                         ended();
                     });
    return true;
}

}  // namespace platform
