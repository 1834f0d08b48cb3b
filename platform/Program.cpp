#include "platform/Program.h"

#include "platform/DosPath.h"
#include "platform/RunError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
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

void ExecBesideThisProgram(const char* name, char** argv)
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program = name;
    if (n > 0) {
        const std::string path(self, size_t(n));
        const size_t slash = path.rfind('/');
        const std::string own = path.substr(slash + 1);
        const size_t dot = own.rfind('.');
        program = path.substr(0, slash + 1) + name
                  + (dot == std::string::npos ? std::string() : own.substr(dot));
    }
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0], program.c_str(),
                 std::strerror(errno));
}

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

    QProcess process;
    process.setProgram(host);
    process.setArguments(rest.isEmpty() ? QStringList() : QStringList{rest});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTAMSG_WINDOW_STYLE"), QString::number(windowStyle));
    process.setProcessEnvironment(env);
    // A started program is a window of its own: it must not hold the starter's pipes open, or a
    // script that reads a running client's output would wait until every note is closed. Its log
    // goes where the starter's goes (a terminal, a file, the session's journal), unless that is
    // such a pipe.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    struct stat standardError {};
    if (::fstat(STDERR_FILENO, &standardError) != 0 || S_ISFIFO(standardError.st_mode))
        process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0)
        throw RunError(RunErr::OutOfMemory, program);
    return static_cast<long>(pid);
}

}  // namespace platform
