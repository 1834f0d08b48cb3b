// lumeta: shows one message as a note. Started with four tokens (picture directory, note
// number, beep flag, display flag); the record arrives over DDE.
#include "viewer/NoteStart.h"
#include "viewer/vesk.h"

#include "platform/Program.h"
#include "platform/Ui.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UseFormFonts();
    QApplication::setApplicationName(QStringLiteral("lumeta"));
    SetCommandLine(argc, argv);
    vesk note;
    if (!LoadNote(note, Command()))
        return 0;
    return app.exec();
}
