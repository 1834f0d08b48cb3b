// The installation's dialogs, driven through their controls.
#include "ControlByName.h"
#include "WorkstationFixture.h"

#include "platform/gui/Windows.h"
#include "setup_common/DriveListBox.h"
#include "setup_common/StatusDlg.h"
#include "workstation_setup/PathDlg.h"
#include "workstation_setup/SelUserNameForm.h"
#include "workstation_setup/ServDirForm.h"
#include "workstation_setup/UserInstallForm.h"
#include "workstation_setup/UserList.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

using namespace platform;

namespace {

// Plays the person at the screen: answers each dialog once, when it is shown. The answer is
// queued, so it runs inside the dialog's own event loop.
class Person : public QObject {
public:
    // The filter goes on the application object, so dialogs created deep inside the tested code
    // are caught without a pointer to them. It needs qApp to exist, which DialogsTest::SetUp sees
    // to.
    explicit Person(std::function<void(QDialog*)> answer) : answer_(std::move(answer))
    {
        qApp->installEventFilter(this);
    }
    // When a unique_ptr to a Person is assigned again, the new Person is built before the old one
    // is destroyed, so both filters are installed for a moment. No dialog is shown in between, so
    // a later dialog gets the new answer alone.
    ~Person() override { qApp->removeEventFilter(this); }
    QStringList seen;  // the titles of the dialogs answered

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // A spontaneous Show comes from the window system, for instance when a minimised window is
        // restored. Just the program's own show counts as a question.
        if (dialog && event->type() == QEvent::Show && !event->spontaneous()) {
            seen << dialog->windowTitle();
            // The dialog is the timer's context object, so the queued answer is dropped if the
            // dialog is destroyed first. The answer is captured by copy and does not depend on
            // this Person still being alive.
            QTimer::singleShot(0, dialog, [answer = answer_, dialog] { answer(dialog); });
        }
        // Returning false passes the event on; true would swallow the Show before the dialog got
        // it.
        return false;
    }

private:
    std::function<void(QDialog*)> answer_;
};

class DialogsTest : public WorkstationFixture {
protected:
    void SetUp() override
    {
        // The application object has to be there before a widget is built or a Person installs its
        // filter.
        EnsureApplication();
        WorkstationFixture::SetUp();
    }
    // Runs `act` on each dialog of type T shown while the result lives; any other dialog fails.
    template <class T> static std::unique_ptr<Person> WhenShown(const std::function<void(T*)>& act)
    {
        // A failed ASSERT returns from this lambda alone, so act is not called with a null
        // pointer, while the test body itself carries on.
        return std::make_unique<Person>([act](QDialog* d) {
            T* dlg = qobject_cast<T*>(d);
            ASSERT_NE(dlg, nullptr) << "unexpected dialog " << d->windowTitle().toStdString();
            act(dlg);
        });
    }
};

TEST_F(DialogsTest, PathQuestionAcceptsOrStays)
{
    // A: is mapped and holds a kit, while B: stays unmapped. That is why B:\KIT gets the longer
    // message with the mapping hint.
    env.mapDrive('A');
    makeKit("A:\\");
    env.makeDir("C:\\NOKIT");
    // An entry without a drive takes the default one: "\" with "A:" becomes "A:\". C:\NOKIT exists
    // without a kit, so it is refused as a source but accepted as a destination. LONGNAME9 has
    // nine characters, one more than a DOS name allows, and "MY DIR" contains a blank. An accepted
    // path keeps its letter case and ends in a backslash.
    const struct {
        const char* label;
        const char* text;
        const char* box;  // "" for none
        const char* button;
        const char* path;
    } cases[] = {
        {"Install From:", "A:", "", "continue", "A:\\"},
        {"Install From:", "\\", "", "continue", "A:\\"},
        {"Install From:", "C:\\NOKIT",
         "Incorrect Drive Specification. Cannot File Installation Files", "exit", ""},
        {"Install From:", "A:\\MY DIR", "Not a valid path.\rInstall From: A:\\MY DIR", "exit", ""},
        {"Install From:", "B:\\KIT",
         "Not a valid path.\rInstall From: B:\\KIT\rDrive B: is not mapped (msgdrive map b: DIR)",
         "exit", ""},
        {"Install To:", "C:\\NOKIT", "", "continue", "C:\\NOKIT\\"},
        {"Install To:", "c:\\VantaMsg", "", "continue", "c:\\VantaMsg\\"},
        {"Install To:", "C:\\LONGNAME9", "Not a valid path.\rInstall To: C:\\LONGNAME9", "exit",
         ""},
    };
    for (const auto& c : cases) {
        env.ui()->clear();
        PathDlg dlg({"Application SetUp", "prompt", c.label, "A:", c.text});
        dlg.show();
        // The handler is called directly on a dialog opened with show, not exec, so no event loop
        // is needed and the dialog's state can be examined straight afterwards.
        dlg.Command1_Click();
        const QString what = QString::fromLatin1(c.label) + " " + c.text;
        EXPECT_EQ(dlg.answer() ? "continue" : "exit", QString::fromLatin1(c.button))
            << qPrintable(what);
        // A null QString compares equal to an empty one, so the missing answer of a refused entry
        // matches the "" in the path column.
        EXPECT_EQ(dlg.answer().value_or(QString()), c.path) << qPrintable(what);
        if (*c.box) {
            EXPECT_EQ(boxes(), QStringList{QStringLiteral("Application SetUp|") + c.box})
                << qPrintable(what);
            EXPECT_TRUE(dlg.isVisible()) << "the dialog stays: " << qPrintable(what);
            const QLineEdit* text1 = ControlByName<QLineEdit>(&dlg, "Text1");
            // The whole refused entry is selected, so the next typing replaces it.
            EXPECT_EQ(text1->selectedText(), text1->text());
        } else {
            EXPECT_TRUE(boxes().isEmpty()) << qPrintable(what);
            EXPECT_FALSE(dlg.isVisible());
        }
    }
}

TEST_F(DialogsTest, AskPathShowsTheQuestionAndReturnsTheButton)
{
    env.mapDrive('A');
    makeKit("A:\\");
    // The person has to be in place before AskPath is called, because AskPath does not return
    // until its dialog has been answered.
    auto person = WhenShown<PathDlg>([](PathDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Application SetUp");
        EXPECT_EQ(ControlByName<QLabel>(d, "Label2")->text(), "Install From:");
        EXPECT_EQ(ControlByName<QLineEdit>(d, "Text1")->selectedText(), "A:\\")
            << "the default is selected";
        EXPECT_TRUE(ControlByName<QPushButton>(d, "Command1")->isDefault());
        EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint) << "no control box";
        ControlByName<QPushButton>(d, "Command1")->click();
    });
    std::optional<QString> path =
        AskPath(nullptr, {"Application SetUp", "Where?", "Install From:", "A:", "A:\\"});
    EXPECT_EQ(path, QStringLiteral("A:\\")) << "continue";

    // Replacing the person changes the answer for the next dialog: Command2 and reject both have
    // to come back as nullopt, not as an empty path.
    person = WhenShown<PathDlg>(
        [](PathDlg* d) { ControlByName<QAbstractButton>(d, "Command2")->click(); });
    path = AskPath(nullptr, {"Application SetUp", "Where?", "Install To:", "C:", "C:\\VantaMsg"});
    EXPECT_EQ(path, std::nullopt) << "exit";

    person = WhenShown<PathDlg>([](PathDlg* d) { d->reject(); });  // Escape
    path = AskPath(nullptr, {"Application SetUp", "Where?", "Install To:", "C:", "C:\\VantaMsg"});
    EXPECT_EQ(path, std::nullopt) << "exit";
}

TEST_F(DialogsTest, SelectionRefusesTakenNamesAndEmptyChoices)
{
    // Records count from 1 in the order given: Ann Brown is record 1 and free, John Smith is
    // record 2 and taken.
    makeServer({{"Ann Brown", UserAdded}, {"John Smith", UserAssigned}});
    state.ServerPath = QString::fromLatin1(Server);
    // The list is read from ServerPath into the state, and the form gets nothing but the state, so
    // both steps come before the form is built.
    ASSERT_TRUE(ReadUserList(state).ok());
    SelUserNameForm form(state);
    QComboBox* combo = ControlByName<QComboBox>(&form, "UserNameCombo");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentIndex(), -1) << "nothing chosen at start";

    form.show();
    // With index -1 there is no name to complain about, so the answer is one beep and no box.
    ControlByName<QAbstractButton>(&form, "SelOkBut")->click();
    EXPECT_EQ(env.ui()->beeps, 1);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_TRUE(form.isVisible());

    combo->setCurrentIndex(1);
    ControlByName<QAbstractButton>(&form, "SelOkBut")->click();
    // The box shows the name at its fixed width, which explains the run of blanks after John
    // Smith.
    EXPECT_EQ(boxes(),
              QStringList{"Select Error|User Name John Smith                Already in use"});
    EXPECT_FALSE(state.UserChosen);
    EXPECT_TRUE(form.isVisible());

    combo->setCurrentIndex(0);
    ControlByName<QAbstractButton>(&form, "SelOkBut")->click();
    EXPECT_TRUE(state.UserChosen);
    EXPECT_EQ(state.ChosenUserName, FixedField("Ann Brown", UserNameWidth));
    // Combo index 0 stands for record 1: the list counts from 0, the records from 1.
    EXPECT_EQ(state.ChosenUserNumber, 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(DialogsTest, AnEmptyListOnlyBeepsAndCancelLeaves)
{
    makeServer({});
    state.ServerPath = QString::fromLatin1(Server);
    // A server without users is a successful read of an empty list, not a failure.
    ASSERT_TRUE(ReadUserList(state).ok());
    SelUserNameForm form(state);
    EXPECT_EQ(ControlByName<QComboBox>(&form, "UserNameCombo")->count(), 0);
    form.show();
    ControlByName<QAbstractButton>(&form, "SelOkBut")->click();
    EXPECT_EQ(env.ui()->beeps, 1);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_TRUE(form.isVisible());
    ControlByName<QAbstractButton>(&form, "SelCancelBut")->click();
    EXPECT_FALSE(state.UserChosen);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(DialogsTest, ServerDirectoryEntries)
{
    makeServer({{"Ann Brown", UserAdded}});
    env.makeDir("H:\\EMPTY");
    // The drive comes from the drive box, so a letter typed in the path is refused. \EMPTY exists
    // without the server's files and \NOWHERE does not exist, yet both give the same kind of box.
    // The titles "Error In Path" and "Error in path" differ in case, and the comparison is exact.
    const struct {
        const char* dir;
        const char* box;
        int beeps;
    } cases[] = {
        {"H:\\VANTAMSG", "Peluda|Drive Letter not required in Path", 1},
        {"\\EMPTY", "Error In Path|Error in specified Server path\rh:\\EMPTY\\", 1},
        {"\\MY DIR", "Error in path|Invalid Path - h:\\MY DIR", 1},
        {"\\NOWHERE", "Error In Path|Error in specified Server path\rh:\\NOWHERE\\", 1},
    };
    for (const auto& c : cases) {
        env.ui()->clear();
        ServDirForm form(state);
        // The box is set to a lower-case "h:", and the expected messages carry that spelling.
        ControlByName<DriveListBox>(&form, "DriveBox")->setDrive("h:");
        ControlByName<QLineEdit>(&form, "ToDir")->setText(c.dir);
        form.show();
        ControlByName<QAbstractButton>(&form, "InstallDirBut")->click();
        EXPECT_EQ(boxes(), QStringList{c.box}) << c.dir;
        EXPECT_EQ(env.ui()->beeps, c.beeps) << c.dir;
        EXPECT_FALSE(state.ServerAccepted) << c.dir;
        EXPECT_TRUE(form.isVisible()) << "the dialog stays: " << c.dir;
    }
}

TEST_F(DialogsTest, AFloppyServerDriveIsRefused)
{
    env.mapDrive('A');
    ServDirForm form(state);
    ControlByName<DriveListBox>(&form, "DriveBox")->setDrive("h:");
    form.InstallDirBut_Click();  // accepts h: as the selected drive (the directory is missing)
    // The missing directory has just produced a box of its own; without this clear it would be
    // counted with the one for drive A.
    env.ui()->clear();
    // Changing the drive is enough to raise the refusal, without a click on the button.
    ControlByName<DriveListBox>(&form, "DriveBox")->setDrive("a:");
    EXPECT_EQ(boxes(), QStringList{"Peluda|Invalid drive specified A"});
    EXPECT_EQ(env.ui()->boxes[0].flags & MB::IconInformation, MB::IconInformation);
    // The box falls back to the last accepted drive. Comparing two characters leaves out whatever
    // text follows the letter and colon.
    EXPECT_EQ(ControlByName<DriveListBox>(&form, "DriveBox")->drive().left(2), "h:");
}

TEST_F(DialogsTest, CancelledSelectionKeepsTheServerDirectoryOpen)
{
    makeServer({{"Ann Brown", UserAdded}});
    ServDirForm form(state);
    ControlByName<DriveListBox>(&form, "DriveBox")->setDrive("h:");
    ControlByName<QLineEdit>(&form, "ToDir")->setText("\\VANTAMSG");
    form.show();

    // The click below opens the selection from inside the button's handler, so its answer must be
    // arranged beforehand.
    auto person = WhenShown<SelUserNameForm>(
        [](SelUserNameForm* s) { ControlByName<QAbstractButton>(s, "SelCancelBut")->click(); });
    ControlByName<QAbstractButton>(&form, "InstallDirBut")->click();
    EXPECT_TRUE(form.isVisible());
    // The directory was accepted before the names were offered, and cancelling the selection does
    // not take that back. UserChosen is what decides whether this form closes.
    EXPECT_TRUE(state.ServerAccepted);
    EXPECT_FALSE(state.UserChosen);
    EXPECT_EQ(state.ServerPath, "h:\\VANTAMSG\\");

    person = WhenShown<SelUserNameForm>([](SelUserNameForm* s) {
        ControlByName<QComboBox>(s, "UserNameCombo")->setCurrentIndex(0);
        ControlByName<QAbstractButton>(s, "SelOkBut")->click();
    });
    ControlByName<QAbstractButton>(&form, "InstallDirBut")->click();
    EXPECT_TRUE(state.UserChosen);
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // The state still says ServerAccepted from the form before, so the false below shows that a
    // cancelled form clears it.
    ServDirForm again(state);
    again.show();
    ControlByName<QAbstractButton>(&again, "CancelBut")->click();
    EXPECT_FALSE(state.ServerAccepted);
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

TEST_F(DialogsTest, MainWindowIsTheFullScreenTitle)
{
    UserInstallForm form(state);
    // The form is not shown in this test, so Form_Load is called by hand before size and colours
    // are checked.
    form.Form_Load();
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(WindowTwips(&form).size(), env.ui()->ScreenTwips().size());
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0, 0, 0x40));
    EXPECT_EQ(ControlByName<QAbstractButton>(&form, "ExitBut")->nextInFocusChain(),
              ControlByName<QAbstractButton>(&form, "ContinueBut"));
    // Collecting each status in a list also catches a signal sent twice, which a single variable
    // would hide.
    QList<int> finished;
    QObject::connect(&form, &UserInstallForm::Finished, [&](int status) { finished << status; });
    ControlByName<QAbstractButton>(&form, "ExitBut")->click();
    EXPECT_EQ(finished, QList<int>{0});
}

TEST_F(DialogsTest, TheWindowsInstallTheWorkstation)
{
    env.mapDrive('A');
    makeKit("A:\\");
    makeServer({{"Ann Brown", UserAdded}});
    UserInstallForm form(state);
    form.Form_Load();
    QList<int> finished;
    QObject::connect(&form, &UserInstallForm::Finished, [&](int status) { finished << status; });

    // A person answering every window as it comes up.
    Person person([](QDialog* w) {
        // The same click answers both path questions, source and destination, and takes the
        // default each time.
        if (auto* p = qobject_cast<PathDlg*>(w)) {
            ControlByName<QPushButton>(p, "Command1")->click();
        } else if (auto* d = qobject_cast<ServDirForm*>(w)) {
            ControlByName<DriveListBox>(d, "DriveBox")->setDrive("h:");
            ControlByName<QLineEdit>(d, "ToDir")->setText("\\VANTAMSG");
            // This click opens the name selection while the current answer is still running; the
            // same Person then answers it in the nested event loop.
            ControlByName<QAbstractButton>(d, "InstallDirBut")->click();
        } else if (auto* s = qobject_cast<SelUserNameForm*>(w)) {
            ControlByName<QComboBox>(s, "UserNameCombo")->setCurrentIndex(0);
            ControlByName<QAbstractButton>(s, "SelOkBut")->click();
        } else if (!qobject_cast<StatusDlg*>(w)) {  // the copy's progress needs no answer
            ADD_FAILURE() << "unexpected dialog " << w->windowTitle().toStdString();
        }
    });
    // The click returns when the whole installation is over, so the results can be checked
    // directly after it.
    ControlByName<QAbstractButton>(&form, "ContinueBut")->click();

    // The first two titles are the source and destination questions. The copy runs before the
    // server is asked for, and the names come last.
    EXPECT_EQ(person.seen, (QStringList{"Application SetUp", "Application SetUp", "Copy Files",
                                        "Server Directory", "Select User Name"}));
    EXPECT_EQ(finished, QList<int>{0});
    EXPECT_EQ(boxes(), QStringList{"Setup|Installation Completed Successfully"});
    EXPECT_EQ(env.readFile("C:\\VANTAMSG\\lumeta.exe"), "viewer");
    // The server drive is written as the drive box gave it, with a small h.
    EXPECT_TRUE(QString::fromLatin1(env.readFile("C:\\VANTAMSG\\VantaMsg.ini"))
                    .contains("Directory=h:\\VANTAMSG\\"));
    EXPECT_EQ(userRecord(1).status, UserAssigned);
}

}  // namespace
