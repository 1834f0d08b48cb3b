#pragma once
// The installation from the command line, without windows:
//   peluda --from DIR --to DIR --server DIR --user NAME [--autostart]
//   peluda --autostart                the installed client starts at the person's login
// The directories are DOS directories (--from defaults to A:\, --to to C:\VantaMsg); NAME is the
// user's name as the list shows it. Messages go to the console message interface.
#include "workstation_setup/InstallFlow.h"

#include <QStringList>

struct CommandLineOptions {
    QString from = QStringLiteral("A:\\");
    QString to = QStringLiteral("C:\\VantaMsg");
    QString server;
    QString user;
    bool install = true;  // false: --autostart alone
    bool autostart = false;
};

namespace platform {
class ProgramCommandLine;
}

// The options of a read command line. False with the reason when they are not usable.
bool ParseCommandLine(const platform::ProgramCommandLine& line, CommandLineOptions& options,
                      QString& error);
extern const char* const CommandLineUsage;

// Answers each question of the installation once from the options; a question asked again
// (after its answer was refused) gets no answer, so the run ends.
class CommandLineDialogs : public InstallDialogs {
public:
    explicit CommandLineDialogs(CommandLineOptions options) : options_(std::move(options)) {}
    std::optional<QString> AskPath(const PathQuestion& question) override;
    void AskServerDir(InstallState& state) override;
    bool AskUserAgain(InstallState&) override { return false; }
    // The result on standard output, as every program's; the console's boxes are its messages.
    void ShowSuccess() override;

private:
    CommandLineOptions options_;
    bool sourceAsked_ = false;
    bool destinationAsked_ = false;
    bool serverAsked_ = false;
};

// The whole command-line run: the exit status (0 done, 1 not installed, 2 bad arguments).
int RunCommandLine(const QStringList& args);
