// obrina: the server setup. Without arguments the windows; with arguments the command line.
#include "server_setup/CommandLine.h"
#include "server_setup/MainInstallForm.h"
#include "server_setup/SetupState.h"

#include "platform/CommandLineOptions.h"
#include "platform/Log.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QCoreApplication>

using namespace platform;

int main(int argc, char** argv)
{
    // Qt's window options alone still mean the windows.
    const QStringList args = ProgramArguments(argc, argv);
    if (!args.isEmpty()) {
        QCoreApplication app(argc, argv);
        SetProgramIdentity(QStringLiteral("obrina"));
        return RunCommandLine(args);
    }
    QApplication app(argc, argv);
    SetProgramIdentity(QStringLiteral("obrina"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vantamsg.obrina"));
    UseFormFonts();
    SetupState state;
    MainInstallForm main(state);
    return app.exec();
}
