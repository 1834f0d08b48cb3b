// The client's windows as a person meets them with the keyboard, a screen reader and the eye:
// tab order, option groups entered at their selected button, the focus after a receiver
// choice, accessible names, and texts that fit their boxes.
#include "ClientOffice.h"
#include "FormChecks.h"

#include "client/AboutBox.h"
#include "client/OptChkMess.h"
#include "client/OptRepMess.h"
#include "platform/runtime/SysInfo.h"
#include "platform/gui/SystemMenu.h"
#include "platform/gui/FormFonts.h"
#include "platform/gui/Windows.h"

#include <QImage>

using namespace platform;

namespace {

// The member office is built before the constructor body runs, so the forms' fonts are set once
// the office exists and before a test body creates its first window or dialog.
class ClientForms : public testing::Test {
protected:
    ClientForms() { UseFormFonts(); }  // as the program starts
    ClientOffice office;
};

TEST_F(ClientForms, TabOrderNamesAndTextsOfEveryForm)
{
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    const QMap<QString, QString> noteNames = {{"NewNote", "New Message"},
                                              {"PostBut", "Send Message"},
                                              {"vantastbut", "Activate Vanta"},
                                              {"NewDateTimeBut", "Current Date/Time"},
                                              {"tocombo", "To"},
                                              {"fromfield", "From"},
                                              {"intel", "Tel"},
                                              {"inext", "Ext"},
                                              {"datefield", "Date"},
                                              {"timefield", "Time"},
                                              {"messbox", "Message"},
                                              {"toppanel", "Toolbar"},
                                              {"Panel3D2", "Status bar"},
                                              {"UserIdPanel", "Brown"}};
    // Index 4 is a slot for the option button of the chosen message type: Tab stops once in that
    // group, at the selected button. withTab fills it, so the list must not be used as it stands.
    const QStringList noteTabs = {"NewNote", "PostBut",   "vantastbut", "NewDateTimeBut",
                                  "",        "tocombo",   "fromfield",  "intel",
                                  "inext",   "datefield", "timefield",  "messbox"};
    // Gives back a step that runs later, so the type is captured by value; a reference to the
    // parameter would dangle by then. The step returns nullptr because it prepares the window that
    // is already open instead of making a new one.
    auto main = [&](int type) {
        return [&, type]() -> std::unique_ptr<QWidget> {
            ControlByName<SSOption>(w.get(), ("MessHeader_" + std::to_string(type)).c_str())
                ->click();
            ControlByName<platform::SSCommand>(w.get(), "NewNote")
                ->setFocus();  // the focus the click took goes back
            return nullptr;
        };
    };
    // Takes the list by value, so noteTabs keeps its slot for the next row of the table.
    auto withTab = [](QStringList tabs, int at, const QString& name) {
        tabs[at] = name;
        return tabs;
    };
    // Telephone is the type that shows the "taken by" field. noteTabs has 12 entries, so the
    // insert goes in at index 11: after timefield and before messbox, which stays last.
    QStringList teleTabs = withTab(noteTabs, 4, "MessHeader_1");
    teleTabs.insert(teleTabs.size() - 1, "takenfield");
    // The setting is written when the step runs, not when the table is built. Both receipt rows
    // share one office, so writing it early would leave false for both, and the Display row would
    // open with the wrong option selected.
    auto receipt = [this](bool display) {
        return [this, display]() -> std::unique_ptr<QWidget> {
            office.state.Settings.DisplayOnReceipt = display;
            return std::make_unique<OptRepMess>(nullptr, office.state.Settings);
        };
    };
    // The rows act on the same window and settings one after the other, so each sets the type or
    // setting it depends on. The sizes divide without remainder: 3585 / 15 by 2535 / 15 is 239 by
    // 169 pixels, and 3390 / 15 by 1545 / 15 is 226 by 103.
    ExpectKeyboardAndNames(
        w.get(),
        {
            {"posend, Information", main(0), withTab(noteTabs, 4, "MessHeader_0"), noteNames},
            {"posend, Telephone", main(1), teleTabs, noteNames},
            {"posend, Urgent", main(4), withTab(noteTabs, 4, "MessHeader_4"), noteNames},
            {"OptRepMess, Display",
             receipt(true),
             {"ChkBeep", "RadDisp", "OkBut", "CanBut"},
             {},
             "Options - Receive Message",
             {{"Frame3D1", "On Receipt Of Message"}, {"OkBut", "&Set"}},
             QSize(3585 / 15, 2535 / 15)},
            {"OptRepMess, Iconise", receipt(false), {"ChkBeep", "RadIcon", "OkBut", "CanBut"}, {}},
            {"OptChkMess",
             [this] { return std::make_unique<OptChkMess>(nullptr, office.state.Settings); },
             {"UpdateTimeText", "SetBut", "CanBut"},
             {{"UpdateTimeText", "Check Message Every"}},
             "Options- Check Message",
             {{"Label1", "Check Message Every"}, {"Label2", "Mins"}},
             QSize(3390 / 15, 1545 / 15)},
            {"MAboutBox", [] { return std::make_unique<MAboutBox>(nullptr); }, {"Cmd_OK"}, {}},
        });
}

TEST_F(ClientForms, SpaceOnTheOptionTabReachesChangesNothing)
{
    office.state.Settings.DisplayOnReceipt = false;
    OptRepMess dialog(nullptr, office.state.Settings);
    ASSERT_TRUE(ShowActive(&dialog));
    auto* display = dialog.findChild<SSOption*>("RadDisp");
    auto* iconise = dialog.findChild<SSOption*>("RadIcon");
    display->setFocus();  // been there before: Qt would come back here
    // Now the last focused option and the selected one differ, which is the case under test: Tab
    // has to follow the selection.
    iconise->setValue(true);
    // Focus goes to the control just before the group, so that a single Tab enters it.
    dialog.findChild<QWidget*>("ChkBeep")->setFocus();
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), QStringLiteral("RadIcon"));
    // Space selects the option that has the focus. Had Tab landed on RadDisp, this key would have
    // changed the setting without the person meaning it.
    PressKey(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(iconise->value());
    EXPECT_FALSE(display->value());
    // The arrow keys still move within the group, and Tab then enters at the new choice.
    PressKey(Qt::Key_Up);
    // Up moves from RadIcon to RadDisp and selects it in the same stroke, so the entry point of
    // the group moves along with it.
    EXPECT_TRUE(display->value());
    dialog.findChild<QWidget*>("ChkBeep")->setFocus();
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), QStringLiteral("RadDisp"));
}

TEST_F(ClientForms, ReceiverChosenWithEnterOrClickLeavesTheFocusInTheFromField)
{
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(ShowActive(w.get()));
    for (bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "click");
        // The first pass leaves Smith in this label; without clearing it, the check in the second
        // pass would hold even if the click chose nobody.
        ControlByName<QLabel>(w.get(), "tofield")->clear();
        ControlByName<platform::SSCommand>(w.get(), "tocombo")->setFocus();
        PressKey(Qt::Key_Space, QStringLiteral(" "));  // opens the list
        ASSERT_TRUE(ControlByName<platform::ListBox>(w.get(), "userlist")->isVisible());
        ASSERT_EQ(FocusName(), QStringLiteral("userlist"));
        // Row 0 is the own user, so row 1 is Smith, the name expected in the To field below.
        ControlByName<platform::ListBox>(w.get(), "userlist")->setCurrentRow(1);
        // The click is given as the list's signal with the index of row 1, not as a mouse event,
        // so no mouse press moves the focus beforehand.
        if (byEnter)
            PressKey(Qt::Key_Return);
        else
            emit ControlByName<platform::ListBox>(w.get(), "userlist")
                ->clicked(
                    ControlByName<platform::ListBox>(w.get(), "userlist")->model()->index(1, 0));
        EXPECT_FALSE(ControlByName<platform::ListBox>(w.get(), "userlist")->isVisible());
        EXPECT_EQ(ControlByName<QLabel>(w.get(), "tofield")->text(), FixedField("Smith", 25));
        // Focus must leave both the list, now hidden, and the toolbar, where a Space would press a
        // button.
        EXPECT_EQ(FocusName(), QStringLiteral("fromfield"));
        // A Space typed next goes into the field; nothing is sent.
        PressKey(Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(ControlByName<QLineEdit>(w.get(), "fromfield")->text(), QStringLiteral(" "));
        // Emptied again because the next pass expects exactly one space here.
        ControlByName<QLineEdit>(w.get(), "fromfield")->clear();
        // Record 2 belongs to the receiver just chosen; a message sent by accident would show as a
        // write count above 0, or as a caption in the status bar.
        EXPECT_EQ(office.record(2).writeCount, 0);
        EXPECT_TRUE(ControlByName<platform::SSPanel>(w.get(), "statusPanel")->caption().isEmpty());
    }
    // A "(DEL)" line is no choice: the list stays, and so does the focus.
    ControlByName<platform::SSCommand>(w.get(), "tocombo")->click();
    // Changes the line in the list box alone; the user list on disk still holds Jones as an
    // ordinary user.
    ControlByName<platform::ListBox>(w.get(), "userlist")
        ->setText(2, QStringLiteral("(DEL)") + FixedField("Jones", 25));
    ControlByName<platform::ListBox>(w.get(), "userlist")->setCurrentRow(2);
    // Return has to reach the list, so the focus is put there by hand and does not depend on where
    // the button's click left it.
    ControlByName<platform::ListBox>(w.get(), "userlist")->setFocus();
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(ControlByName<platform::ListBox>(w.get(), "userlist")->isVisible());
    EXPECT_EQ(FocusName(), QStringLiteral("userlist"));
}

TEST_F(ClientForms, EscapeClosesTheOpenReceiverListAndNothingElse)
{
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(ShowActive(w.get()));
    // One pointer serves both passes, since the list is hidden and shown again but stays the same
    // control.
    auto* list = ControlByName<platform::ListBox>(w.get(), "userlist");
    // Opened by its button's key and by its click, so the focus is on the list or the button.
    for (bool fromButton : {false, true}) {
        SCOPED_TRACE(fromButton ? "focus on the button" : "focus on the list");
        ControlByName<platform::SSCommand>(w.get(), "tocombo")->setFocus();
        PressKey(Qt::Key_Space, QStringLiteral(" "));
        ASSERT_TRUE(list->isVisible());
        if (fromButton)
            ControlByName<platform::SSCommand>(w.get(), "tocombo")->setFocus();
        // Checked again because moving the focus back to the button must not close the list by
        // itself; otherwise Escape would have nothing left to close.
        ASSERT_TRUE(list->isVisible());
        PressKey(Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(w->isVisible()) << "the window stays open";
        // Wherever the focus was, it ends on the button that opened the list, so the person can
        // open it again with Space.
        EXPECT_EQ(FocusName(), QStringLiteral("tocombo"));
        EXPECT_TRUE(ControlByName<QLabel>(w.get(), "tofield")->text().isEmpty());
    }
    // With the list closed, Escape closes nothing either.
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    // Closing the window sets the own status back to UserAssigned, so UserInUse shows that no
    // close ran, not even a hidden one.
    EXPECT_EQ(office.record(1).status, UserInUse);
}

// Rows of `image` that hold the panel's text colour: the band the caption is painted in.
QList<int> InkRows(const QImage& image, QColor ink)
{
    // The colour must match exactly, so blended pixels at the edges of letters do not count; a row
    // needs one pixel of the full text colour. Two columns at either side are left out of the
    // search.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            if (QColor(image.pixel(x, y)) == ink) {
                // Leaving the row at its first hit lists it once, in ascending order. The caller
                // relies on this when it compares the span of rows with their number.
                rows << y;
                break;
            }
    return rows;
}

TEST_F(ClientForms, TextsFitTheirBoxesInTheFormsFont)
{
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    // The about box: each value on its caption's line, "Present" whole.
    SeamChange facts(&Seams::systemFacts, SystemFacts{WF::ENHANCED | WF::WF80x87, 17179869184ull});
    // Built after the system facts are replaced, so its texts do not depend on the machine that
    // runs the test.
    MAboutBox about(nullptr);
    auto* info = about.findChild<QLabel*>("Lbl_Info");
    auto* values = about.findChild<QLabel*>("Lbl_InfoValues");
    // Captions and values are two separate labels of several lines. Line n of one stands beside
    // line n of the other only if both start at the same height and advance by the same spacing.
    EXPECT_EQ(QFontMetrics(values->font()).lineSpacing(), QFontMetrics(info->font()).lineSpacing());
    EXPECT_EQ(values->y(), info->y());
    for (const QLabel* label : {info, values, about.findChild<QLabel*>("Lbl_Version"),
                                about.findChild<QLabel*>("MessageTitleLab")})
        ExpectTextFits(label);

    // The option dialogs take the forms' font, and "Mins" is whole in it.
    OptChkMess interval(nullptr, office.state.Settings);
    OptRepMess receipt(nullptr, office.state.Settings);
    for (QWidget* dialog : {static_cast<QWidget*>(&interval), static_cast<QWidget*>(&receipt)}) {
        dialog->show();  // fonts are resolved as the controls are polished
        // QFontInfo gives the font really used, where font() gives the one asked for; comparing
        // families through it also notices a substituted font.
        for (QWidget* control : dialog->findChildren<QWidget*>())
            EXPECT_EQ(QFontInfo(control->font()).family(), QFontInfo(w->font()).family())
                << control->objectName().toStdString() << " "
                << control->font().toString().toStdString() << " main "
                << w->font().toString().toStdString();
        for (auto* button : dialog->findChildren<QAbstractButton*>())
            EXPECT_TRUE(QFontInfo(button->font()).bold()) << button->objectName().toStdString();
    }
    ExpectTextFits(interval.findChild<QLabel*>("Label2"));
    ExpectTextFits(interval.findChild<QLabel*>("Label1"));
    // Menus are checked on their own, because the loop above covers the two dialogs and not the
    // main window's menus.
    for (QMenu* menu : ControlByName<QMenuBar>(w.get(), "menubar")->findChildren<QMenu*>())
        EXPECT_EQ(menu->font(), ControlByName<QMenuBar>(w.get(), "menubar")->font())
            << menu->objectName().toStdString();

    // The status bar with a 25-character name: one line, the start whole, the rest cut.
    ASSERT_TRUE(ShowActive(w.get()));
    // Both names are 25 characters long, so both captions have 15 + 25 = 40. Smith's ends in 20
    // spaces and its visible part fits; the long name fills the field and has to be cut.
    SSPanel* status = ControlByName<platform::SSPanel>(w.get(), "statusPanel");
    const QFontMetrics metrics(status->font());
    const struct {
        QString name;
        bool whole;
    } names[] = {
        {QStringLiteral("Smith").leftJustified(25), true},
        {QStringLiteral("Bartholomew Worthington X"), false},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name.toStdString());
        status->setCaption(QStringLiteral("Message Sent - ") + n.name);
        EXPECT_LE(metrics.horizontalAdvance(status->shownCaption()), status->captionRect().width());
        EXPECT_TRUE(status->shownCaption().startsWith(QStringLiteral("Message Sent - ")));
        // Dropped padding does not count as a cut: the shown text is whole if it equals the
        // caption with or without its trailing spaces.
        EXPECT_EQ(status->shownCaption() == status->caption().trimmed()
                      || status->shownCaption() == status->caption(),
                  n.whole);
        const QList<int> rows =
            InkRows(status->grab().toImage(), status->palette().color(QPalette::WindowText));
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_LE(rows.last() - rows.first() + 1, metrics.height());
        // A second line would leave blank rows between the bands: ink in rows 4 to 6 and 12 to 14
        // spans 11 rows but lists 6.
        EXPECT_EQ(rows.last() - rows.first() + 1, rows.size());  // one band: one line
        // A screen reader gets the full caption, even where the eye sees it cut.
        EXPECT_EQ(AccessibleName(status), status->caption().trimmed());
        EXPECT_EQ(AccessibleRole(status), QAccessible::StaticText);
    }
}

}  // namespace
