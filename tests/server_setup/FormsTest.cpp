// The server setup's windows as a person meets them with the keyboard and a screen reader.
#include "FormChecks.h"
#include "ServerSetupFixture.h"

#include "server_setup/AdminForm.h"
#include "server_setup/MainInstallForm.h"
#include "server_setup/PathDialogs.h"
#include "server_setup/ServerInstall.h"
#include "server_setup/SetupState.h"


TEST_F(ServerSetupTest, TabOrderAndNamesOfEveryForm)
{
    const QString server = QStringLiteral("H:\\VANTAMSG\\");
    ASSERT_TRUE(CreateServerFiles(server));
    MainInstallForm main(state);
    ExpectKeyboardAndNames(&main, {
        {"MainInstallForm", nullptr, {"InstallBut", "AdminBut", "ExitBut"}, {}},
        {"InstallForm", [&] { return std::make_unique<InstallForm>(&main, state); },
         {"ToDir", "DriveBox", "InstallDirBut", "CancelBut"}, {{"ToDir", "Install To"}, {"DriveBox", "Drive"}}},
        {"InsadminForm", [&] { return std::make_unique<InsadminForm>(&main, state); },
         {"ToDir", "DriveBox", "InstallDirBut", "CancelBut"}, {{"ToDir", "Directory"}, {"DriveBox", "Drive"}}},
        {"AdminForm", [&] { return std::make_unique<AdminForm>(&main, server); },
         {"AddUserName", "UserAddBut", "DeleteUserName", "UserDelBut", "UserCloseBut"},
         {{"AddUserName", "User Name"}, {"DeleteUserName", "User Name"}}},
    });
}
