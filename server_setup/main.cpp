// obrina: the server setup. With arguments the command line, run here without loading a window
// system; without them the windows, handed over to obrinaw (beside this program, or in the
// installation's private folder).
#include "server_setup/CommandLine.h"

#include "platform/runtime/CommandLineOptions.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Program.h"

#include <QCoreApplication>

using namespace platform;

int main(int argc, char** argv)
{
    // Qt's window options alone still mean the windows.
    const QStringList args = ProgramArguments(argc, argv);
    if (args.isEmpty()) {
        ExecWindowProgram("obrinaw", argv);
        return 1;
    }
    WatchDrives(false);  // a few opens, then the end
    QCoreApplication app(argc, argv);
    SetProgramIdentity(QStringLiteral("obrina"));
    return RunCommandLine(args);
}
