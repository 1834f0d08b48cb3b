// peludaw: the workstation setup's windows (peluda hands over every call without arguments).
#include "platform/gui/WindowPlatform.h"
#include "platform/gui/Windows.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/UserInstallForm.h"

#include <QApplication>

using namespace platform;

int main(int argc, char** argv)
{
    WindowProgramArguments windowArguments(argc, argv);  // X11 in a Wayland session
    QApplication app(windowArguments.count(), windowArguments.values());
    StartWindowServices(QStringLiteral("peluda"));
    InstallState state;
    UserInstallForm form(state);
    QObject::connect(&form, &UserInstallForm::Finished, &app,
                     [](int status) { QApplication::exit(status); });
    form.Form_Load();
    return app.exec();
}
