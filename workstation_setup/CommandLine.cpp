/*
 * Runs the workstation setup from its command line: the options are parsed, checked together and
 * then stand in for a person's answers while RunInstallation puts its questions to
 * CommandLineDialogs. The paths and the server directory are each answered once, and a repeated
 * question gets no answer. One InstallState carries the outcome from the installation, or from
 * reading the installed client, to the autostart step, which runs only after success.
 */
#include "workstation_setup/CommandLine.h"

#include "platform/runtime/CommandLineOptions.h"
#include "platform/drives/DosPath.h"
#include "workstation_setup/DesktopEntry.h"
#include "platform/runtime/Ui.h"
#include "workstation_setup/EntryChecks.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/UserList.h"
#include "workstation_setup/WorkstationMessages.h"

#include <cstdio>

using namespace platform;

const char* const CommandLineUsage =
    "usage: peluda                       the windows\n"
    "       peluda [--from DIR] [--to DIR] --server DIR --user NAME [--autostart]\n"
    "       peluda --autostart           the installed client starts at every login\n";

// On false, `error` holds the reason and `options` may already be partly filled.
bool ParseCommandLine(const ProgramCommandLine& line, CommandLineOptions& options, QString& error)
{
    if (!line.words().isEmpty()) {
        error = QStringLiteral("unknown argument: ") + line.words().front();
        return false;
    }
    const std::pair<const char*, QString*> fields[] = {{"from", &options.from},
                                                       {"to", &options.to},
                                                       {"server", &options.server},
                                                       {"user", &options.user}};
    bool anyInstallOption = false;
    for (const auto& [name, field] : fields) {
        const QStringList values = line.values(QLatin1String(name));
        if (values.size() > 1) {
            error = QStringLiteral("--") + QLatin1String(name) + QStringLiteral(" is given twice");
            return false;
        }
        if (!values.isEmpty()) {
            *field = values.front();
            // Giving the option is what counts here, not its text; empty values are caught by the
            // check below.
            anyInstallOption = true;
        }
    }
    options.autostart = line.isSet(QStringLiteral("autostart"));
    // Only `--autostart` by itself skips the installation. With `--autostart --to DIR` it is still
    // an installation and needs a server and a user, and so does a line with no options.
    options.install = anyInstallOption || !options.autostart;
    if (options.install && (options.server.isEmpty() || options.user.trimmed().isEmpty())) {
        error = QStringLiteral("--server and --user are needed");
        return false;
    }
    return true;
}

std::optional<QString> CommandLineDialogs::AskPath(const PathQuestion& question)
{
    // The label's exact text tells the two questions apart; any other label is answered with the
    // destination.
    const bool source = question.fieldLabel == QLatin1String("Install From:");
    bool& asked = source ? sourceAsked_ : destinationAsked_;
    // The option cannot change between calls, so a caller that repeats the question after a
    // refusal would get the same refused path without end.
    if (asked)
        return std::nullopt;
    asked = true;
    const Result<QString> path = CheckPathEntry(source ? options_.from : options_.to,
                                                question.defaultDrive, question.fieldLabel);
    if (!path.ok()) {
        ShowPathFailure(path.error(), question.caption);
        return std::nullopt;
    }
    return path.value();
}

void CommandLineDialogs::AskServerDir(InstallState& state)
{
    // Cleared before the first return, so a repeated call also leaves the server not accepted.
    state.ServerAccepted = false;
    if (serverAsked_)
        return;
    serverAsked_ = true;

    // The drive goes to the drive list, the rest to the directory field, as typed in the window.
    QString drive, dir = options_.server.trimmed();
    // "H:\VANTAMSG" splits into "H:" and "\VANTAMSG"; "\VANTAMSG" alone stays whole and takes the
    // current drive.
    if (dir.size() >= 2 && dir.at(1) == QLatin1Char(':')) {
        drive = dir.left(2);
        dir = dir.mid(2);
    } else {
        drive = QString(CurDrive()) + QLatin1Char(':');
    }
    if (const Result<void> allowed = ServerDriveAllowed(drive); !allowed.ok()) {
        ShowDriveRefusal(allowed.error());
        return;
    }
    if (const Result<void> submitted = SubmitServerDir(state, drive, dir); !submitted.ok()) {
        ShowSetupFailure(submitted.error());
        return;
    }

    const QStringList names = UserListNames(state);
    const QString wanted = options_.user.trimmed();
    // -1 means no match. The first match ends the loop, and the comparison ignores outer blanks
    // but not case: "Ann " in the list matches `--user Ann`, "ann" does not.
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
    // Passes the name as the list holds it, blanks included, together with its position.
    if (const Result<void> chosen = SelectUser(state, position, names.at(position)); !chosen.ok())
        ShowSetupFailure(chosen.error());
}

void CommandLineDialogs::ShowSuccess()
{
    std::printf("%s\n", SuccessText);
    // Output to a pipe or file is buffered, so the line could otherwise appear only at the
    // program's end.
    std::fflush(stdout);
}

int RunCommandLine(const QStringList& args)
{
    ProgramCommandLine line(
        QStringLiteral("peluda"), QLatin1String(CommandLineUsage),
        {ValueOption("from", "DIR", "the installation files (default A:\\)"),
         ValueOption("to", "DIR",
                     "this workstation's program directory (default "
                     "C:\\VantaMsg)"),
         ValueOption("server", "DIR",
                     "the server directory set up with obrina, with its "
                     "drive (H:\\VANTAMSG)"),
         ValueOption("user", "NAME", "your user name as the server lists it"),
         FlagOption("autostart", "adds the installed client to your login programs "
                                 "(~/.config/autostart), after the installation when "
                                 "the options above are given too")});
    if (const std::optional<int> status = line.parse(args))
        return *status;
    CommandLineOptions options;
    QString error;
    if (!ParseCommandLine(line, options, error))
        return line.malformed(error);
    InstallState state;
    // Starts as success because `--autostart` alone runs no installation and must still reach the
    // autostart step.
    int status = InstallSucceeded;
    if (options.install) {
        CommandLineDialogs dialogs(options);
        status = RunInstallation(state, dialogs);
        // Runs whether or not the installation succeeded.
        CloseUserList(state);
    } else if (const Result<void> installed = ReadInstalledClient(state); !installed.ok()) {
        ShowEntryFailure(installed.error());
        return InstallFailed;
    }
    // A failure here turns a successful installation's status into a failure, but nothing
    // installed is taken back.
    if (status == InstallSucceeded && options.autostart) {
        if (const Result<void> entry = WriteClientAutostartEntry(state); !entry.ok()) {
            ShowEntryFailure(entry.error());
            status = InstallFailed;
        }
    }
    return status;
}
