// obrinaw: the server setup's windows (obrina hands over every call without arguments).
#include "server_setup/MainInstallForm.h"
#include "server_setup/SetupState.h"

#include "platform/gui/WindowPlatform.h"
#include "platform/gui/Windows.h"

#include <QApplication>

using namespace platform;

int main(int argc, char** argv)
{
    WindowProgramArguments windowArguments(argc, argv);  // X11 in a Wayland session
    QApplication app(windowArguments.count(), windowArguments.values());
    StartWindowServices(QStringLiteral("obrina"));
    SetupState state;
    MainInstallForm main(state);
    return app.exec();
}
