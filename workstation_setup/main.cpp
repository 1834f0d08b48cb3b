// peluda: the workstation setup. With arguments the installation from the command line, run
// here without loading a window system; without them the windows, handed over to peludaw
// (beside this program, or in the installation's private folder).
#include "platform/runtime/CommandLineOptions.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Program.h"
#include "platform/runtime/Ui.h"
#include "workstation_setup/CommandLine.h"

#include <QCoreApplication>
#include <memory>

using namespace platform;

int main(int argc, char** argv)
{
    // Qt's window options alone still mean the windows.
    const QStringList args = ProgramArguments(argc, argv);
    if (args.isEmpty()) {
        ExecWindowProgram("peludaw", argv);
        return 1;
    }
    WatchDrives(false);  // a few opens, then the end
    // No windows: the copy runs without its progress window, messages go to the console.
    QCoreApplication app(argc, argv);
    SetProgramIdentity(QStringLiteral("peluda"));
    SetUserInterface(std::make_shared<ConsoleUi>());
    return RunCommandLine(args);
}
