// The server setup's windows as a person meets them with the keyboard and a screen reader.
#include "FormChecks.h"
#include "ServerSetupFixture.h"

#include "server_setup/AdminForm.h"
#include "server_setup/MainInstallForm.h"
#include "server_setup/PathDialogs.h"
#include "server_setup/ServerInstall.h"
#include "server_setup/SetupState.h"

// Checks focus order, control names, captions and texts of the setup's four windows through one
// table handed to ExpectKeyboardAndNames. The main window is built over the fixture's state and
// serves as parent of the three dialogs, which the rows build through lambdas. The server files
// must be created before the table runs, because AdminForm does not open on a directory without
// its data files.
TEST_F(ServerSetupTest, TabOrderNamesAndTextsOfEveryForm)
{
    const QString server = QStringLiteral("H:\\VANTAMSG\\");
    // An ASSERT, so that a failed creation stops the test here instead of surfacing later as wrong
    // texts in the AdminForm row.
    ASSERT_TRUE(CreateServerFiles(server).ok());
    MainInstallForm main(state);
    // The first row has nullptr in place of a lambda because its window already exists as main.
    // The lambdas capture by reference, so main, state and server must outlive this call.
    ExpectKeyboardAndNames(
        &main, {
                   {"MainInstallForm",
                    nullptr,
                    {"InstallBut", "AdminBut", "ExitBut"},
                    {},
                    "Server Setup",
                    {{"Label1", "Server SetUp For"},
                     {"InstallBut", "Setup For The &First Time"},
                     {"AdminBut", "Setup &Users"},
                     {"ExitBut", "&Exit SetUp"}}},
                   {"InstallForm",
                    [&] { return std::make_unique<InstallForm>(&main, state); },
                    {"ToDir", "DriveBox", "InstallDirBut", "CancelBut"},
                    {{"ToDir", "Install To"}, {"DriveBox", "Drive"}},
                    "Create Server Directory",
                    {{"Label1", "Please enter the drive and directory on the server where you wish "
                                "to install the Application ."},
                     {"Label2", "Install To :"},
                     {"InstallDirBut", "&Continue"},
                     {"CancelBut", "&Exit SetUp"},
                     {"ToDir", "\\VantaMsg"}}},
                   {"InsadminForm",
                    [&] { return std::make_unique<InsadminForm>(&main, state); },
                    {"ToDir", "DriveBox", "InstallDirBut", "CancelBut"},
                    {{"ToDir", "Directory"}, {"DriveBox", "Drive"}},
                    "Setup Users",
                    {{"Label2", "Directory :"}, {"Label3", "Drive :"}}},
                   {"AdminForm",
                    [&] { return std::make_unique<AdminForm>(&main, server); },
                    {"AddUserName", "UserAddBut", "DeleteUserName", "UserDelBut", "UserCloseBut"},
                    {{"AddUserName", "User Name"}, {"DeleteUserName", "User Name"}},
                    "Setup Users",
                    {{"Panel3D3", "Add Users"}, {"Panel3D4", "Delete Users"}}},
               });
}
