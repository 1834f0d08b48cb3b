/*
 * Holds the setup's paths and flags at namespace level and returns them to empty and false on
 * request.
 */
#include "server_setup/SetupState.h"

QString SelectedDrive;
QString DriveLetter;
QString ServerDirName;
QString ServerPath;
bool FirstInstallDone = false;
bool PathAccepted = false;

void ResetSetupState()
{
    SelectedDrive.clear();
    DriveLetter.clear();
    ServerDirName.clear();
    ServerPath.clear();
    FirstInstallDone = false;
    PathAccepted = false;
}
