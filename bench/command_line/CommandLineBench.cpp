// The command lines of the client and the setups as whole processes (start, library loading,
// the action, exit) beside the floor for such a process: a program that links only QtCore and
// does nothing. Each round runs the floor and every command once, so a change in the machine's
// load falls on all of them alike; each figure is the median over the rounds. The commands
// that read the user list run again in an office of 10,000 users beside one of 10.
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

// Grows the office to `users` users, as obrina's adds and peluda's assignments leave them:
// records, message files, VANTA.VTF records and VMShare.ini keys of users 3, 4, ...
void GrowOffice(const Office& office, int users)
{
    QFile list(office.serverFile(QStringLiteral("LUMETA.LMF")));
    QFile vanta(office.serverFile(QStringLiteral("VANTA.VTF")));
    QFile shared(office.serverFile(QStringLiteral("VMShare.ini")));
    if (!list.open(QIODevice::Append) || !vanta.open(QIODevice::Append)
        || !shared.open(QIODevice::ReadWrite))
        throw std::runtime_error("GrowOffice: the server files do not open");
    QByteArray keys = shared.readAll();
    const int listed = keys.count("\nUser");
    QByteArray records, vantaRecords, lines;
    for (int r = int(list.size() / UserRecordSize) + 1; r <= users; ++r) {
        UserRecord u;
        u.name = FixedField(QStringLiteral("Colleague %1").arg(r), UserNameWidth);
        u.recordNumber = int16_t(r);
        u.status = UserAssigned;
        u.messageFile = FixedField(QStringLiteral("C%1.LMI").arg(r, 7, 10, QLatin1Char('0')),
                                   MessageFileNameWidth);
        records += u.toBytes();
        QFile message(office.serverFile(QStringLiteral("Message/") + u.trimmedMessageFile()));
        if (!message.open(QIODevice::WriteOnly))
            throw std::runtime_error("GrowOffice: a message file cannot be made");
        VantaUserRecord v;
        v.recordNumber = int16_t(r);
        v.userName = u.name;
        v.text = FixedField(QStringLiteral("Out"), 128);
        v.status = UserAssigned;
        vantaRecords += v.toBytes();
        lines += "User" + QByteArray::number(r - 1) + '=' + u.trimmedName().toLatin1() + ','
                 + QByteArray::number(r) + "\r\n";
    }
    list.write(records);
    vanta.write(vantaRecords);
    const qsizetype count = keys.indexOf("NoUsers=");
    const qsizetype end = keys.indexOf("\r\n", count);
    keys.replace(count, end - count, "NoUsers=" + QByteArray::number(users - 1));
    if (!keys.endsWith("\r\n"))
        keys += "\r\n";
    keys += lines;
    shared.resize(0);
    shared.write(keys);
    if (listed != 2)
        std::fprintf(stderr, "GrowOffice: %d users were listed, not 2\n", listed);
}

std::vector<Command> ListCommands(const QString& annsClient)
{
    const QString bin = QStringLiteral(VANTAMSG_BUILD_DIR);
    return {
        {"kivora --send",
         annsClient,
         {"--send", "--to", "Ann Brown", "--from", "bench", "A note from the command line"},
         "ann",
         {}},
        {"kivora --users", annsClient, {"--users"}, "ann", {}},
        {"obrina --list",
         bin + "/server_setup/obrina",
         {"--server", "H:\\VANTAMSG", "--list"},
         "admin",
         {}},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    Office office, large;
    office.createAll();
    large.createAll();
    GrowOffice(office, 10);
    GrowOffice(large, 10000);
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
    std::vector<Command> commands = ListCommands(annsClient);
    commands.insert(commands.begin() + 2,
                    {"kivora --get-messages", johnsClient, getMessages, "john", {}});
    // An installation replaces the programs, so its rounds would measure the copy; the start
    // of its command-line form is what it shares with every other command.
    commands.push_back(
        {"peluda --version", bin + "/workstation_setup/peluda", {"--version"}, "john", {}});
    std::vector<Command> inLarge =
        ListCommands(large.installed(QStringLiteral("ann"), QStringLiteral("kivora.exe")));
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
        for (Command& c : inLarge) {
            const double s = TimedRun(large, c.program, c.args, c.who);
            if (s < 0) {
                std::fprintf(stderr, "bench_command_line: %s at 10,000 users failed\n", c.what);
                return 1;
            }
            c.seconds.push_back(s);
        }
        MarkAllRead(office, Office::Ann);
        MarkAllRead(large, Office::Ann);
    }
    std::printf("%d rounds, medians; floor: a program that links only QtCore and does nothing\n",
                rounds);
    for (const Command& c : commands)
        RatioReporter::PrintRatio(c.what, Median(c.seconds), Median(bare), "(goal at most 1.5x)");
    std::printf("\nat 10,000 users against the same command at 10\n");
    for (const Command& c : inLarge) {
        const Command* small = nullptr;
        for (const Command& s : commands)
            if (std::string(s.what) == c.what)
                small = &s;
        RatioReporter::PrintRatio(c.what, Median(c.seconds), Median(small->seconds),
                                  std::string(c.what) == "kivora --send" ? "(goal at most 1.5x)"
                                                                         : "(goal at most 2x)");
    }
    return 0;
}
