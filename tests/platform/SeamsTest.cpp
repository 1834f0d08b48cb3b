#include "TestSeams.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Seams.h"
#include "platform/runtime/Ui.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

using namespace platform;

// A change replaces only what it names, and each change's end brings back the seams before it,
// nested changes included.
TEST(Seams, AChangeKeepsTheOtherSeamsAndItsEndPutsThePreviousBack)
{
    ASSERT_NE(InstalledSeams(), nullptr) << "the test program installs its seams at its start";
    const QString module = InstalledSeams()->printModule;
    const QDateTime fixed(QDate(2027, 1, 2), QTime(9, 0));
    SetTestClock(fixed);
    QStringList reached;
    {
        SeamChange outer(&Seams::step,
                         [&](const char* step) { reached << "outer " + QString(step); });
        EXPECT_EQ(Now(), fixed) << "the installed clock stays";
        EXPECT_EQ(InstalledSeams()->printModule, module);
        AtStep("a");
        {
            SeamChange inner(&Seams::step,
                             [&](const char* step) { reached << "inner " + QString(step); });
            AtStep("b");
        }
        AtStep("c");
    }
    AtStep("d");
    ResetTestClock();
    EXPECT_EQ(reached, QStringList({"outer a", "inner b", "outer c"}));
    EXPECT_FALSE(InstalledSeams()->step);
}

// The seams' message boxes come before the program's own, which come back at the change's end.
TEST(Seams, TheSeamsMessageBoxesComeBeforeTheProgramsOwn)
{
    auto program = std::make_shared<RecordingUi>();
    auto seam = std::make_shared<RecordingUi>();
    SetUserInterface(program);
    {
        SeamChange uiSeam(&Seams::ui, seam);
        MsgBox(QStringLiteral("to the seam"));
    }
    MsgBox(QStringLiteral("to the program"));
    SetUserInterface(nullptr);
    ASSERT_EQ(seam->boxes.size(), 1);
    EXPECT_EQ(seam->boxes[0].text, QStringLiteral("to the seam"));
    ASSERT_EQ(program->boxes.size(), 1);
    EXPECT_EQ(program->boxes[0].text, QStringLiteral("to the program"));
}
