#include "workstation_setup/CommandLine.h"

#include "platform/DosPath.h"
#include "platform/Ui.h"
#include "workstation_setup/EntryChecks.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/UserList.h"

#include <cstdio>

const char* const CommandLineUsage =
    "usage: peluda [--from DIR] [--to DIR] --server DIR --user NAME\n"
    "  --from DIR    the installation files (default A:\\)\n"
    "  --to DIR      the program directory of this workstation (default C:\\VantaMsg)\n"
    "  --server DIR  the server directory set up with obrina, with its drive (H:\\VANTAMSG)\n"
    "  --user NAME   your user name as the server lists it\n"
    "Without arguments peluda opens its windows.\n";

bool ParseCommandLine(const QStringList& args, CommandLineOptions& options, QString& error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        QString* target = nullptr;
        if (a == QLatin1String("--from"))
            target = &options.from;
        else if (a == QLatin1String("--to"))
            target = &options.to;
        else if (a == QLatin1String("--server"))
            target = &options.server;
        else if (a == QLatin1String("--user"))
            target = &options.user;
        if (!target) {
            error = QStringLiteral("unknown argument: ") + a;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = a + QStringLiteral(" needs a value");
            return false;
        }
        *target = args.at(++i);
    }
    if (options.server.isEmpty() || options.user.trimmed().isEmpty()) {
        error = QStringLiteral("--server and --user are needed");
        return false;
    }
    return true;
}

void CommandLineDialogs::AskPath(const QString& caption, const QString&,
                                 const QString& fieldLabel, const QString& defaultDrive,
                                 const QString&, QString& path, QString& button)
{
    const bool source = fieldLabel == QLatin1String("Install From:");
    bool& asked = source ? sourceAsked_ : destinationAsked_;
    button = QStringLiteral("exit");
    if (asked)
        return;
    asked = true;
    if (CheckPathEntry(source ? options_.from : options_.to, defaultDrive, fieldLabel, caption,
                       path))
        button = QStringLiteral("continue");
}

void CommandLineDialogs::AskServerDir()
{
    ServerAccepted = false;
    if (serverAsked_)
        return;
    serverAsked_ = true;

    // The drive goes to the drive list, the rest to the directory field, as typed in the window.
    QString drive, dir = options_.server.trimmed();
    if (dir.size() >= 2 && dir.at(1) == QLatin1Char(':')) {
        drive = dir.left(2);
        dir = dir.mid(2);
    } else {
        drive = QString(CurDrive()) + QLatin1Char(':');
    }
    if (!ServerDriveAllowed(drive) || !SubmitServerDir(drive, dir))
        return;

    const QStringList names = UserListNames();
    const QString wanted = options_.user.trimmed();
    int position = -1;
    for (int i = 0; i < names.size() && position < 0; ++i) {
        if (names.at(i).trimmed() == wanted)
            position = i;
    }
    if (position < 0) {
        Beep();
        MsgBox(QStringLiteral("User Name ") + wanted + QStringLiteral(" is not in the user list"),
               MB::IconExclamation, QStringLiteral("Select Error"));
        return;
    }
    SelectUser(position, names.at(position));
}

int RunCommandLine(const QStringList& args)
{
    CommandLineOptions options;
    QString error;
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(CommandLineUsage, stdout);
        return 0;
    }
    if (!ParseCommandLine(args, options, error)) {
        std::fprintf(stderr, "peluda: %s\n%s", qPrintable(error), CommandLineUsage);
        return 2;
    }
    ResetInstallState();
    CommandLineDialogs dialogs(options);
    const int status = RunInstallation(dialogs);
    CloseUserList();
    return status;
}
