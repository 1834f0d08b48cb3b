// kivora: the command-line actions run here, in a process that loads no window system; the
// window's command line is handed over to kivoraw (beside this program, or in the
// installation's private folder).
#include "client/ClientState.h"
#include "client/CommandLine.h"
#include "platform/runtime/CommandLineOptions.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Program.h"
#include "platform/runtime/Ui.h"

#include <QCoreApplication>
#include <memory>

using namespace platform;

int main(int argc, char** argv)
{
    ClientCall call;
    // Qt's window options (-geometry, -display ...) are Qt's; the rest is read here, before any
    // window system is touched, so --help and a mistyped option never open a window.
    if (const std::optional<int> status = ReadClientCommandLine(ProgramArguments(argc, argv), call))
        return *status;
    if (call.action == ClientCall::Window) {
        // The window gets the command line as given, this program's name included.
        ExecWindowProgram("kivoraw", argv);
        return 1;
    }
    WatchDrives(false);  // a few opens, then the end
    // No window and no one-instance check: a script's action beside the running client.
    QCoreApplication app(argc, argv);
    SetProgramIdentity(QStringLiteral("kivora"));
    SetUserInterface(std::make_shared<ConsoleUi>());
    ClientState state;
    return RunClientAction(state, call);
}
