// kivoraw: the client's window (kivora hands it the command lines that are not actions).
#include "client/CommandLine.h"
#include "client/ClientState.h"
#include "client/StartClient.h"
#include "client/posend.h"
#include "platform/runtime/CommandLineOptions.h"
#include "platform/runtime/Program.h"
#include "platform/gui/WindowPlatform.h"
#include "platform/gui/Windows.h"

#include <QApplication>
#include <memory>

using namespace platform;

int main(int argc, char** argv)
{
    ClientCall call;
    if (const std::optional<int> status = ReadClientCommandLine(ProgramArguments(argc, argv), call))
        return *status;
    WindowProgramArguments windowArguments(argc, argv);  // X11 in a Wayland session
    QApplication app(windowArguments.count(), windowArguments.values());
    StartWindowServices(QStringLiteral("kivora"));
    SetCommandLine(call.userName);
    SingleInstance instance(QStringLiteral("Kivora"));
    ClientState state;  // outlives the window, which works on it
    return RunClient(state, instance);
}
