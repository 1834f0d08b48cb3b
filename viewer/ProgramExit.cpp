/*
 * Ends the program by the installed seam if there is one, otherwise by Qt with exit code 0.
 */
#include "viewer/ProgramExit.h"

#include "platform/runtime/Seams.h"

#include <QCoreApplication>

void ExitProgram()
{
    if (const platform::Seams* seams = platform::InstalledSeams(); seams && seams->exitProgram)
        seams->exitProgram();
    else
        QCoreApplication::exit(0);
}
