/*
 * Checks how ReadUserList turns the server's user file into the setup's table, and how SelectUser
 * picks from it. Each test writes a server directory, points state.ServerPath at it and only then
 * reads; the outcome is judged from the fields of state and the message boxes.
 */
#include "WorkstationFixture.h"

#include "platform/files/Files.h"
#include "workstation_setup/UserList.h"
#include "workstation_setup/WorkstationMessages.h"

using namespace platform;

namespace {

class UserListTest : public WorkstationFixture {};

TEST_F(UserListTest, SkipsDeletedRecordsAndGrowsPastTen)
{
    // Records 2 and 4 deleted; twelve users remain, so the table of 10 has to grow.
    QList<ServerUser> users;
    static const char* names[] = {"Ann", "Gone Two", "Cid", "Gone Four", "Eve", "Fay", "Gus",
                                  "Hal", "Ivy",      "Jon", "Kay",       "Lou", "Max", "Ned"};
    // The index counts from 0 and the records from 1, so i == 1 and i == 3 are records 2 and 4.
    for (int i = 0; i < 14; ++i)
        users << ServerUser{names[i], int16_t(i == 1 || i == 3 ? UserDeleted : UserAdded)};
    users[4].status = UserAssigned;  // taken names are listed too, and refused when chosen
    makeServer(users);
    state.ServerPath = QString::fromLatin1(Server);

    ASSERT_TRUE(ReadUserList(state).ok());
    EXPECT_EQ(state.UserCount, 12);
    // One past the 12 listed users: it follows the table entries, not the records of the file, of
    // which there are 14.
    EXPECT_EQ(state.NextRecordNo, 13);
    EXPECT_EQ(state.TableCapacity, 15);
    QStringList listed;
    for (const QString& n : UserListNames(state)) {
        EXPECT_EQ(n.size(), UserNameWidth) << "the list shows the name field as stored";
        listed << n.trimmed();
    }
    EXPECT_EQ(listed, (QStringList{"Ann", "Cid", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon", "Kay",
                                   "Lou", "Max", "Ned"}));
    // The table counts from 1 and closes the gaps: entry 2 is Cid from record 3, and entry 12 is
    // Ned from record 14.
    EXPECT_EQ(state.UserTable[2].recordNumber, 3);
    EXPECT_EQ(state.UserTable[12].recordNumber, 14);

    // The list position counts from 0, so 1 picks Cid, table entry 2, and the chosen number is the
    // record number 3.
    EXPECT_TRUE(SelectUser(state, 1, UserListNames(state).at(1)).ok());
    EXPECT_EQ(state.ChosenUserNumber, 3);
    EXPECT_EQ(state.ChosenUserName, FixedField("Cid", UserNameWidth));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UserListTest, EachReadingRebuildsTheTable)
{
    makeServer({{"Ann", UserAdded}, {"Bob", UserAdded}});
    state.ServerPath = QString::fromLatin1(Server);
    ASSERT_TRUE(ReadUserList(state).ok());
    setStatus(1, UserDeleted);
    ASSERT_TRUE(ReadUserList(state).ok());
    // Appending to the first reading would leave more than one user here and Ann still in entry 1.
    ASSERT_EQ(state.UserCount, 1);
    EXPECT_EQ(state.UserTable[1].trimmedName(), "Bob");
}

TEST_F(UserListTest, AShareWithoutLocksNamesTheCause)
{
    makeServer({{"Ann", UserAdded}});
    state.ServerPath = QString::fromLatin1(Server);
    // The lambda ends the seam object's life with this one read, before the failure is shown.
    const Result<void> read = [&] {
        SeamChange lockless(&Seams::locklessFileSystem, true);
        return ReadUserList(state);
    }();
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(state.SetupEnded);
    EXPECT_TRUE(boxes().isEmpty()) << "the routine shows nothing itself";
    ShowSetupFailure(read.error());  // as the windows and the command line show it
    ASSERT_EQ(boxes().size(), 1);
    // The old text stays; a line names the cause.
    EXPECT_TRUE(boxes()[0].startsWith("User Setup|You must run SHARE.EXE"))
        << qPrintable(boxes()[0]);
    EXPECT_TRUE(boxes()[0].endsWith("\rThe share holding H:\\VANTAMSG\\LUMETA.LMF does not support "
                                    "record locks: NFS needs lockd or version 4, SMB must not be "
                                    "mounted with nobrl."))
        << qPrintable(boxes()[0]);
}

}  // namespace
