// The workstation setup's windows as a person meets them with the keyboard and a screen reader.
#include "FormChecks.h"
#include "WorkstationFixture.h"

#include "workstation_setup/PathDlg.h"
#include "workstation_setup/SelUserNameForm.h"
#include "workstation_setup/ServDirForm.h"
#include "workstation_setup/UserInstallForm.h"
#include "workstation_setup/UserList.h"

namespace {

class WorkstationForms : public WorkstationFixture {
protected:
    void SetUp() override
    {
        EnsureApplication();
        WorkstationFixture::SetUp();
    }
};

// A form missing from the table would go unchecked, so a new window of this setup needs an entry
// here, with its controls in tab order.
TEST_F(WorkstationForms, TabOrderNamesAndTextsOfEveryForm)
{
    makeServer({{"Ann Brown", UserAdded}});
    state.ServerPath = QString::fromLatin1(Server);
    // The selection form is built later from this same state, so the user list must already be
    // loaded when its factory runs.
    ASSERT_TRUE(ReadUserList(state).ok());
    UserInstallForm main(state);
    // Each entry gives a form's name, a factory, the tab order and the names expected for its
    // fields; the first adds a title and button texts. The main form has no factory because it is
    // passed in ready made, while the lambdas build the other forms on demand.
    ExpectKeyboardAndNames(
        &main, {
                   {"UserInstallForm",
                    nullptr,
                    {"ExitBut", "ContinueBut"},
                    {},
                    "User Setup",
                    {{"ExitBut", "&Exit Setup"}, {"ContinueBut", "&Continue"}}},
                   {"PathDlg",
                    [] {
                        return std::make_unique<PathDlg>(
                            PathQuestion{PathCaption, SourcePrompt, "Install From:", "A:", "A:\\"});
                    },
                    {"Text1", "Command1", "Command2"},
                    {{"Text1", "Install From"}}},
                   {"ServDirForm",
                    [&] { return std::make_unique<ServDirForm>(state); },
                    {"ToDir", "DriveBox", "InstallDirBut", "CancelBut"},
                    {{"ToDir", "Server Directory"}, {"DriveBox", "Server Drive"}}},
                   {"SelUserNameForm",
                    [&] { return std::make_unique<SelUserNameForm>(state); },
                    {"UserNameCombo", "SelOkBut", "SelCancelBut"},
                    {{"UserNameCombo", "Please Select Your User Name"}}},
               });
}

}  // namespace
