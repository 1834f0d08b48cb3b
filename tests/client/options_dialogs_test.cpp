// The on-receipt options and the check interval dialogs.
#include "receiving_fixture.h"

#include "client/ClientSettings.h"
#include "client/OptChkMess.h"
#include "client/OptRepMess.h"
#include "common/Config.h"
#include "platform/gui/ThreeD.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/Windows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace platform;

namespace {

// Checks the two option dialogs by working their controls without running them modally. A test
// builds a dialog on a ClientSettings, finds its controls by object name, sets or types values and
// clicks a button, then compares the settings, the dialog's result, the ini file and the message
// boxes. Tests that need an ini file use the settings and env of their own StoreOffice, so their
// boxes are read from office.env; the others use the fixture's members.
class OptionsTest : public testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    template <class T> static T* control(QWidget& dialog, const char* name)
    {
        T* c = dialog.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Sends real key presses, because the box limits typed characters while setText goes past that
    // limit. A "\b" in the string becomes the Backspace key without text; other characters travel
    // as text with key code 0.
    static void type(QLineEdit* box, const QString& keys)
    {
        for (QChar k : keys) {
            const bool back = k == QLatin1Char('\b');
            QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : 0, Qt::NoModifier,
                            back ? QString() : QString(k));
            QCoreApplication::sendEvent(box, &press);
        }
    }
    TestEnv env;
    ClientSettings settings;  // no [MessDispConfig] keys: all three read as 0
};

// The controls that Tab visits, from `first` on.
QStringList TabChain(QWidget* first, int length)
{
    // The focus chain is a ring, so the walk ends by the number of names and not at a last widget.
    // Widgets that take no focus are passed over without being counted.
    QStringList names;
    // The order of the controls that take the focus; which option of a group Tab stops at is
    // the keyboard test's business.
    for (QWidget* w = first; w && names.size() < length; w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            names << w->objectName();
    return names;
}

}  // namespace

TEST_F(OptionsTest, ReceiptOptionsOpenFromTheSettings)
{
    struct Case {
        const char* beep;
        const char* display;  // as "VantaMsg.ini" gives them
        bool ticked, displaySelected;
    };
    // A value other than -1 is off, in the dialog as in the note it governs.
    const Case cases[] = {
        {"0", "0", false, false}, {"-1", "-1", true, true}, {"1", "1", false, false}};
    StoreOffice office;
    const QString ini = office.state.Settings.ProgramDir + QStringLiteral("VantaMsg.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beep);
        office.env.writeFile(ini, QByteArray("[MessDispConfig]\r\nbeep=") + c.beep
                                      + "\r\ndisplay=" + c.display + "\r\n");
        ReadDisplayConfig(office.state.Settings);
        OptRepMess dialog(nullptr, office.state.Settings);
        EXPECT_EQ(control<SSCheck>(dialog, "ChkBeep")->value(), c.ticked);
        EXPECT_EQ(control<SSOption>(dialog, "RadDisp")->value(), c.displaySelected);
        // The two options are opposites in each case: display=1 counts as off, so RadDisp is clear
        // and RadIcon is selected.
        EXPECT_EQ(control<SSOption>(dialog, "RadIcon")->value(), !c.displaySelected);
    }
}

TEST_F(OptionsTest, SetStoresOnlyTrueOrFalse)
{
    StoreOffice office;
    ClientSettings& settings = office.state.Settings;
    const QString ini = settings.ProgramDir + QStringLiteral("VantaMsg.ini");
    // Reads the raw text from the file. The settings hold only true or false and could not show
    // whether 1 or -1 was written.
    auto stored = [&](const char* key) {
        return ReadProfileText(ini, QStringLiteral("MessDispConfig"), QLatin1String(key));
    };
    // Both values read as off. Only the beep is then changed, yet Set writes both keys: beep goes
    // from 1 to -1, and display, which nobody touched, from 5 to 0.
    office.env.writeFile(ini, "[MessDispConfig]\r\nbeep=1\r\ndisplay=5\r\n");  // as a file may
    ReadDisplayConfig(settings);
    OptRepMess dialog(nullptr, settings);
    control<SSCheck>(dialog, "ChkBeep")->setValue(true);
    control<SSCommand>(dialog, "OkBut")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(settings.BeepOnReceipt);
    EXPECT_FALSE(settings.DisplayOnReceipt);
    EXPECT_EQ(stored("beep"), QStringLiteral("-1"));
    EXPECT_EQ(stored("display"), QStringLiteral("0"));

    // The second dialog opens on what the first one stored and turns both options round, so each
    // key is seen going to -1 and to 0.
    OptRepMess again(nullptr, settings);
    control<SSCheck>(again, "ChkBeep")->setValue(false);
    control<SSOption>(again, "RadDisp")->setValue(true);
    EXPECT_FALSE(control<SSOption>(again, "RadIcon")->value());  // one group
    control<SSCommand>(again, "OkBut")->click();
    EXPECT_FALSE(settings.BeepOnReceipt);
    EXPECT_TRUE(settings.DisplayOnReceipt);
    EXPECT_EQ(stored("beep"), QStringLiteral("0"));
    EXPECT_EQ(stored("display"), QStringLiteral("-1"));
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
}

// Options that cannot be written hold for the run: the save says why, and Set shows it.
TEST_F(OptionsTest, OptionsThatCannotBeSavedAreReportedAndHoldForTheRun)
{
    StoreOffice office;
    ClientSettings& settings = office.state.Settings;
    const QString ini = settings.ProgramDir + QStringLiteral("VantaMsg.ini");
    QFile::remove(office.env.hostPath(ini));
    // A folder under the ini file's name makes the write fail.
    office.env.makeDir(ini);  // nothing can be written there
    const QString says = QStringLiteral("The options hold until the client ends: they could not be "
                                        "saved in ")
                         + ini;
    // The save is tried on its own first: it hands back the text and shows nothing. The dialog is
    // then the one that opens the box, exactly one, with the same text.
    const Result<void> saved = SaveDisplayConfig(settings);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().text, says);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty()) << "its front shows it";

    OptRepMess dialog(nullptr, settings);
    control<SSCheck>(dialog, "ChkBeep")->setValue(true);
    control<SSCommand>(dialog, "OkBut")->click();
    EXPECT_TRUE(settings.BeepOnReceipt);
    ASSERT_EQ(office.env.ui()->boxes.size(), 1);
    EXPECT_EQ(office.env.ui()->boxes[0].text, says);
    EXPECT_EQ(office.env.ui()->boxes[0].title, QStringLiteral("Message Error"));
    EXPECT_EQ(office.env.ui()->beeps, 0);
}

TEST_F(OptionsTest, CancelKeepsAllThreeSettings)
{
    // Each control is set to something other than the stored value, true to false, false to true
    // and 4 to 9, so a dialog that wrote before Set was clicked would be noticed.
    settings.BeepOnReceipt = true;
    settings.DisplayOnReceipt = false;
    settings.CheckInterval = 4;
    {
        OptRepMess dialog(nullptr, settings);
        control<SSCheck>(dialog, "ChkBeep")->setValue(false);
        control<SSOption>(dialog, "RadDisp")->setValue(true);
        control<SSCommand>(dialog, "CanBut")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        OptChkMess dialog(nullptr, settings);
        control<QLineEdit>(dialog, "UpdateTimeText")->setText("9");
        control<SSCommand>(dialog, "CanBut")->click();
    }
    EXPECT_TRUE(settings.BeepOnReceipt);
    EXPECT_FALSE(settings.DisplayOnReceipt);
    EXPECT_EQ(settings.CheckInterval, 4);
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
}

TEST_F(OptionsTest, CheckIntervalShowsTheNumberAsTheRunTimeWritesIt)
{
    struct Case {
        int16_t interval;
        const char* shown;
    };
    // A number that is not negative gets a space where the minus sign would stand, so 5 becomes "
    // 5" while -5 stays "-5".
    const Case cases[] = {{0, " 0"}, {5, " 5"}, {10, " 10"}, {-5, "-5"}};
    for (const Case& c : cases) {
        settings.CheckInterval = c.interval;
        OptChkMess dialog(nullptr, settings);
        EXPECT_EQ(control<QLineEdit>(dialog, "UpdateTimeText")->text(), c.shown);
    }
}

TEST_F(OptionsTest, CheckIntervalInput)
{
    struct Case {
        const char* text;
        bool accepted;
        int16_t interval;
    };
    // Set accepts a whole number other than 0 that fits 16 bits; spaces around it and a leading
    // plus do no harm. 99999 is above 32767 and is refused, as are 1.5 and 5a. An interval of 3 in
    // a refused case is the value set before the dialog opened.
    const Case cases[] =
        {
            {" 0", false, 3},  // as loaded without keys
            {"", false, 3},    {"5a", false, 3},    {"0", false, 3},
            {"-5", true, -5},  // accepted: then a check every minute
            {" 7 ", true, 7},  {"12", true, 12},    {"+2", true, 2},
            {"1.5", false, 3}, {"99999", false, 3},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        settings.CheckInterval = 3;
        // The cases share one env, so boxes left from an earlier refusal would spoil the count of
        // one below.
        env.ui()->clear();
        OptChkMess dialog(nullptr, settings);
        // setText brings in texts longer than can be typed, such as 99999, so that the check
        // behind Set is what judges them.
        control<QLineEdit>(dialog, "UpdateTimeText")->setText(c.text);
        control<SSCommand>(dialog, "SetBut")->click();
        EXPECT_EQ(settings.CheckInterval, c.interval);
        if (c.accepted) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(env.ui()->boxes.isEmpty());
        } else {
            EXPECT_NE(dialog.result(), QDialog::Accepted);  // stays open
            ASSERT_EQ(env.ui()->boxes.size(), 1);
            EXPECT_EQ(env.ui()->boxes[0].text, "Invalid Input");
            EXPECT_EQ(env.ui()->boxes[0].title, "Message Error");
            EXPECT_EQ(env.ui()->boxes[0].flags, MB::IconExclamation);
        }
    }
}

TEST_F(OptionsTest, IntervalBoxTakesTwoTypedCharactersButShowsALoadedValueWhole)
{
    settings.CheckInterval = 10;
    OptChkMess dialog(nullptr, settings);
    auto* box = control<QLineEdit>(dialog, "UpdateTimeText");
    EXPECT_EQ(box->text(), " 10");
    // The loaded " 10" already has three characters, one over the limit for typing, so the 4 is
    // dropped and the value stays whole.
    type(box, "4");
    EXPECT_EQ(box->text(), " 10");

    box->clear();
    // Typing stops at two characters, which leaves 12. Backspace makes it 1, the 5 fills the box
    // again to 15, and the a finds no room.
    type(box, "123");
    EXPECT_EQ(box->text(), "12");
    type(box, "\b");
    type(box, "5a");
    EXPECT_EQ(box->text(), "15");
}

TEST_F(OptionsTest, DialogsOfferNoMinimiseAndKeepTheirFocusOrder)
{
    OptRepMess rep(nullptr, settings);
    EXPECT_EQ(TabChain(control<QWidget>(rep, "ChkBeep"), 5),
              (QStringList{"ChkBeep", "RadDisp", "RadIcon", "OkBut", "CanBut"}));
    EXPECT_FALSE(rep.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(rep.windowFlags() & Qt::WindowMaximizeButtonHint);

    OptChkMess chk(nullptr, settings);
    // A child's geometry counts from its parent's corner, so these numbers hold only inside
    // Frame3D1, which the next check confirms.
    EXPECT_EQ(control<QLineEdit>(chk, "UpdateTimeText")->geometry(), QRect(150, 28, 18, 15));
    EXPECT_EQ(control<QLineEdit>(chk, "UpdateTimeText")->parentWidget()->objectName(), "Frame3D1");
    EXPECT_EQ(TabChain(control<QWidget>(chk, "UpdateTimeText"), 3),
              (QStringList{"UpdateTimeText", "SetBut", "CanBut"}));
}

TEST_F(OptionsTest, DialogsAreCentredOverTheMainWindow)
{
    QWidget owner;
    owner.setGeometry(100, 80, 397, 299);
    OptChkMess dialog(&owner, settings);
    // The dialog is not shown here, so its place must already be set once it has been built with
    // an owner.
    const QRect o = WindowTwips(&owner);
    const QRect d = WindowTwips(&dialog);
    // The expected edge is the owner's middle less half the dialog's size. Halving whole numbers
    // drops remainders, hence the tolerance of 15 twips, one pixel at 96 dpi.
    EXPECT_NEAR(d.left(), o.left() + o.width() / 2 - d.width() / 2, 15);
    EXPECT_NEAR(d.top(), o.top() + o.height() / 2 - d.height() / 2, 15);
}
