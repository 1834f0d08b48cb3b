// The installation's dialogs, driven through their controls.
#include "WorkstationFixture.h"

#include "platform/gui/Windows.h"
#include "setup_common/DriveListBox.h"
#include "setup_common/StatusDlg.h"
#include "workstation_setup/PathDlg.h"
#include "workstation_setup/SelUserNameForm.h"
#include "workstation_setup/ServDirForm.h"
#include "workstation_setup/UserInstallForm.h"
#include "workstation_setup/UserList.h"

#include "ui_PathDlg.h"
#include "ui_SelUserNameForm.h"
#include "ui_ServDirForm.h"
#include "ui_StatusDlg.h"
#include "ui_UserInstallForm.h"

#include <QTimer>
#include <functional>
#include <memory>

using namespace platform;

namespace {

// Plays the person at the screen: answers each dialog once, when it is shown. The answer is
// queued, so it runs inside the dialog's own event loop.
class Person : public QObject {
public:
    explicit Person(std::function<void(QDialog*)> answer) : answer_(std::move(answer))
    {
        qApp->installEventFilter(this);
    }
    ~Person() override { qApp->removeEventFilter(this); }
    QStringList seen;  // the titles of the dialogs answered

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && event->type() == QEvent::Show && !event->spontaneous()) {
            seen << dialog->windowTitle();
            QTimer::singleShot(0, dialog, [answer = answer_, dialog] { answer(dialog); });
        }
        return false;
    }

private:
    std::function<void(QDialog*)> answer_;
};

class DialogsTest : public WorkstationFixture {
protected:
    void SetUp() override
    {
        EnsureApplication();
        WorkstationFixture::SetUp();
    }
    // Runs `act` on each dialog of type T shown while the result lives; any other dialog fails.
    template <class T> static std::unique_ptr<Person> WhenShown(const std::function<void(T*)>& act)
    {
        return std::make_unique<Person>([act](QDialog* d) {
            T* dlg = qobject_cast<T*>(d);
            ASSERT_NE(dlg, nullptr) << "unexpected dialog " << d->windowTitle().toStdString();
            act(dlg);
        });
    }
};

TEST_F(DialogsTest, PathQuestionAcceptsOrStays)
{
    env.mapDrive('A');
    makeKit("A:\\");
    env.makeDir("C:\\NOKIT");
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
        PathDlg dlg;
        PreparePathDlg(dlg, "Application SetUp", "prompt", c.label, "A:", c.text);
        dlg.show();
        dlg.Command1_Click();
        const QString what = QString::fromLatin1(c.label) + " " + c.text;
        EXPECT_EQ(dlg.form()->outButton->text(), c.button) << qPrintable(what);
        EXPECT_EQ(dlg.form()->outPath->text(), c.path) << qPrintable(what);
        if (*c.box) {
            EXPECT_EQ(boxes(), QStringList{QStringLiteral("Application SetUp|") + c.box})
                << qPrintable(what);
            EXPECT_TRUE(dlg.isVisible()) << "the dialog stays: " << qPrintable(what);
            EXPECT_EQ(dlg.form()->Text1->selectedText(), dlg.form()->Text1->text());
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
    auto person = WhenShown<PathDlg>([](PathDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Application SetUp");
        EXPECT_EQ(d->form()->Label2->text(), "Install From:");
        EXPECT_EQ(d->form()->Text1->selectedText(), "A:\\") << "the default is selected";
        EXPECT_TRUE(d->form()->Command1->isDefault());
        EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint) << "no control box";
        d->form()->Command1->click();
    });
    QString path, button;
    AskPath(nullptr, "Application SetUp", "Where?", "Install From:", "A:", "A:\\", path, button);
    EXPECT_EQ(button, "continue");
    EXPECT_EQ(path, "A:\\");

    person = WhenShown<PathDlg>([](PathDlg* d) { d->form()->Command2->click(); });
    AskPath(nullptr, "Application SetUp", "Where?", "Install To:", "C:", "C:\\VantaMsg", path,
            button);
    EXPECT_EQ(button, "exit");

    person = WhenShown<PathDlg>([](PathDlg* d) { d->reject(); });  // Escape
    AskPath(nullptr, "Application SetUp", "Where?", "Install To:", "C:", "C:\\VantaMsg", path,
            button);
    EXPECT_EQ(button, "exit");
}

TEST_F(DialogsTest, SelectionRefusesTakenNamesAndEmptyChoices)
{
    makeServer({{"Ann Brown", UserAdded}, {"John Smith", UserAssigned}});
    state.ServerPath = QString::fromLatin1(Server);
    ASSERT_TRUE(ReadUserList(state));
    SelUserNameForm form(state);
    QComboBox* combo = form.form()->UserNameCombo;
    ASSERT_EQ(combo->count(), 2);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentIndex(), -1) << "nothing chosen at start";

    form.show();
    form.form()->SelOkBut->click();
    EXPECT_EQ(env.ui()->beeps, 1);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_TRUE(form.isVisible());

    combo->setCurrentIndex(1);
    form.form()->SelOkBut->click();
    EXPECT_EQ(boxes(),
              QStringList{"Select Error|User Name John Smith                Already in use"});
    EXPECT_FALSE(state.UserChosen);
    EXPECT_TRUE(form.isVisible());

    combo->setCurrentIndex(0);
    form.form()->SelOkBut->click();
    EXPECT_TRUE(state.UserChosen);
    EXPECT_EQ(state.ChosenUserName, FixedField("Ann Brown", UserNameWidth));
    EXPECT_EQ(state.ChosenUserNumber, 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(DialogsTest, AnEmptyListOnlyBeepsAndCancelLeaves)
{
    makeServer({});
    state.ServerPath = QString::fromLatin1(Server);
    ASSERT_TRUE(ReadUserList(state));
    SelUserNameForm form(state);
    EXPECT_EQ(form.form()->UserNameCombo->count(), 0);
    form.show();
    form.form()->SelOkBut->click();
    EXPECT_EQ(env.ui()->beeps, 1);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_TRUE(form.isVisible());
    form.form()->SelCancelBut->click();
    EXPECT_FALSE(state.UserChosen);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(DialogsTest, ServerDirectoryEntries)
{
    makeServer({{"Ann Brown", UserAdded}});
    env.makeDir("H:\\EMPTY");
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
        form.form()->DriveBox->setDrive("h:");
        form.form()->ToDir->setText(c.dir);
        form.show();
        form.form()->InstallDirBut->click();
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
    form.form()->DriveBox->setDrive("h:");
    form.InstallDirBut_Click();  // accepts h: as the selected drive (the directory is missing)
    env.ui()->clear();
    form.form()->DriveBox->setDrive("a:");
    EXPECT_EQ(boxes(), QStringList{"Peluda|Invalid drive specified A"});
    EXPECT_EQ(env.ui()->boxes[0].flags & MB::IconInformation, MB::IconInformation);
    EXPECT_EQ(form.form()->DriveBox->drive().left(2), "h:");
}

TEST_F(DialogsTest, CancelledSelectionKeepsTheServerDirectoryOpen)
{
    makeServer({{"Ann Brown", UserAdded}});
    ServDirForm form(state);
    form.form()->DriveBox->setDrive("h:");
    form.form()->ToDir->setText("\\VANTAMSG");
    form.show();

    auto person =
        WhenShown<SelUserNameForm>([](SelUserNameForm* s) { s->form()->SelCancelBut->click(); });
    form.form()->InstallDirBut->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(state.ServerAccepted);
    EXPECT_FALSE(state.UserChosen);
    EXPECT_EQ(state.ServerPath, "h:\\VANTAMSG\\");

    person = WhenShown<SelUserNameForm>([](SelUserNameForm* s) {
        s->form()->UserNameCombo->setCurrentIndex(0);
        s->form()->SelOkBut->click();
    });
    form.form()->InstallDirBut->click();
    EXPECT_TRUE(state.UserChosen);
    EXPECT_EQ(form.result(), QDialog::Accepted);

    ServDirForm again(state);
    again.show();
    again.form()->CancelBut->click();
    EXPECT_FALSE(state.ServerAccepted);
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

TEST_F(DialogsTest, MainWindowIsTheFullScreenTitle)
{
    UserInstallForm form(state);
    form.Form_Load();
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(WindowTwips(&form).size(), env.ui()->ScreenTwips().size());
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0, 0, 0x40));
    EXPECT_EQ(form.form()->ExitBut->nextInFocusChain(), form.form()->ContinueBut);
    QList<int> finished;
    QObject::connect(&form, &UserInstallForm::Finished, [&](int status) { finished << status; });
    form.form()->ExitBut->click();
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
        if (auto* p = qobject_cast<PathDlg*>(w)) {
            p->form()->Command1->click();
        } else if (auto* d = qobject_cast<ServDirForm*>(w)) {
            d->form()->DriveBox->setDrive("h:");
            d->form()->ToDir->setText("\\VANTAMSG");
            d->form()->InstallDirBut->click();
        } else if (auto* s = qobject_cast<SelUserNameForm*>(w)) {
            s->form()->UserNameCombo->setCurrentIndex(0);
            s->form()->SelOkBut->click();
        } else if (!qobject_cast<StatusDlg*>(w)) {  // the copy's progress needs no answer
            ADD_FAILURE() << "unexpected dialog " << w->windowTitle().toStdString();
        }
    });
    form.form()->ContinueBut->click();

    EXPECT_EQ(person.seen, (QStringList{"Application SetUp", "Application SetUp", "Copy Files",
                                        "Server Directory", "Select User Name"}));
    EXPECT_EQ(finished, QList<int>{0});
    EXPECT_EQ(boxes(), QStringList{"Setup|Installation Completed Successfully"});
    EXPECT_EQ(env.readFile("C:\\VANTAMSG\\lumeta.exe"), "viewer");
    EXPECT_TRUE(QString::fromLatin1(env.readFile("C:\\VANTAMSG\\VantaMsg.ini"))
                    .contains("Directory=h:\\VANTAMSG\\"));
    EXPECT_EQ(userRecord(1).status, UserAssigned);
}

}  // namespace
