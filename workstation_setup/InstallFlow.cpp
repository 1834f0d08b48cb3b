#include "workstation_setup/InstallFlow.h"

#include "platform/Text.h"
#include "platform/Ui.h"
#include "setup_common/CopyInstallFiles.h"
#include "setup_common/DirectoryRoutines.h"
#include "workstation_setup/DesktopEntry.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/MarkUserTaken.h"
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
int Failure()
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
    QString path, button;
    dialogs.AskPath(PathCaption, SourcePrompt, QStringLiteral("Install From:"),
                    QStringLiteral("A:"), QStringLiteral("A:\\"), path, button);
    if (button == QLatin1String("exit"))
        return false;
    state.SourcePath = path;
    for (;;) {
        dialogs.AskPath(PathCaption, DestinationPrompt, QStringLiteral("Install To:"),
                        QStringLiteral("C:"), QStringLiteral("C:\\VantaMsg"), path, button);
        if (button == QLatin1String("exit"))
            return false;
        state.InstallPath = path;
        if (SamePath(state.InstallPath, state.SourcePath))
            return true;
        if (!CreatePath(state.InstallPath))
            continue;  // its message is shown; the destination is asked again
        const std::unique_ptr<CopyProgress> progress = dialogs.CopyProgressWindow();
        return CopyInstallFiles(state.SourcePath, state.InstallPath, progress.get());
    }
}
}

int RunInstallation(InstallState& state, InstallDialogs& dialogs)
{
    if (!InstallProgramFiles(state, dialogs))
        return Failure();

    bool askServer = true;
    for (;;) {
        if (askServer) {
            state.UserChosen = false;
            dialogs.AskServerDir(state);
            if (state.SetupEnded)
                return InstallFailed;
            if (!state.ServerAccepted || !state.UserChosen)
                return Failure();
        }
        QString unwritten;
        const MarkResult marked = MarkUserTaken(state, [&] {
            unwritten = WriteConfiguration(state);
            return unwritten.isEmpty();
        });
        if (marked == MarkResult::Failed)
            return InstallFailed;
        if (marked == MarkResult::ConfigFailed) {
            Beep();
            MsgBox(ConfigurationUnwrittenText(state, unwritten), MB::IconExclamation,
                   QStringLiteral("User Setup Error"));
            return Failure();
        }
        if (marked == MarkResult::Marked)
            break;
        state.UserChosen = false;
        askServer = !dialogs.AskUserAgain(state);
        if (state.SetupEnded)
            return InstallFailed;
    }

    WriteClientDesktopEntry(state);
    dialogs.ShowSuccess();
    return InstallSucceeded;
}

void InstallDialogs::ShowSuccess()
{
    MsgBox(QLatin1String(SuccessText), MB::IconExclamation, QStringLiteral("Setup"));
}
