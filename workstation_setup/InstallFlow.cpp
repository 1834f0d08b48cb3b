/*
 * Runs the workstation installation from the path questions to the success message, with the
 * questions delegated to an InstallDialogs. InstallProgramFiles settles the directories and copies
 * the files; RunInstallation then loops over server, user and marking until a name is taken for
 * this workstation. InstallState carries the answers between the steps. The menu entry comes last,
 * because it needs the final InstallPath and ChosenUserName.
 */
#include "workstation_setup/InstallFlow.h"

#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"
#include "setup_common/CopyInstallFiles.h"
#include "setup_common/DirectoryRoutines.h"
#include "setup_common/SetupMessages.h"
#include "workstation_setup/DesktopEntry.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/MarkUserTaken.h"
#include "workstation_setup/UserList.h"
#include "workstation_setup/WorkstationMessages.h"
#include "workstation_setup/WorkstationConfig.h"

using namespace platform;

const char* const PathCaption = "Application SetUp";
const char* const SuccessText = "Installation Completed Successfully";
const char* const SourcePrompt =
    "Please enter the drive or path containing the Application source files.";
const char* const DestinationPrompt =
    "If you want to install the application to a different directory and/or drive, enter the "
    "name of the directory";

namespace {
int NotInstalled()
{
    Beep();
    MsgBox(QStringLiteral("Application is not properly installed") + QChar(13)
               + QStringLiteral(
                   "Please re-run SetUp at a later time to install the Application properly."),
           MB::IconInformation, QStringLiteral("SetUp"));
    return InstallFailed;
}

bool SamePath(const QString& a, const QString& b)
{
    return UCase(a.trimmed()) == UCase(b.trimmed());
}

// Source and destination, with the copy: false when the installation goes no further.
bool InstallProgramFiles(InstallState& state, InstallDialogs& dialogs)
{
    const std::optional<QString> source =
        dialogs.AskPath({PathCaption, SourcePrompt, QStringLiteral("Install From:"),
                         QStringLiteral("A:"), QStringLiteral("A:\\")});
    if (!source)
        return false;
    state.SourcePath = *source;
    // Only a directory that cannot be created leads to another round, and the source is kept for
    // it. A refused question or a failed copy ends the installation.
    for (;;) {
        const std::optional<QString> destination =
            dialogs.AskPath({PathCaption, DestinationPrompt, QStringLiteral("Install To:"),
                             QStringLiteral("C:"), QStringLiteral("C:\\VantaMsg")});
        if (!destination)
            return false;
        state.InstallPath = *destination;
        // Installing onto the source means the files are already in place, so the copy is skipped
        // and the run goes on.
        if (SamePath(state.InstallPath, state.SourcePath))
            return true;
        if (const Result<void> created = CreatePath(state.InstallPath); !created.ok()) {
            ShowInstallationError(created.error());
            continue;  // the destination is asked again
        }
        const std::unique_ptr<CopyProgress> progress = dialogs.CopyProgressWindow();
        return CopyInstallFiles(state.SourcePath, state.InstallPath, progress.get()).ok();
    }
}
}

int RunInstallation(InstallState& state, InstallDialogs& dialogs)
{
    if (!InstallProgramFiles(state, dialogs))
        return NotInstalled();

    // Stays true until a taken name is replaced from the list, which needs no new server
    // directory.
    bool askServer = true;
    for (;;) {
        if (askServer) {
            // Cleared so that a choice from an earlier round cannot pass for an answer to this
            // question.
            state.UserChosen = false;
            dialogs.AskServerDir(state);
            // Tested before the other flags: the routine that ended the setup has its own message,
            // so NotInstalled must not add a second one.
            if (state.SetupEnded)
                return InstallFailed;
            if (!state.ServerAccepted || !state.UserChosen)
                return NotInstalled();
        }
        QString unwritten;
        // MarkUserTaken calls this back once the name is marked in the user list, so the
        // configuration is not written for a name another workstation holds. A text returned by
        // WriteConfiguration means failure; the name is then given back and the result is
        // ConfigFailed. The text is kept outside the callback for the message.
        const Result<MarkResult> marked = MarkUserTaken(state, [&] {
            unwritten = WriteConfiguration(state);
            return unwritten.isEmpty();
        });
        if (!marked.ok()) {
            ShowSetupFailure(marked.error());
            return InstallFailed;
        }
        if (marked.value() == MarkResult::ConfigFailed) {
            ShowSetupFailure(Failure{ConfigurationUnwrittenText(state, unwritten), 0,
                                     QStringLiteral("User Setup Error")});
            return NotInstalled();
        }
        if (marked.value() == MarkResult::Marked)
            break;
        ShowSetupFailure(NameInUse(state.ChosenUserName));
        state.UserChosen = false;
        // True means another name was picked, and the loop goes straight to marking it. False
        // brings the server question back on the next round.
        askServer = !dialogs.AskUserAgain(state);
        if (state.SetupEnded)
            return InstallFailed;
    }

    // The installation stands without its menu entry.
    if (const Result<void> entry = WriteClientDesktopEntry(state); !entry.ok())
        ShowEntryFailure(entry.error());
    dialogs.ShowSuccess();
    return InstallSucceeded;
}

void InstallDialogs::ShowSuccess()
{
    MsgBox(QLatin1String(SuccessText), MB::IconExclamation, QStringLiteral("Setup"));
}
