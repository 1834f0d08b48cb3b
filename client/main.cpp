#include "client/CommandLine.h"
#include "client/StartClient.h"
#include "client/posend.h"
#include "platform/Program.h"
#include "platform/Ui.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    const QStringList args = ProgramArguments(argc, argv);
    if (IsClientAction(args)) {
        // No window and no one-instance check: a script's action beside the running client.
        QCoreApplication app(argc, argv);
        SetCommandLine(argc, argv);
        SetUi(std::make_shared<ConsoleUi>());
        return RunClientAction(args);
    }
    // Qt takes its own options (-geometry, -display ...) out of the arguments first, so only
    // the rest is read as the user name.
    QApplication app(argc, argv);
    SetCommandLine(argc, argv);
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
