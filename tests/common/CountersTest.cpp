/*
 * Checks the pair of counters that run a user's message file as a ring of 50 slots. The writer's
 * count goes from 50 to 1001, so it stays above the reader's count after the wrap and "W > R"
 * still means that messages wait. The reader brings both counts back to the low range when it
 * passes slot 50 itself. The last test covers the check that refuses records whose counts or
 * number do not fit this scheme.
 */
#include "common/MessageStore.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Counters, WriteCountWrapsPastFifty)
{
    // After the wrap the count is 1000 plus the slot, so 1003 means slot 3. 1050 goes back to
    // 1001, not on to 1051.
    const struct {
        int16_t w, next;
    } cases[] = {{0, 1}, {1, 2}, {49, 50}, {50, 1001}, {1001, 1002}, {1049, 1050}, {1050, 1001}};
    for (const auto& c : cases)
        EXPECT_EQ(NextWriteCount(c.w), c.next) << c.w;

    int16_t w = 0;
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(w = NextWriteCount(w), i);
    EXPECT_EQ(NextWriteCount(w), 1001);
}

// The slots a fetch takes out, as the client's loop runs while W > R.
std::vector<int> Fetch(int16_t& r, int16_t& w)
{
    std::vector<int> taken;
    // The cap of 200 ends the loop if the counts never meet, so a broken NextReadCount fails the
    // comparison instead of hanging the test.
    while (w > r && taken.size() < 200) {
        r = NextReadCount(r, w);
        taken.push_back(r);
    }
    return taken;
}

TEST(Counters, ReaderFollowsTheWrap)
{
    // With R=49 and W=1003 the reader takes slot 50 and then wraps to 1, and W drops to 3 in the
    // same step. Slots 2 and 3 follow until R equals W.
    const struct {
        int16_t r, w;
        std::vector<int> taken;
        int16_t endR, endW;
    } cases[] = {
        {0, 3, {1, 2, 3}, 3, 3},
        {49, 1003, {50, 1, 2, 3}, 3, 3},
        {50, 1001, {1}, 1, 1},
        {3, 3, {}, 3, 3},
    };
    for (const auto& c : cases) {
        int16_t r = c.r, w = c.w;
        EXPECT_EQ(Fetch(r, w), c.taken) << c.r << "/" << c.w;
        EXPECT_EQ(r, c.endR);
        EXPECT_EQ(w, c.endW);
    }
}

TEST(Counters, FiftyOneWritesWithoutAFetch)
{
    int16_t w = 0, r = 0;
    for (int i = 0; i < 51; ++i)
        w = NextWriteCount(w);
    ASSERT_EQ(w, 1001);
    // The 51st write lands in slot 1 again, yet the reader still starts at 1 and goes all the way
    // round, so slot 1 is taken twice.
    std::vector<int> expected{1};
    for (int s = 2; s <= 50; ++s)
        expected.push_back(s);
    expected.push_back(1);
    EXPECT_EQ(Fetch(r, w), expected);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(w, 1);
}

// Counts no writer leaves stall the reader or send it round the file: a send to such a record is
// refused as damaged, and so is a record whose number is not its place.
TEST(Counters, DamagedRecordsAreNamed)
{
    const struct {
        int16_t w, r;
        bool sound;
    } counts[] = {
        {0, 0, true},     {3, 3, true},   {50, 2, true},  {1001, 1, true},   {1050, 50, true},
        {1003, 49, true}, {2, 3, false},  {0, 51, false}, {1000, 5, false},  {1051, 50, false},
        {51, 0, false},   {-1, 0, false}, {0, -1, false}, {30000, 4, false},
    };
    for (const auto& c : counts) {
        EXPECT_EQ(CountsAreSound(c.w, c.r), c.sound) << c.w << "/" << c.r;
        UserRecord rec;
        rec.name = QStringLiteral("BROWN");
        // The number matches the place passed to RecordDamage, so the counts alone decide whether
        // this record is damaged.
        rec.recordNumber = 2;
        rec.writeCount = c.w;
        rec.readCount = c.r;
        const QString damage = RecordDamage(rec, 2);
        EXPECT_EQ(damage.isEmpty(), c.sound) << damage.toStdString();
        if (!c.sound) {
            EXPECT_TRUE(damage.contains(QStringLiteral("BROWN"))) << damage.toStdString();
        }
    }
    UserRecord moved;
    moved.name = QStringLiteral("JONES");
    moved.recordNumber = 3;
    const QString damage = RecordDamage(moved, 5);
    EXPECT_TRUE(damage.contains(QStringLiteral("JONES"))
                && damage.contains(QStringLiteral("damaged")))
        << damage.toStdString();
}

}  // namespace
