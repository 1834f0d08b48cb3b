#include "client/StartClient.h"
#include "client/posend.h"
#include "platform/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    SetCommandLine(argc, argv);
    QApplication app(argc, argv);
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
