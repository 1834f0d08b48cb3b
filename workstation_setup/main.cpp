// peluda: the workstation setup. Without arguments its windows; with arguments the same
// installation from the command line.
#include "platform/CommandLineOptions.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "workstation_setup/CommandLine.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/UserInstallForm.h"

#include <QApplication>
#include <memory>

using namespace platform;

int main(int argc, char** argv)
{
    // Qt's window options alone still mean the windows.
    const QStringList args = ProgramArguments(argc, argv);
    if (!args.isEmpty()) {
        // No windows: the copy runs without its progress window, messages go to the console.
        QCoreApplication app(argc, argv);
        SetProgramIdentity(QStringLiteral("peluda"));
        SetUserInterface(std::make_shared<ConsoleUi>());
        return RunCommandLine(args);
    }
    QApplication app(argc, argv);
    SetProgramIdentity(QStringLiteral("peluda"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vantamsg.peluda"));
    UseFormFonts();
    InstallState state;
    UserInstallForm form(state);
    QObject::connect(&form, &UserInstallForm::Finished, &app,
                     [](int status) { QApplication::exit(status); });
    form.Form_Load();
    return app.exec();
}
