#include "WorkstationFixture.h"

#include "platform/Files.h"
#include "workstation_setup/MarkUserTaken.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

class MarkUserTakenTest : public WorkstationFixture {
protected:
    void SetUp() override
    {
        WorkstationFixture::SetUp();
        makeServer({{"Ann Brown", UserAdded}, {"John Smith", UserAdded}});
        ServerPath = QString::fromLatin1(Server);
    }
    void choose(int record, const char* name)
    {
        ChosenUserNumber = int16_t(record);
        ChosenUserName = FixedField(QString::fromLatin1(name), UserNameWidth);
        UserChosen = true;
    }
    // Forks a child that runs `body` and ends with its result as exit status.
    static pid_t fork_child(const std::function<int()>& body)
    {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(body());
        return pid;
    }
    static int wait_child(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(MarkUserTakenTest, MarksBothFilesAndListsTheWorkstations)
{
    choose(2, "John Smith");
    ASSERT_EQ(MarkUserTaken(), MarkResult::Marked);
    EXPECT_EQ(userRecord(2).status, UserAssigned);
    EXPECT_EQ(vantaRecord(2).status, UserAssigned);
    EXPECT_EQ(userRecord(1).status, UserAdded);
    EXPECT_EQ(vantaRecord(1).status, UserAdded);
    EXPECT_EQ(userRecord(2).trimmedName(), "John Smith") << "the rest of the record is kept";
    EXPECT_EQ(vantaRecord(2).text.trimmed(), "Out");
    // The first workstation on a new server: NoUsers from -1 to 0, with the conversion's blank.
    EXPECT_TRUE(sharedList().contains("NoUsers= 0")) << qPrintable(sharedList());
    EXPECT_TRUE(sharedList().contains("User0=John Smith, 2")) << qPrintable(sharedList());
    EXPECT_TRUE(boxes().isEmpty());

    choose(1, "Ann Brown");
    ASSERT_EQ(MarkUserTaken(), MarkResult::Marked);
    EXPECT_TRUE(sharedList().contains("NoUsers= 1")) << qPrintable(sharedList());
    EXPECT_TRUE(sharedList().contains("User0=John Smith, 2"));
    EXPECT_TRUE(sharedList().contains("User1=Ann Brown, 1"));
    EXPECT_LT(sharedList().indexOf("NoUsers"), sharedList().indexOf("User0"));
}

TEST_F(MarkUserTakenTest, ANameTakenMeanwhileIsNotMarkedAgain)
{
    for (int16_t status : {UserAssigned, UserInUse, UserDeleted}) {
        setStatus(2, status);
        env.ui()->clear();
        choose(2, "John Smith");
        EXPECT_EQ(MarkUserTaken(), MarkResult::NameInUse) << status;
        EXPECT_EQ(boxes(), QStringList{"Select Error|User Name John Smith                Already in use"});
        EXPECT_EQ(userRecord(2).status, status);
        EXPECT_EQ(vantaRecord(2).status, UserAdded);
        EXPECT_FALSE(sharedList().contains("User0"));
        EXPECT_FALSE(SetupEnded);
    }
}

TEST_F(MarkUserTakenTest, ARecordLockedForGoodEndsTheInstallation)
{
    RandomFile other;
    other.Open(QString::fromLatin1(Server) + "LUMETA.LMF", UserRecordSize);
    other.Lock(2);
    choose(2, "John Smith");
    EXPECT_EQ(MarkUserTaken(), MarkResult::Failed);
    EXPECT_EQ(boxes(), QStringList{"User Setup Error|Error Setting User Status"});
    EXPECT_TRUE(SetupEnded);
    EXPECT_EQ(userRecord(2).status, UserAdded);
    EXPECT_FALSE(sharedList().contains("User0"));
}

TEST_F(MarkUserTakenTest, ALockHeldBrieflyIsWaitedFor)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork_child([&] {
        RandomFile f;
        f.Open(QString::fromLatin1(Server) + "LUMETA.LMF", UserRecordSize);
        f.Lock(2);
        (void)!write(ready[1], "x", 1);
        usleep(300 * 1000);
        return 0;
    });
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    choose(2, "John Smith");
    EXPECT_EQ(MarkUserTaken(), MarkResult::Marked);
    EXPECT_EQ(wait_child(holder), 0);
    EXPECT_EQ(userRecord(2).status, UserAssigned);
    EXPECT_TRUE(boxes().isEmpty());
    close(ready[0]);
    close(ready[1]);
}

TEST_F(MarkUserTakenTest, OfTwoWorkstationsChoosingOneNameOnlyOneGetsIt)
{
    for (int round = 0; round < 5; ++round) {
        makeServer({{"Ann Brown", UserAdded}, {"John Smith", UserAdded}});
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        auto workstation = [&] {
            char c;
            if (read(go[0], &c, 1) != 1)
                return 9;
            choose(2, "John Smith");
            switch (MarkUserTaken()) {
            case MarkResult::Marked: return 0;
            case MarkResult::NameInUse: return 1;
            case MarkResult::Failed: return 2;
            }
            return 3;
        };
        const pid_t a = fork_child(workstation);
        const pid_t b = fork_child(workstation);
        ASSERT_EQ(write(go[1], "xy", 2), 2);
        const int ra = wait_child(a), rb = wait_child(b);
        close(go[0]);
        close(go[1]);
        EXPECT_EQ(std::min(ra, rb), 0) << "round " << round;
        EXPECT_EQ(std::max(ra, rb), 1) << "round " << round;
        EXPECT_TRUE(sharedList().contains("User0=John Smith, 2"));
        EXPECT_FALSE(sharedList().contains("User1")) << qPrintable(sharedList());
    }
}

}  // namespace
