// The about box and its system facts.
#include "receiving_fixture.h"

#include "client/AboutBox.h"
#include "platform/runtime/SysInfo.h"
#include "platform/gui/SystemMenu.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/Windows.h"

#include <QLabel>
#include <QPushButton>

using namespace platform;

namespace {

class AboutTest : public testing::Test {
protected:
    // A QWidget cannot be built before a QApplication exists, so this runs ahead of each test's
    // box.
    void SetUp() override { EnsureApplication(); }
    // A label that isn't found yields "<missing>", so the comparison fails with a readable
    // difference instead of a null dereference.
    static QStringList lines(MAboutBox& box, const char* label)
    {
        auto* l = box.findChild<QLabel*>(label);
        return l ? l->text().split(QLatin1Char('\n')) : QStringList{"<missing>"};
    }
    TestEnv env;
};

}  // namespace

TEST_F(AboutTest, SystemFactsStandBesideTheirCaptions)
{
    struct Case {
        uint32_t flags;
        uint64_t free;
        // Entries pair up by position: the mode line has no value, so `values` starts with an
        // empty string to keep the rows level.
        QStringList info, values;
    };
    // Free bytes are shown as whole KB, rounded down: 3145728 + 1023 still gives 3072. The last
    // case, 2^34 bytes, would not fit in 32 bits.
    const Case cases[] = {
        {WF::ENHANCED | WF::CPU386,
         3145728,
         {"386 Enhanced Mode", "Free Memory:", "Math Co-processor:"},
         {"", "3072 KB", "None"}},
        {WF::STANDARD | WF::WF80x87,
         3145728 + 1023,
         {"Standard Mode", "Free Memory:", "Math Co-processor:"},
         {"", "3072 KB", "Present"}},
        {WF::ENHANCED | WF::WF80x87,
         17179869184ull,
         {"386 Enhanced Mode", "Free Memory:", "Math Co-processor:"},
         {"", "16777216 KB", "Present"}},
    };
    for (const Case& c : cases) {
        // Set before the box is built, since its labels are read straight after construction.
        SeamChange facts(&Seams::systemFacts, SystemFacts{c.flags, c.free});
        MAboutBox box(nullptr);
        EXPECT_EQ(lines(box, "Lbl_Info"), c.info);
        EXPECT_EQ(lines(box, "Lbl_InfoValues"), c.values);
    }
}

TEST_F(AboutTest, BoxIsCentredOnTheScreenWithATrimmedSystemMenu)
{
    MAboutBox box(nullptr);
    EXPECT_EQ(box.windowTitle(), "About Message");
    // 15 twips to the pixel: 376 by 162 pixels.
    EXPECT_EQ(box.size(), QSize(5640 / 15, 2430 / 15));
    const QRect screen = UserInterface().ScreenTwips();
    const QRect b = WindowTwips(&box);
    // One pixel of tolerance, as halving an odd difference loses a fraction.
    EXPECT_NEAR(b.left(), (screen.width() - b.width()) / 2, 15);
    EXPECT_NEAR(b.top(), (screen.height() - b.height()) / 2, 15);

    const QStringList menu = GetSystemMenu(&box, false)->items;
    EXPECT_FALSE(menu.contains("Switch To..."));
    EXPECT_FALSE(menu.contains("-"));
    EXPECT_TRUE(menu.contains("Close"));

    auto* ok = box.findChild<QPushButton*>("Cmd_OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(box.findChild<QLabel*>("Lbl_Version")->text(), "Version 1.1");
    ok->click();
    // A QDialog's result starts as Rejected, so Accepted can only come from the click.
    EXPECT_EQ(box.result(), QDialog::Accepted);
}
