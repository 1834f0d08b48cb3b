// obrina: the server setup. Without options the windows; with options the command line.
#include "server_setup/CommandLine.h"
#include "server_setup/MainInstallForm.h"

#include "platform/Ui.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (IsCommandLine(args)) {
        QCoreApplication app(argc, argv);
        return RunCommandLine(QCoreApplication::arguments().mid(1));
    }
    QApplication app(argc, argv);
    UseFormFonts();
    MainInstallForm main;
    return app.exec();
}
