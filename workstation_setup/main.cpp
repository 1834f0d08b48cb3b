// peluda: the workstation setup. Without arguments its windows; with arguments the same
// installation from the command line.
#include "platform/Program.h"
#include "platform/Ui.h"
#include "workstation_setup/CommandLine.h"
#include "workstation_setup/UserInstallForm.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    SetCommandLine(argc, argv);
    if (argc > 1) {
        // No windows: the copy runs without its progress window, messages go to the console.
        QCoreApplication app(argc, argv);
        SetUi(std::make_shared<ConsoleUi>());
        return RunCommandLine(app.arguments().mid(1));
    }
    QApplication app(argc, argv);
    UseFormFonts();
    UserInstallForm form;
    QObject::connect(&form, &UserInstallForm::Finished, &app,
                     [](int status) { QApplication::exit(status); });
    form.Form_Load();
    return app.exec();
}
