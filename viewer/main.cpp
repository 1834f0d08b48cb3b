// lumeta: shows one message as a note. Started with four tokens (picture directory, note
// number, beep flag, display flag); the record arrives over DDE.
#include "viewer/vesk.h"

#include "platform/runtime/CommandLineOptions.h"
#include "platform/bus/Dde.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Program.h"
#include "platform/gui/SessionEnd.h"
#include "platform/gui/WindowPlatform.h"
#include "platform/gui/Windows.h"

#include <QApplication>

using namespace platform;

int main(int argc, char** argv)
{
    ProgramCommandLine line(QStringLiteral("lumeta"),
                            QStringLiteral("usage: lumeta PICTUREDIR NUMBER BEEP DISPLAY   a "
                                           "note; the client starts it\n"),
                            {});
    if (const std::optional<int> status = line.parse(ProgramArguments(argc, argv)))
        return *status;
    // A note opens two pictures and its journal entry: a watch on the drives would not pay for
    // itself, and closing one holds the program's end for some milliseconds.
    WatchDrives(false);
    WindowProgramArguments windowArguments(argc, argv);  // X11 in a Wayland session
    QApplication app(windowArguments.count(), windowArguments.values());
    // The note's two topics: their bus connections are made while the form is built.
    DdeServer::ConnectAhead(2);
    StartWindowServices(QStringLiteral("lumeta"));
    SetCommandLine(line.words());
    // At the session's end the note goes and its journal entry stays: it is shown again.
    QObject::connect(&platform::SessionEnd::Watch(), &platform::SessionEnd::Ended, &app,
                     [] { QCoreApplication::exit(0); });
    vesk note;
    if (!note.Load(Command()))
        return 0;
    return app.exec();
}
