// Adding users registered at other workstations after the client started.
#include "LockHolder.h"
#include "receiving_fixture.h"

#include "client/ErrorBoxes.h"

#include "platform/files/Profile.h"
#include "platform/runtime/Ui.h"

#include <unistd.h>

namespace {

// Five users: SMITH (own), BROWN, JONES, then GREEN deleted and WHITE added later.
QList<OfficeUser> FiveUsers()
{
    // The order gives the record numbers, from 1 for SMITH to 5 for WHITE; the numbers behind the
    // commas in the shared lists below refer to them.
    return {{"SMITH", UserInUse, "SMIT0001.LMI"},
            {"BROWN", UserAssigned, "BROW0002.LMI"},
            {"JONES", UserAssigned, "JONE0003.LMI"},
            {"GREEN", UserDeleted, "GREE0004.LMI"},
            {"WHITE", UserAssigned, "WHIT0005.LMI"}};
}

// Keys count from 0 but records from 1, so User2 names record 3. "NoUsers" is the number of the
// highest key, which is 2 for these three.
const QByteArray ThreeKeys = "User0=SMITH,1\r\nUser1=BROWN,2\r\nUser2=JONES,3\r\n";

struct Poll {
    ClientState& state;
    QStringList lines = {};
    void operator()()
    {
        // Its failure shown as the window shows it.
        if (const Result<void> polled =
                PollNewUsersWith(state, [this](const QString& l) { lines << l; });
            !polled.ok())
            ShowErrorBox({polled.error().text});
    }
};

}  // namespace

TEST(ReceivingPoll, NothingNewDoesNothing)
{
    StoreOffice office(FiveUsers());
    office.writeSharedList("NoUsers=2\r\n" + ThreeKeys);
    office.state.ListedUserKeys = 2;
    const int16_t known = office.state.Users.KnownUserCount;

    Poll poll{office.state};
    poll();
    EXPECT_TRUE(poll.lines.isEmpty());
    EXPECT_EQ(office.state.Users.KnownUserCount, known);
    EXPECT_EQ(office.state.ListedUserKeys, 2);
}

TEST(ReceivingPoll, NewKeysAddTheirRecordsUncheckedEvenADeletedUser)
{
    StoreOffice office(FiveUsers());
    office.writeSharedList("NoUsers=4\r\n" + ThreeKeys + "User3=GREEN,4\r\nUser4=WHITE,5\r\n");
    office.state.ListedUserKeys = 2;
    const int16_t known =
        office.state.Users.KnownUserCount;  // BROWN, JONES and WHITE from the load

    Poll poll{office.state};
    poll();
    EXPECT_EQ(poll.lines, (QStringList{FixedField("GREEN", 25), FixedField("WHITE", 25)}));
    EXPECT_EQ(office.state.ListedUserKeys, 4);
    ASSERT_EQ(office.state.Users.KnownUserCount, known + 2);
    EXPECT_EQ(office.state.Users.KnownUsers[known + 1].recordNumber, 4);
    EXPECT_EQ(office.state.Users.KnownUsers[known + 1].position, 4)
        << "where it was read, for the send's check";
    EXPECT_EQ(office.state.Users.KnownUsers[known + 1].status, UserDeleted);
    EXPECT_EQ(office.state.Users.KnownUsers[known + 2].name, FixedField("WHITE", 25));

    poll();
    EXPECT_EQ(poll.lines.size(), 2);
}

TEST(ReceivingPoll, KeyBeyondTheEndOfTheUserListStopsQuietly)
{
    StoreOffice office(FiveUsers());
    office.writeSharedList("NoUsers=5\r\n" + ThreeKeys
                           + "User3=GREEN,4\r\nUser4=GHOST,9\r\nUser5=WHITE,5\r\n");
    office.state.ListedUserKeys = 2;

    Poll poll{office.state};
    poll();
    // GHOST points at record 9 of a list with five. The poll ends there, so WHITE is not taken
    // although its own key is good.
    EXPECT_EQ(poll.lines, QStringList{FixedField("GREEN", 25)});
    // Stays at the last key taken, so the next poll tries User4 again.
    EXPECT_EQ(office.state.ListedUserKeys, 3);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
}

TEST(ReceivingPoll, KeysWithoutARecordArePassedOverOnceALaterKeyIsTaken)
{
    StoreOffice office(FiveUsers());
    // User3 missing, User4 empty, User6 without a comma; User7 not written yet (the writer
    // raises "NoUsers" first).
    office.writeSharedList("NoUsers=7\r\n" + ThreeKeys
                           + "User4=\r\nUser5=WHITE,5\r\nUser6=NOCOMMA\r\n");
    office.state.ListedUserKeys = 2;

    Poll poll{office.state};
    poll();
    EXPECT_EQ(poll.lines, QStringList{FixedField("WHITE", 25)});
    // Moves to User5, the last key that gave a record. User3 and User4 are thereby passed for
    // good, while User6 and User7 are looked at again.
    EXPECT_EQ(office.state.ListedUserKeys, 5);

    office.writeSharedList("NoUsers=7\r\n" + ThreeKeys
                           + "User5=WHITE,5\r\nUser6=NOCOMMA\r\nUser7=GREEN,4\r\n");
    poll();
    // WHITE is not added again though its key is still listed, as this poll starts at User6.
    EXPECT_EQ(poll.lines, (QStringList{FixedField("WHITE", 25), FixedField("GREEN", 25)}));
    EXPECT_EQ(office.state.ListedUserKeys, 7);
}

// Record locks guard changes, not reads: a sender holding a new user's record for its send
// does not keep the poll from taking that user.
TEST(ReceivingPoll, RecordLockedElsewhereIsStillTaken)
{
    StoreOffice office(FiveUsers());
    office.writeSharedList("NoUsers=4\r\n" + ThreeKeys + "User3=GREEN,4\r\nUser4=WHITE,5\r\n");
    office.state.ListedUserKeys = 2;
    office.state.Settings.MaxRetries = 2;

    LockHolder holder([] {
        static platform::RandomFile held;
        held.Open(OfficeDir + QStringLiteral("LUMETA.LMF"), UserRecordSize);
        held.Lock(5);
    });
    ASSERT_TRUE(holder.ok());
    Poll poll{office.state};
    poll();
    holder.release();

    EXPECT_EQ(poll.lines, (QStringList{FixedField("GREEN", 25), FixedField("WHITE", 25)}));
    EXPECT_EQ(office.state.ListedUserKeys, 4);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
}

// A shared list grown far beyond any office (damaged or planted) is not read: the poll says so
// and changes nothing; a start that met it counts the keys at the first poll that reads them.
TEST(ReceivingPoll, ASharedListTooLargeIsRefusedWithItsMessageAndChangesNothing)
{
    StoreOffice office(FiveUsers());
    const QByteArray list = "NoUsers=4\r\n" + ThreeKeys + "User3=GREEN,4\r\nUser4=WHITE,5\r\n";
    office.writeSharedList(list);
    const QString host = office.env.hostPath(office.sharedListPath());
    ASSERT_EQ(::truncate(QFile::encodeName(host).constData(), platform::MaxProfileSize + 1), 0);

    CountListedUsersAtStart(office.state);
    EXPECT_EQ(office.state.ListedUserKeys, 0) << "nothing read at the start";
    const int16_t known = office.state.Users.KnownUserCount;
    Poll poll{office.state};
    poll();
    EXPECT_TRUE(poll.lines.isEmpty());
    EXPECT_EQ(office.state.Users.KnownUserCount, known);
    ASSERT_EQ(office.env.ui()->boxes.size(), 1);
    EXPECT_EQ(office.env.ui()->boxes[0].text,
              QStringLiteral("Error encountered while polling new users - S:\\OFFICE\\VMShare.ini "
                             "is larger than 16 MB and is not read.\rPlease consult your system "
                             "Administrator."));
    EXPECT_EQ(QFileInfo(host).size(), platform::MaxProfileSize + 1) << "the file is left as it is";

    // Mended: the users it lists were all read with the user list at the start.
    office.writeSharedList(list);
    poll();
    EXPECT_TRUE(poll.lines.isEmpty()) << "no user twice in the receiver list";
    EXPECT_EQ(office.state.ListedUserKeys, 4);
    office.writeSharedList("NoUsers=5\r\n" + ThreeKeys
                           + "User3=GREEN,4\r\nUser4=WHITE,5\r\nUser5=JONES,3\r\n");
    poll();
    EXPECT_EQ(poll.lines, QStringList{FixedField("JONES", 25)}) << "later keys are taken in";
    EXPECT_EQ(office.env.ui()->boxes.size(), 1);
}
