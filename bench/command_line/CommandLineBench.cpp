// The command lines of the client and the setups as whole processes (start, library loading,
// the action, exit) beside the floor for such a process: a program that links only QtCore and
// does nothing. Each round runs the floor and every command once, so a change in the machine's
// load falls on all of them alike; each figure is the median over the rounds.
//   dbus-run-session -- bench_command_line [ROUNDS]
#include "e2e/Office.h"

#include "bench/RatioReporter.h"
#include "common/Constants.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct Command {
    const char* what;
    QString program;
    QStringList args;
    QString who;  // whose environment root it runs in
    std::vector<double> seconds;
};

// One run of a program with the environment of `who`, its output thrown away; the seconds from
// the start to its end, or a negative number when it did not end with status 0.
double TimedRun(const Office& office, const QString& program, const QStringList& args,
                const QString& who)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> env;
    for (const QString& e : office.environment(who).toStringList())
        env.push_back(e.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// As after a fetch of everything waiting: the receiver's read count catches up with its write
// count, so the sends of the next rounds always find free slots.
void MarkAllRead(const Office& office, int record)
{
    QFile list(office.serverFile(QStringLiteral("LUMETA.LMF")));
    if (!list.open(QIODevice::ReadWrite))
        return;
    UserRecord r = office.user(record);
    // Reading past the last slot takes the wrap flag off the write count.
    r.writeCount = int16_t(r.writeCount % WrapFlag);
    r.readCount = r.writeCount;
    list.seek(qint64(record - 1) * 45);
    list.write(r.toBytes());
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    Office office;
    office.createAll();
    // John's client runs (offscreen) for --get-messages; the sends go to Ann, whose client does
    // not run, so no note window starts during the rounds.
    office.startClient(QStringLiteral("john"));
    const QString johnsClient =
        office.installed(QStringLiteral("john"), QStringLiteral("kivora.exe"));
    const QString annsClient =
        office.installed(QStringLiteral("ann"), QStringLiteral("kivora.exe"));
    const QStringList getMessages{QStringLiteral("--get-messages")};
    if (!WaitUntil([&] { return TimedRun(office, johnsClient, getMessages, "john") >= 0; },
                   20000)) {
        std::fprintf(stderr, "bench_command_line: John's client did not answer; is there a "
                             "session bus (dbus-run-session)?\n");
        return 1;
    }

    const QString bin = QStringLiteral(VANTAMSG_BUILD_DIR);
    std::vector<Command> commands{
        {"kivora --send",
         annsClient,
         {"--send", "--to", "Ann Brown", "--from", "bench", "A note from the command line"},
         "ann",
         {}},
        {"kivora --users", annsClient, {"--users"}, "ann", {}},
        {"kivora --get-messages", johnsClient, getMessages, "john", {}},
        {"obrina --list",
         bin + "/server_setup/obrina",
         {"--server", "H:\\VANTAMSG", "--list"},
         "admin",
         {}},
        // An installation replaces the programs, so its rounds would measure the copy; the
        // start of its command-line form is what it shares with every other command.
        {"peluda --version", bin + "/workstation_setup/peluda", {"--version"}, "john", {}},
    };
    std::vector<double> bare;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(TimedRun(office, QStringLiteral(BARE_PROGRAM), {}, "ann"));
        for (Command& c : commands) {
            const double s = TimedRun(office, c.program, c.args, c.who);
            if (s < 0) {
                std::fprintf(stderr, "bench_command_line: %s failed\n", c.what);
                return 1;
            }
            c.seconds.push_back(s);
        }
        MarkAllRead(office, Office::Ann);
    }
    std::printf("%d rounds, medians; floor: a program that links only QtCore and does nothing\n",
                rounds);
    for (const Command& c : commands)
        RatioReporter::PrintRatio(c.what, Median(c.seconds), Median(bare), "(goal at most 1.5x)");
    return 0;
}
