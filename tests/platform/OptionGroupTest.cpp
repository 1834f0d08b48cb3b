// The 3-D options' groups and keys, and what a screen reader reads in a form, through Qt's
// accessibility interfaces.
#include "FormChecks.h"
#include "TestApplication.h"

#include "platform/gui/ListBox.h"
#include "platform/gui/ThreeD.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Two options of a form with a frame of two more inside it, as the alarm dialog lays them out;
// an entry before and after, for Tab to come from.
struct NestedOptions {
    // Declared first and so destroyed last: each child leaves its parent when it is destroyed, so
    // the form never tries to delete members that are not on the heap. The frame stands before its
    // two options for the same reason.
    QWidget form;
    QLineEdit before{&form};
    SSOption no{&form}, yes{&form};
    SSFrame frame{&form};
    SSOption inner1{&frame}, inner2{&frame};
    QLineEdit after{&form};
    NestedOptions()
    {
        form.setWindowTitle(QStringLiteral("Options"));
        no.setText(QStringLiteral("No Alarm"));
        yes.setText(QStringLiteral("Set Alarm"));
        inner1.setText(QStringLiteral("No First Time"));
        inner2.setText(QStringLiteral("Ring First Time At"));
        // The tab test compares these object names with what FocusName() returns.
        before.setObjectName(QStringLiteral("before"));
        no.setObjectName(QStringLiteral("no"));
        yes.setObjectName(QStringLiteral("yes"));
        inner1.setObjectName(QStringLiteral("inner1"));
        inner2.setObjectName(QStringLiteral("inner2"));
        after.setObjectName(QStringLiteral("after"));
        // Each call puts its second widget right after its first, so the chain has to be built
        // from front to back.
        QWidget::setTabOrder(&before, &no);
        QWidget::setTabOrder(&no, &yes);
        QWidget::setTabOrder(&yes, &frame);
        QWidget::setTabOrder(&frame, &inner1);
        QWidget::setTabOrder(&inner1, &inner2);
        QWidget::setTabOrder(&inner2, &after);
        // One option is checked in each group, no outside and inner1 in the frame; the tests start
        // from this state.
        no.setValue(true);
        inner1.setValue(true);
    }
};

// Checks or unchecks a widget the way a screen reader does, through the toggle action of its
// accessible interface. A failed ASSERT leaves only this function, and the calling test goes on.
void Toggle(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    ASSERT_TRUE(
        a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

TEST(OptionGroup, ACheckedOptionStaysCheckedWhenClickedAgainBesideANestedGroup)
{
    App();
    const struct {
        const char* how;
        std::function<void(QWidget*)> click;
    } ways[] = {
        {"mouse", [](QWidget* w) { static_cast<SSOption*>(w)->click(); }},
        {"screen reader", [](QWidget* w) { Toggle(w); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // A new form for each way, so that the checks left by one do not hide a failure in the
        // next.
        NestedOptions f;
        int yesClicks = 0;
        QObject::connect(&f.yes, &SSOption::Click, [&] { ++yesClicks; });
        way.click(&f.yes);
        EXPECT_TRUE(f.yes.value());
        EXPECT_FALSE(f.no.value());
        EXPECT_TRUE(f.inner1.value());  // the frame's group is its own
        // A click inside the frame comes between the two clicks on yes. If the four options formed
        // one group, this click would uncheck yes, and the next one would uncheck inner2.
        way.click(&f.inner2);
        way.click(&f.yes);  // the second click on the checked option
        EXPECT_TRUE(f.yes.value());
        EXPECT_FALSE(f.no.value());
        EXPECT_TRUE(f.inner2.value());
        EXPECT_FALSE(f.inner1.value());
        EXPECT_EQ(yesClicks, 2);  // each click is the program's Click, as the mouse's
        way.click(&f.no);
        EXPECT_TRUE(f.no.value());
        EXPECT_FALSE(f.yes.value());
        EXPECT_TRUE(f.inner2.value());
    }
}

TEST(OptionGroup, TabEntersAGroupAtTheOptionCheckedLastHoweverItWasChecked)
{
    App();
    const struct {
        const char* how;
        std::function<void(SSOption*)> check;
    } ways[] = {
        {"value with signals blocked",
         [](SSOption* o) {
             // With signals blocked, nothing that listens for the option's change hears of it, yet
             // the group's tab stop must still move to this option.
             const QSignalBlocker quiet(o);
             o->setValue(true);
         }},
        {"setChecked", [](SSOption* o) { o->setChecked(true); }},
        {"click", [](SSOption* o) { o->click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        NestedOptions f;
        // Key presses reach the focused widget only in an active window, so the test stops here if
        // the form does not become active.
        ASSERT_TRUE(ShowActive(&f.form));
        f.yes.click();
        f.yes.setFocus(Qt::TabFocusReason);  // Qt makes the focused option the tab stop
        // Focus leaves the group before the other option is checked, so the tab stop has to follow
        // the check and not the focus.
        f.after.setFocus(Qt::TabFocusReason);
        way.check(&f.no);
        ASSERT_TRUE(f.no.value());
        ASSERT_FALSE(f.yes.value());

        // Coming from the front, Tab must enter at no, the option now checked, and not at yes,
        // which had the focus last.
        f.before.setFocus(Qt::TabFocusReason);
        PressKey(Qt::Key_Tab);
        EXPECT_EQ(FocusName(), "no");
        // Coming from behind, the first Backtab lands on inner1, the checked option of the frame,
        // although inner2 is nearer. The second passes over yes to no.
        f.after.setFocus(Qt::TabFocusReason);
        PressKey(Qt::Key_Backtab);
        EXPECT_EQ(FocusName(), "inner1");
        PressKey(Qt::Key_Backtab);
        EXPECT_EQ(FocusName(), "no");
        // Leaves the group forwards and comes back from behind, where yes is again the nearer
        // option.
        PressKey(Qt::Key_Tab);
        PressKey(Qt::Key_Backtab);
        EXPECT_EQ(FocusName(), "no");
        // Space on the option that is already checked must not uncheck it or move the check.
        PressKey(Qt::Key_Space, QStringLiteral(" "));
        EXPECT_TRUE(f.no.value());
        EXPECT_FALSE(f.yes.value());
    }
}

TEST(OptionGroup, UncheckedByTheProgramLeavesTheGroupWithoutACheckedOption)
{
    App();
    NestedOptions f;
    // Unlike a click, setValue(false) takes the check away without giving it to another option, so
    // the group stays empty until the next click.
    f.no.setValue(false);
    EXPECT_FALSE(f.no.value());
    EXPECT_FALSE(f.yes.value());
    f.yes.click();
    EXPECT_TRUE(f.yes.value());
    f.yes.click();
    EXPECT_TRUE(f.yes.value());
}

TEST(FormAccessibility, WindowsLabelsAndOptionsReadTheirWords)
{
    App();
    NestedOptions f;
    // Padding and a closing colon are not read: "To   : " becomes "To" and "Smith     " becomes
    // "Smith". The mnemonic's ampersand goes too, so "&Hour" becomes "Hour".
    QLabel to(QStringLiteral("To   : "), &f.form);
    QLabel name(QStringLiteral("Smith     "), &f.form);
    QLabel mnemonic(QStringLiteral("&Hour"), &f.form);
    // The entry has no name of its own and is expected to read as its buddy label does, here
    // "Hour".
    mnemonic.setBuddy(&f.before);
    QLabel afterLabel(QStringLiteral("Taken By :"), &f.form);
    afterLabel.setBuddy(&f.after);
    f.form.show();  // an entry takes its label's words when the label is shown
    // A child made after its parent is shown stays hidden until it is shown itself; this label and
    // the check box below must read correctly all the same.
    QLabel named(QStringLiteral("Min"), &f.form);
    // A name set explicitly wins over the label's text, so "Min" is not what is read.
    named.setAccessibleName(QStringLiteral("Interval Minutes"));
    SSCheck check(&f.form);
    check.setText(QStringLiteral("&Sound : "));

    const struct {
        QWidget* w;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {&f.form, QAccessible::Window, "Options"},
        {&to, QAccessible::StaticText, "To"},
        {&name, QAccessible::StaticText, "Smith"},
        {&mnemonic, QAccessible::StaticText, "Hour"},
        {&named, QAccessible::StaticText, "Interval Minutes"},
        {&f.yes, QAccessible::RadioButton, "Set Alarm"},
        {&check, QAccessible::CheckBox, "Sound"},
        {&f.frame, QAccessible::Grouping, ""},
        {&f.before, QAccessible::EditableText, "Hour"},
        {&f.after, QAccessible::EditableText, "Taken By"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AccessibleRole(c.w), c.role);
        // Compared as std::string, so that a failure prints both names as readable text.
        EXPECT_EQ(AccessibleName(c.w).toStdString(), c.name);
    }
    QAccessibleInterface* option = QAccessible::queryAccessibleInterface(&f.no);
    EXPECT_TRUE(option->state().checkable);
    EXPECT_TRUE(option->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&f.yes)->state().checked);
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(&mnemonic);
    // The relation leads from the label to the entry it names; the first of each pair is the other
    // widget's interface.
    const auto labelled = label->relations(QAccessible::Labelled);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.first().first->object(), &f.before);

    // The box starts unchecked, so one toggle has to leave it checked.
    Toggle(&check);
    EXPECT_TRUE(check.value());
}

// Frames that hold controls, lines, labels of several lines and the lines of a list box read
// as what a person sees: Qt's own reading gives a frame the role of a window, a line the
// caption of the frame around it, and the names their padding.
TEST(FormAccessibility, FramesLinesAndListsReadAsTheyShow)
{
    App();
    QWidget form;
    form.setWindowTitle(QStringLiteral("Form"));
    // Has no frame shape, just like the strip below. It holds an entry and must read as a pane,
    // while the strip, 313 wide and 1 high with nothing in it, must read as a separator.
    QFrame pane(&form);
    QLineEdit inPane(&pane);
    inPane.setAccessibleName(QStringLiteral("From"));
    SSFrame group(&form);
    group.setTitle(QStringLiteral("On Receipt Of Message"));
    QFrame strip(&group);  // a line drawn as a thin filled strip
    strip.setFrameShape(QFrame::NoFrame);
    strip.setGeometry(2, 60, 313, 1);
    QFrame line(&group);
    line.setFrameShape(QFrame::HLine);
    // The colon is dropped at the end of each line, not just at the end of the text, and the line
    // breaks stay.
    QLabel info(QStringLiteral("386 Enhanced Mode\nFree Memory:\nMath Co-processor:"), &form);
    ListBox list(&form);
    // Each text is filled with blanks to 25 characters: "Ann Brown" has 9 and gets 16 more.
    list.addItems({QStringLiteral("Ann Brown").leftJustified(25),
                   QStringLiteral("(DEL)John Smith").leftJustified(25)});
    form.show();

    const struct {
        QWidget* w;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {&pane, QAccessible::Pane, ""},
        {&strip, QAccessible::Separator, ""},
        {&line, QAccessible::Separator, ""},
        {&info, QAccessible::StaticText, "386 Enhanced Mode\nFree Memory\nMath Co-processor"},
    };
    for (const auto& c : cases) {
        // Three of the four expected names are empty, so the class name marks the failing case
        // instead.
        SCOPED_TRACE(c.w->metaObject()->className());
        EXPECT_EQ(AccessibleRole(c.w), c.role);
        EXPECT_EQ(AccessibleName(c.w).toStdString(), c.name);
    }
    // The lines keep their padding for the program; a screen reader reads the words.
    EXPECT_EQ(list.text(0), QStringLiteral("Ann Brown").leftJustified(25));
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(rows, nullptr);
    QStringList read;
    // Only children with the list item role are collected, so other parts of the list's interface
    // cannot upset the comparison.
    for (int i = 0; i < rows->childCount(); ++i)
        if (QAccessibleInterface* row = rows->child(i); row->role() == QAccessible::ListItem)
            read << row->text(QAccessible::Name);
    // Joined with a bar, so that a missing line, a wrong order or leftover padding shows in one
    // comparison.
    EXPECT_EQ(read.join(QLatin1Char('|')).toStdString(), "Ann Brown|(DEL)John Smith");
}

}  // namespace
