/*
 * Holds installation values at file level, and a reset that sets them back to empty, zero or false
 * and then closes the user list, ready for another run.
 */
#include "workstation_setup/InstallState.h"

#include "workstation_setup/UserList.h"

QString SourcePath;
QString InstallPath;
QString SelectedDrive;
QString DriveLetter;
QString ServerPath;
bool ServerAccepted = false;
bool UserChosen = false;
QString ChosenUserName;
int16_t ChosenUserNumber = 0;
bool SetupEnded = false;

const char* const ProgramTitle = "Peluda";

void ResetInstallState()
{
    SourcePath.clear();
    InstallPath.clear();
    SelectedDrive.clear();
    DriveLetter.clear();
    ServerPath.clear();
    ServerAccepted = false;
    UserChosen = false;
    ChosenUserName.clear();
    ChosenUserNumber = 0;
    SetupEnded = false;
    CloseUserList();
}
