#pragma once
// The installation run behind UserInstallForm's Continue, the same for the windows and for the
// command line: front code that both run. The questions go through InstallDialogs; the
// messages of the routines it calls, and its own, are shown here (WorkstationMessages.h).
#include "setup_common/CopyInstallFiles.h"

#include <QString>
#include <memory>
#include <optional>

struct InstallState;

// One path question (PathDlg): its caption, prompt and field label, the drive a path without
// one is on, and the path proposed.
struct PathQuestion {
    QString caption, prompt, fieldLabel, defaultDrive, defaultPath;
};

class InstallDialogs {
public:
    virtual ~InstallDialogs() = default;
    // One path question: the accepted path, none when the person chose to exit.
    virtual std::optional<QString> AskPath(const PathQuestion& question) = 0;
    // The server directory and the user (ServDirForm, with the selection inside it). Leaves
    // ServerAccepted and UserChosen set as the person left it.
    virtual void AskServerDir(InstallState& state) = 0;
    // The selection again, on the user list read anew, after the chosen name was taken by
    // another workstation. False goes back to the server directory.
    virtual bool AskUserAgain(InstallState& state) = 0;
    // Where the copy shows its progress (nullptr: nowhere).
    virtual std::unique_ptr<CopyProgress> CopyProgressWindow() { return nullptr; }
    // The success message: a box ("Installation Completed Successfully").
    virtual void ShowSuccess();
};

// Exit statuses of the installation.
constexpr int InstallSucceeded = 0;
constexpr int InstallFailed = 1;

// From the two path questions to the success message; returns the exit status.
int RunInstallation(InstallState& state, InstallDialogs& dialogs);

// Texts of the path questions.
extern const char* const PathCaption;  // "Application SetUp"
extern const char* const SourcePrompt;
extern const char* const DestinationPrompt;
extern const char* const SuccessText;  // "Installation Completed Successfully"
