#include "client/CommandLine.h"
#include "client/StartClient.h"
#include "client/posend.h"
#include "platform/CommandLineOptions.h"
#include "platform/Log.h"
#include "platform/Program.h"
#include "platform/Ui.h"

#include <QApplication>
#include <memory>

using namespace platform;

int main(int argc, char** argv)
{
    ClientCall call;
    // Qt's window options (-geometry, -display ...) are Qt's; the rest is read here, before any
    // window system is touched, so --help and a mistyped option never open a window.
    if (const std::optional<int> status = ReadClientCommandLine(ProgramArguments(argc, argv), call))
        return *status;
    if (call.action != ClientCall::Window) {
        // No window and no one-instance check: a script's action beside the running client.
        QCoreApplication app(argc, argv);
        SetProgramIdentity(QStringLiteral("kivora"));
        SetUserInterface(std::make_shared<ConsoleUi>());
        return RunClientAction(call);
    }
    QApplication app(argc, argv);
    SetProgramIdentity(QStringLiteral("kivora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vantamsg.kivora"));
    SetCommandLine(call.userName);
    UseFormFonts();
    SingleInstance instance(QStringLiteral("Kivora"));
    std::unique_ptr<posend> window;
    switch (StartClient(instance, window)) {
    case StartOutcome::OtherInstance:
        return 0;
    case StartOutcome::Ended:
        return 1;
    case StartOutcome::Running:
        break;
    }
    return app.exec();
}
