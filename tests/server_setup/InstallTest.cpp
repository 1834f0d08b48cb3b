// First-time installation and locating an existing server directory, on real files.
#include "ControlByName.h"
#include "ServerSetupFixture.h"

#include "platform/drives/DosPath.h"
#include "platform/files/Profile.h"
#include "platform/gui/ThreeD.h"
#include "platform/gui/Windows.h"
#include "setup_common/DriveListBox.h"
#include "server_setup/AdminForm.h"
#include "server_setup/MainInstallForm.h"
#include "server_setup/PathDialogs.h"
#include "server_setup/ServerInstall.h"
#include "server_setup/ServerSetupMessages.h"
#include "setup_common/SetupMessages.h"
#include "server_setup/UserAdministration.h"

#include <QDir>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

using namespace platform;

namespace {

// Exercises first-time installation, the floppy check and the acceptance of an existing directory,
// first through the routines and then through the forms built on them. A routine returns its
// failure as a Result, and the tests hand that to a show function so that text, title, flags and
// beeps can be compared in the recording interface. Installing and accepting also leave their
// outcome in SetupState, which the forms share. The recursive listing below works on the host
// directory behind H: and proves what was created and that refused calls created nothing.
QStringList Entries(const QString& hostDir)
{
    QStringList all;
    QDir d(hostDir);
    // Sorting by name gives a fixed order that can be compared with a literal list. Leaving out
    // the dot entries keeps the recursion from descending into the same directory or its parent
    // for ever.
    for (const QString& e : d.entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name)) {
        all << e;
        // Called for plain files too: a QDir on a file lists nothing, so just directories add
        // entries. "VANTAMSG/VANTA.VTF" found below "OFFICE" becomes "OFFICE/VANTAMSG/VANTA.VTF".
        for (const QString& sub : Entries(d.filePath(e)))
            all << e + QLatin1Char('/') + sub;
    }
    return all;
}

}  // namespace

class InstallTest : public ServerSetupTest {
protected:
    // A routine's failure shown as the windows and the command line show it; false when the
    // routine did not fail or showed a box itself.
    bool shown(const Result<void>& result, void (*show)(const Failure&))
    {
        // A box left over from an earlier step counts as the routine's own and makes this return
        // false, so tests that show several failures clear the boxes in between.
        if (result.ok() || !env.ui()->boxes.isEmpty())
            return false;
        show(result.error());
        return true;
    }
};

// Two levels are asked for at once, so OFFICE has to be made before VANTAMSG. The drive is passed
// with its label, and just the letter may reach the state.
TEST_F(InstallTest, FirstInstallationCreatesTheLevelsAndTheEmptyFiles)
{
    ASSERT_TRUE(InstallServerDirectory(state, QStringLiteral("\\OFFICE\\VANTAMSG"),
                                       QStringLiteral("h: [OFFICE]"))
                    .ok());
    EXPECT_TRUE(state.FirstInstallDone);
    EXPECT_TRUE(state.PathAccepted);
    // Made of "h:", the directory as typed and a closing backslash, so later steps can append a
    // file name directly.
    EXPECT_EQ(state.ServerPath, QStringLiteral("h:\\OFFICE\\VANTAMSG\\"));
    EXPECT_EQ(state.DriveLetter, QStringLiteral("h:"));
    EXPECT_EQ(state.ServerDirName, QStringLiteral("\\OFFICE\\VANTAMSG"));
    EXPECT_EQ(Entries(share),
              (QStringList{"OFFICE", "OFFICE/VANTAMSG", "OFFICE/VANTAMSG/LUMETA.LMF",
                           "OFFICE/VANTAMSG/Message", "OFFICE/VANTAMSG/VANTA.VTF",
                           "OFFICE/VANTAMSG/VMShare.ini"}));
    EXPECT_EQ(FileLen(QStringLiteral("H:\\OFFICE\\VANTAMSG\\LUMETA.LMF")), 0);
    EXPECT_EQ(FileLen(QStringLiteral("H:\\OFFICE\\VANTAMSG\\VANTA.VTF")), 0);
    // The call returns the number of characters it copied, so buffer.left(n) is the value and the
    // rest of the 50 characters is no part of it.
    QString buffer(50, QLatin1Char(' '));
    const int n =
        GetPrivateProfileString(QStringLiteral("Users List"), QStringLiteral("NoUsers"), QString(),
                                buffer, 50, QStringLiteral("H:\\OFFICE\\VANTAMSG\\VMShare.ini"));
    EXPECT_EQ(buffer.left(n), QStringLiteral("-1"));
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
}

// Each row must end in exactly one box, with the state and the share as they were before the call.
TEST_F(InstallTest, RefusedDirectoriesCreateNothing)
{
    struct Case {
        const char* toDir;
        const char* text;
    };
    // A colon is refused wherever it stands, and before the test for an existing directory, as the
    // third row shows. The last three rows break the DOS name rules: a blank, nine characters
    // where eight fit, and a plus sign.
    const Case cases[] = {
        {"\\VANTAMSG", "Path Already Exists - h:\\VANTAMSG"},  // exists (made below)
        {"\\VantaMsg", "Path Already Exists - h:\\VantaMsg"},  // the same, as typed
        {"H:\\VantaMsg", "Drive Letter not required in Path"},
        {"\\NEW:DIR", "Drive Letter not required in Path"},
        {"\\MY DIR", "Invalid Path - h:\\MY DIR"},
        {"\\LONGNAME9", "Invalid Path - h:\\LONGNAME9"},
        {"\\A+B", "Invalid Path - h:\\A+B"},
    };
    // Made in capitals, so the row "\VantaMsg" shows that the existing directory is found whatever
    // the case, while the message repeats the name as typed.
    env.makeDir(QStringLiteral("H:\\VANTAMSG"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toDir);
        env.ui()->clear();
        SetupState run;  // each case a run of its own
        EXPECT_TRUE(shown(InstallServerDirectory(run, QString::fromLatin1(c.toDir),
                                                 QStringLiteral("h: [OFFICE]")),
                          ShowInstallFailure));
        ASSERT_EQ(env.ui()->boxes.size(), 1);
        EXPECT_EQ(lastBox().text, QString::fromLatin1(c.text));
        EXPECT_EQ(lastBox().title, QStringLiteral("Installation Error"));
        EXPECT_EQ(lastBox().flags, MB::IconExclamation);
        EXPECT_EQ(env.ui()->beeps, 1);
        EXPECT_FALSE(run.FirstInstallDone);
        EXPECT_FALSE(run.PathAccepted);
        EXPECT_EQ(Entries(share), QStringList{QStringLiteral("VANTAMSG")});
    }
}

// CreateServerFiles makes LUMETA.LMF before the Message directory, so a Message directory that
// already exists stops it halfway. Nothing made up to then is taken back.
TEST_F(InstallTest, FilesThatCannotBeCreatedAreReported)
{
    env.makeDir(QStringLiteral("H:\\VANTAMSG\\Message"));
    EXPECT_TRUE(shown(CreateServerFiles(QStringLiteral("H:\\VANTAMSG\\")), ShowInstallFailure));
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(lastBox().text, QStringLiteral("H:\\VANTAMSG\\ - Already Exist"));
    EXPECT_EQ(lastBox().title, QStringLiteral("Create Directory Error"));
    // The files made before the failure remain.
    EXPECT_TRUE(env.exists(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")));
}

// The caller supplies the start of the message and CheckServerDrive adds the letter in capitals,
// so "a:" ends in "A". The letter decides, with or without a label behind it.
TEST_F(InstallTest, FloppyDrivesAreRefusedWithTheDialogsMessage)
{
    struct Case {
        const char* drive;
        const char* start;
        // The whole text of the expected box, or nullptr where the drive must be allowed.
        const char* text;
    };
    const Case cases[] = {
        {"a:", FloppyInstallMessage, "Cannot Install Onto Floppy Drive - A"},
        {"b: [DISK1]", FloppyInstallMessage, "Cannot Install Onto Floppy Drive - B"},
        {"B:", FloppyAdminMessage, "Invalid drive specified B"},
        {"c:", FloppyInstallMessage, nullptr},
        {"h: [OFFICE]", FloppyAdminMessage, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drive);
        env.ui()->clear();
        const Result<void> allowed =
            CheckServerDrive(QString::fromLatin1(c.drive), QString::fromLatin1(c.start));
        EXPECT_EQ(!allowed.ok(), c.text != nullptr);
        if (c.text) {
            EXPECT_TRUE(shown(allowed, ShowDriveRefusal));
            ASSERT_EQ(env.ui()->boxes.size(), 1);
            EXPECT_EQ(lastBox().text, QString::fromLatin1(c.text));
            EXPECT_EQ(lastBox().flags, MB::IconInformation);
            EXPECT_EQ(lastBox().title, QStringLiteral("Installation Error"));
            EXPECT_EQ(env.ui()->beeps, 1);
        } else {
            EXPECT_TRUE(env.ui()->boxes.isEmpty());
        }
    }
}

TEST_F(InstallTest, AnExistingDirectoryIsAcceptedAsTheDirectoryReached)
{
    env.makeDir(QStringLiteral("H:\\VANTAMSG"));
    // A directory typed without a backslash is resolved from the current one, so the current drive
    // and directory are set to the root of H: first.
    ChDrive(QStringLiteral("H:"));
    ChDir(QStringLiteral("H:\\"));
    // Typed without its leading backslash: still the one directory in every later step.
    ASSERT_TRUE(
        AcceptServerDirectory(state, QStringLiteral("VANTAMSG"), QStringLiteral("h:")).ok());
    EXPECT_TRUE(state.PathAccepted);
    EXPECT_EQ(state.ServerPath.toUpper(), QStringLiteral("H:\\VANTAMSG\\"));
    UserAdministration admin;
    // The directory was made empty, so the two data files found next come from Open.
    ASSERT_TRUE(admin.Open(state.ServerPath).ok());
    EXPECT_TRUE(env.exists(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")));
    EXPECT_TRUE(env.exists(QStringLiteral("H:\\VANTAMSG\\VANTA.VTF")));
    // This would exist if the relative name were applied a second time after the directory had
    // been entered.
    EXPECT_FALSE(env.exists(QStringLiteral("H:\\VANTAMSG\\VANTAMSG")));

    EXPECT_TRUE(
        shown(AcceptServerDirectory(state, QStringLiteral("\\NOPE"), QStringLiteral("h: [OFFICE]")),
              ShowInstallationError));
    // A refused directory also takes back the acceptance that the first call had given.
    EXPECT_FALSE(state.PathAccepted);
    EXPECT_EQ(lastBox().text, QStringLiteral("Invalid Path - h:\\NOPE"));
    EXPECT_EQ(lastBox().title, QStringLiteral("Installation Error"));
    env.ui()->clear();
    EXPECT_TRUE(
        shown(AcceptServerDirectory(state, QStringLiteral("h:\\VANTAMSG"), QStringLiteral("h:")),
              ShowInstallationError));
    EXPECT_EQ(lastBox().text, QStringLiteral("Drive Letter not required in Path"));
}

TEST_F(InstallTest, InstallFormProposesVantaMsgAndKeepsFloppiesOut)
{
    // The drives must be mapped before the form is built, so that its drive list can offer b: for
    // the refusal below.
    env.mapDrive('A');
    env.mapDrive('B');
    ChDrive(QStringLiteral("H:"));
    InstallForm form(nullptr, state);
    EXPECT_EQ(ControlByName<QLineEdit>(&form, "ToDir")->text(), QStringLiteral("\\VantaMsg"));
    // The whole proposal is selected, so typing replaces it.
    EXPECT_EQ(ControlByName<QLineEdit>(&form, "ToDir")->selectedText(),
              QStringLiteral("\\VantaMsg"));
    EXPECT_EQ(state.SelectedDrive, QStringLiteral("h:"));

    // Changing the drive runs the form's check at once. The refusal puts back h:, and that second
    // change must not bring up another box.
    ControlByName<DriveListBox>(&form, "DriveBox")->setDrive(QStringLiteral("b:"));
    EXPECT_EQ(lastBox().text, QStringLiteral("Cannot Install Onto Floppy Drive - B"));
    EXPECT_EQ(ControlByName<DriveListBox>(&form, "DriveBox")->drive(), QStringLiteral("h:"));
    EXPECT_EQ(env.ui()->boxes.size(), 1);

    ControlByName<QAbstractButton>(&form, "InstallDirBut")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(state.FirstInstallDone);
    EXPECT_TRUE(env.exists(QStringLiteral("H:\\VantaMsg\\Message")));
}

TEST_F(InstallTest, ExitSetUpLeavesNothingAccepted)
{
    // Both flags start as true so that clearing them can be seen.
    state.FirstInstallDone = state.PathAccepted = true;
    InstallForm install(nullptr, state);
    ControlByName<QAbstractButton>(&install, "CancelBut")->click();
    EXPECT_EQ(install.result(), QDialog::Rejected);
    EXPECT_FALSE(state.FirstInstallDone);
    EXPECT_FALSE(state.PathAccepted);

    state.FirstInstallDone = state.PathAccepted = true;
    InsadminForm locate(nullptr, state);
    ControlByName<QAbstractButton>(&locate, "CancelBut")->click();
    EXPECT_FALSE(state.PathAccepted);
    // Leaving the search for a directory withdraws the path but does not undo an installation made
    // earlier in the run.
    EXPECT_TRUE(state.FirstInstallDone);
}

TEST_F(InstallTest, MainWindowIsTheFullScreenDarkBlueTitle)
{
    MainInstallForm main(state);
    EXPECT_TRUE(main.windowFlags() & Qt::FramelessWindowHint);
    // The constructor shows the window itself; the test never calls show.
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(WindowTwips(&main), env.ui()->ScreenTwips());
    EXPECT_EQ(main.palette().color(QPalette::Window), QColor(0, 0, 0x40));
    EXPECT_EQ(ControlByName<QLabel>(&main, "Label1")->font().pointSize(), 24);
    EXPECT_TRUE(ControlByName<QLabel>(&main, "Label1")->font().bold());
    EXPECT_EQ(ControlByName<QWidget>(&main, "InstallBut")->nextInFocusChain(),
              ControlByName<QWidget>(&main, "AdminBut"));
    EXPECT_EQ(ControlByName<QWidget>(&main, "AdminBut")->nextInFocusChain(),
              ControlByName<QAbstractButton>(&main, "ExitBut"));
    EXPECT_EQ(env.ui()->MousePointer(), Pointer::Default);
    ControlByName<QAbstractButton>(&main, "ExitBut")->click();
    EXPECT_FALSE(main.isVisible());
}

TEST_F(InstallTest, SetupUsersAsksForTheDirectoryOnlyBeforeAnInstallation)
{
    MainInstallForm main(state);
    QStringList shown;
    // Closes each modal window as it opens, noting which it was.
    QTimer closer;
    // AdminBut_Click does not return while its modal window is open. The timer fires inside that
    // window's event loop and closes it, so it must be running before the click or the test would
    // hang.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown << w->objectName();
            w->close();
        }
    });
    closer.start(10);

    main.AdminBut_Click();  // not installed: InsadminForm, then nothing
    EXPECT_EQ(shown, QStringList{QStringLiteral("InsadminForm")});

    shown.clear();
    env.makeDir(QStringLiteral("H:\\VANTAMSG"));
    // The window was built before these changes, so it has to read the shared state at the time of
    // the click.
    state.FirstInstallDone = true;
    state.PathAccepted = true;
    state.ServerPath = QStringLiteral("H:\\VANTAMSG\\");
    main.AdminBut_Click();  // installed: straight to AdminForm
    EXPECT_EQ(shown, QStringList{QStringLiteral("AdminForm")});
}
