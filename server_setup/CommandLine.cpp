#include "server_setup/CommandLine.h"

#include "common/Config.h"
#include "common/Utilities.h"
#include "platform/DosPath.h"

#include "platform/CommandLineOptions.h"
#include "platform/FileAccess.h"
#include "platform/Text.h"
#include "platform/Ui.h"
#include "server_setup/AdminButtons.h"
#include "server_setup/ServerInstall.h"
#include "server_setup/ServerSetupMessages.h"
#include "server_setup/SetupState.h"
#include "server_setup/UserAdministration.h"
#include "setup_common/DirectoryRoutines.h"
#include "setup_common/SetupMessages.h"

#include <QTextStream>
#include <cstdio>
#include <memory>

using namespace platform;

namespace {

enum Exit { Success = ExitDone, Failed = ExitFailed };

const char* const UsageText = "usage: obrina                       the windows\n"
                              "       obrina --install DIR [--group GROUP] [--readable-by-all]\n"
                              "       obrina --server DIR --add NAME\n"
                              "       obrina --server DIR --delete NAME [--yes]\n"
                              "       obrina --server DIR --list\n";

QTextStream& Out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& Err()
{
    static QTextStream s(stderr);
    return s;
}

int Malformed(const QString& why) { return ReportMalformedCall(QStringLiteral("obrina"), why); }

struct Call {
    QString install, server, add, remove, group;
    bool list = false, yes = false, readableByAll = false;
    int actions = 0;
};

// The drive as the drive list reports it, with the letter as typed (the answers repeat the
// directory as the person wrote it), and the directory without drive.
bool SplitDosDirectory(const QString& dir, QString& driveValue, QString& toDir)
{
    if (dir.size() < 2 || dir.at(1) != QLatin1Char(':') || !dir.at(0).isLetter()
        || dir.at(0).unicode() > 0x7f)
        return false;
    driveValue = dir.at(0) + DriveEntry(dir.at(0)).mid(1);
    toDir = dir.mid(2);
    if (toDir.isEmpty())
        toDir = QStringLiteral("\\");
    return true;
}

int Report(const Result<QString>& outcome, const QString& whenUnchanged)
{
    if (outcome.ok()) {
        Out() << Printable(outcome.value()) << "\n";
        Out().flush();
        return Success;
    }
    const QString& line = outcome.error().text;
    Err() << Printable(line.isEmpty() ? whenUnchanged : line) << "\n";
    Err().flush();
    return Failed;
}

// Refused before anything is created: a group that is not there, or that this account may not
// give a folder to.
bool RefuseGroup(const QString& group)
{
    bool member = false;
    if (group.isEmpty())
        return false;
    if (!GroupExists(group, &member))
        Err() << "obrina: there is no group " << group << " on this system; create it first"
              << " (groupadd " << group << ") and add the office's accounts to it\n";
    else if (!member)
        Err() << "obrina: this account (" << AccountName() << ") is not a member of group " << group
              << "; run obrina as root or as a member of the group\n";
    else
        return false;
    Err().flush();
    return true;
}

int Install(SetupState& state, const Call& call)
{
    const QString& dir = call.install;
    QString driveValue, toDir;
    if (!SplitDosDirectory(dir, driveValue, toDir))
        return Malformed(QStringLiteral("DIR must start with a drive letter and a colon"));
    if (RefuseGroup(call.group))
        return Failed;
    state.ShareGroup = call.group;
    state.ShareReadableByAll = call.readableByAll;
    if (const Result<void> drive =
            CheckServerDrive(driveValue, QLatin1String(FloppyInstallMessage));
        !drive.ok()) {
        ShowDriveRefusal(drive.error());
        return Failed;
    }
    if (const Result<void> made = InstallServerDirectory(state, toDir, driveValue); !made.ok()) {
        ShowInstallFailure(made.error());
        return Failed;
    }
    Out() << "Server directory " << state.ServerPath << " created ("
          << OwnerGroupMode(state.ServerPath) << ")\n";
    Out().flush();
    return Success;
}

QString ListLine(const QString& number, const QString& name, const QString& status,
                 const QString& written, const QString& read, const QString& file)
{
    return QStringLiteral("%1  %2  %3  %4 %5  %6\n")
        .arg(number, 4)
        .arg(name, -25)
        .arg(status, -8)
        .arg(written, 7)
        .arg(read, 7)
        .arg(file);
}

void List(const UserAdministration& admin)
{
    // The two counts are those of the user's message file: messages written to it and read.
    Out() << ListLine(QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Status"),
                      QStringLiteral("Written"), QStringLiteral("Read"),
                      QStringLiteral("Message file"));
    for (int i = 1; i < admin.NextRecordNo; ++i) {
        const UserRecord& u = admin.UserTable[i];
        Out() << ListLine(QString::number(u.recordNumber), Printable(u.trimmedName()),
                          StatusInWords(u.status, admin.IsLive(i)), QString::number(u.writeCount),
                          QString::number(u.readCount), Printable(u.trimmedMessageFile()));
    }
    Out().flush();
}

// The command line administers only a directory that the server setup created: the window
// creates missing data files, but a mistyped --server would leave empty files behind.
bool IsServerDirectory(const QString& dir)
{
    return FileExists(dir + QLatin1String(UserListFileName))
           && FileExists(dir + QLatin1String(SharedConfigFile))
           && IsDirectory(dir + QLatin1String(MessageDirName));
}

int Administer(SetupState& state, const Call& call)
{
    QString driveValue, toDir;
    if (!SplitDosDirectory(call.server, driveValue, toDir))
        return Malformed(QStringLiteral("DIR must start with a drive letter and a colon"));
    if (const Result<void> drive = CheckServerDrive(driveValue, QLatin1String(FloppyAdminMessage));
        !drive.ok()) {
        ShowDriveRefusal(drive.error());
        return Failed;
    }
    if (const Result<void> accepted = (call.list ? AcceptServerDirectoryToRead
                                                 : AcceptServerDirectory)(state, toDir, driveValue);
        !accepted.ok()) {
        ShowInstallationError(accepted.error());
        return Failed;
    }
    if (!IsServerDirectory(state.ServerPath)) {
        Err() << "obrina: " << state.ServerPath << " is not a server directory (it needs "
              << UserListFileName << ", " << SharedConfigFile << " and " << MessageDirName
              << "); create one with --install\n";
        Err().flush();
        return Failed;
    }
    UserAdministration admin;
    // A list only reads, so it works on a share mounted read-only too.
    if (const Result<void> opened =
            admin.Open(state.ServerPath, call.list ? Access::Read : Access::ReadWrite);
        !opened.ok()) {
        ShowInstallationError(opened.error());
        return Failed;
    }
    if (call.list) {
        List(admin);
        return Success;
    }
    if (!call.add.isNull())
        return Report(UserAddBut(admin, call.add), QString());

    const QString wanted = UCase(Trim(call.remove));
    int k = -1;
    for (int i = 0; i < admin.DeleteUserName.size() && k < 0; ++i) {
        if (UCase(Trim(admin.DeleteUserName[i])) == wanted)
            k = i;
    }
    if (k < 0 && !wanted.isEmpty()) {
        Err() << "User " << Printable(Trim(call.remove)) << " not found\n";
        Err().flush();
        return Failed;
    }
    return Report(UserDelBut(admin, k),
                  QStringLiteral("User ") + Trim(call.remove) + QStringLiteral(" not deleted"));
}

}  // namespace

int RunCommandLine(const QStringList& args)
{
    ProgramCommandLine line(QStringLiteral("obrina"), QLatin1String(UsageText),
                            {ValueOption("install", "DIR",
                                         "creates the server directory DIR, a DOS directory "
                                         "with its drive (H:\\VANTAMSG)"),
                             ValueOption("group", "GROUP",
                                         "with --install: gives the share to the office's group "
                                         "(a name or a number; default: this account's group), "
                                         "setgid, mode 2770"),
                             FlagOption("readable-by-all",
                                        "with --install: mode 2775 instead of 2770"),
                             ValueOption("server", "DIR", "the server directory to administer"),
                             ValueOption("add", "NAME", "adds the user NAME"),
                             ValueOption("delete", "NAME", "deletes the user NAME, after asking"),
                             FlagOption("yes", "answers Yes to the question of --delete"),
                             FlagOption("list", "lists the users with their counts and status")});
    if (const std::optional<int> status = line.parse(args))
        return *status;
    if (!line.words().isEmpty())
        return Malformed(QStringLiteral("unknown argument ") + line.words().front());
    Call call;
    for (const char* action : {"install", "add", "delete", "list"}) {
        const QString name = QString::fromLatin1(action);
        call.actions += int(line.values(name).size())
                        + (name == QLatin1String("list") && line.isSet(name) ? 1 : 0);
    }
    call.install =
        line.isSet(QStringLiteral("install")) ? line.value(QStringLiteral("install")) : QString();
    call.server =
        line.isSet(QStringLiteral("server")) ? line.value(QStringLiteral("server")) : QString();
    call.add = line.isSet(QStringLiteral("add")) ? line.value(QStringLiteral("add")) : QString();
    call.remove =
        line.isSet(QStringLiteral("delete")) ? line.value(QStringLiteral("delete")) : QString();
    call.list = line.isSet(QStringLiteral("list"));
    call.yes = line.isSet(QStringLiteral("yes"));
    call.group =
        line.isSet(QStringLiteral("group")) ? line.value(QStringLiteral("group")) : QString();
    call.readableByAll = line.isSet(QStringLiteral("readable-by-all"));
    if (call.actions != 1)
        return Malformed(QStringLiteral("give exactly one of --install, --add, --delete, --list"));
    if (!call.install.isNull() && !call.server.isNull())
        return Malformed(QStringLiteral("--install takes no --server"));
    if (call.install.isNull() && (line.isSet(QStringLiteral("group")) || call.readableByAll))
        return Malformed(QStringLiteral("--group and --readable-by-all go with --install"));
    if (line.isSet(QStringLiteral("group")) && call.group.isEmpty())
        return Malformed(QStringLiteral("--group needs a group name or number"));
    if (call.install.isNull() && call.server.isNull())
        return Malformed(QStringLiteral("--add, --delete and --list need --server DIR"));

    SetUserInterface(std::make_shared<ConsoleUi>(call.yes));
    SetupState state;
    return call.install.isNull() ? Administer(state, call) : Install(state, call);
}
