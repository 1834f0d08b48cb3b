// The writer's side of the promise, exact positions: a send that knows the reader's count
// never damages or passes over a message that is still unread, and refuses only when it would.
// The sends are the client's own (SendToUser), and so are the fetches, to recording viewers.
#include "TestApplication.h"
#include "TestEnv.h"
#include "TestOffice.h"
#include "client/FetchAtMost.h"

#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

[[maybe_unused]] void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.left(12).toStdString() << "...\"";
}

const QString File = QStringLiteral("KEEP0001.LMI");

QString Text(int n, int length)
{
    QString t = QStringLiteral("#%1 ").arg(n, 3, 10, QLatin1Char('0'));
    return t + QString(length - t.size(), QChar(u'a' + n % 26));
}

// One receiver's file and counters, written by the client's sends (to itself) and read by its
// fetches; `w` and `r` are the record's counts after the last step.
const QString ServerDir = QStringLiteral("H:\\OFFICE\\");

class Receiver : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        state.Settings.ServerDir = ServerDir;
        state.Settings.ProgramDir = QStringLiteral("C:\\VANTAMSG\\");
        env.makeDir(state.Settings.ProgramDir);
        state.Users.OwnUserTemplate.name = FixedField(QStringLiteral("KEEPER"), UserNameWidth);
        state.Users.KnownUserCount = LoadKnownUsers(state.Users, state.Settings).value_or(-1);
        ASSERT_GE(state.Users.KnownUserCount, 0);
        viewers = std::make_unique<RecordingViewers>(env, state.Settings.ProgramDir);
    }
    void TearDown() override
    {
        viewers.reset();
        state.Users.UserListFile.Close();
    }

    bool send(int n, int length)
    {
        env.ui()->clear();
        const bool sent = office.deliver(state, 1, Text(n, length)) == Sent::Ok;
        lastBox = env.ui()->boxes.isEmpty() ? QString() : env.ui()->boxes[0].text;
        counts();
        return sent;
    }
    void sendAll(int first, int last, int length)
    {
        for (int n = first; n <= last; ++n)
            ASSERT_TRUE(send(n, length)) << n;
    }
    // The client's fetch, stopped after `count` notes; empty slots are passed without showing.
    QStringList take(int count = -1)
    {
        const QStringList shown = FetchAtMost(state, env, *viewers, count);
        counts();
        return shown;
    }
    void counts()
    {
        w = office.record(1).writeCount;
        r = office.record(1).readCount;
    }
    QByteArray file() const { return env.readFile(office.messagePath(1)); }
    void expectRefused(int n, int length)
    {
        const QByteArray before = file();
        const int16_t oldW = w;
        EXPECT_FALSE(send(n, length));
        EXPECT_EQ(file(), before);
        EXPECT_EQ(w, oldW);
        EXPECT_TRUE(lastBox.startsWith(QStringLiteral(
            "Error occcurred while trying to send message.\rThe receiver's message file is full")))
            << lastBox.toStdString();
    }
    static QStringList Texts(int first, int last, int length)
    {
        QStringList l;
        for (int n = first; n <= last; ++n)
            l << Text(n, length);
        return l;
    }

    TestEnv env;
    TestOffice office{
        env, {{QStringLiteral("KEEPER"), UserAssigned, File}}, {QStringLiteral("H:\\OFFICE\\")}};
    ClientState state;
    std::unique_ptr<RecordingViewers> viewers;
    int16_t w = 0;
    int16_t r = 0;
    QString lastBox;
};

}  // namespace

// After the wrap the texts start again at 401: one longer than the texts it follows would run
// into the oldest unread one.
TEST_F(Receiver, TextLongerThanTheReadOnesBeforeTheUnreadIsRefused)
{
    sendAll(1, 50, 100);
    EXPECT_EQ(take(2), Texts(1, 2, 100));
    expectRefused(51, 250);      // 401..650 would reach message 3 at 601
    EXPECT_TRUE(send(51, 200));  // fits where 1 and 2 were
    EXPECT_EQ(take(), Texts(3, 50, 100) + QStringList{Text(51, 200)});
}

// A long text starts the file again at 401 early; the unread messages near the end of the
// file are left alone and still read, the slots after them are passed over.
TEST_F(Receiver, EarlyStartAtSlotOneBesideUnreadMessagesGoesThrough)
{
    sendAll(1, 40, 230);  // the texts end at 9601
    EXPECT_EQ(take(38).size(), 38);
    ASSERT_TRUE(send(41, 500));  // does not fit behind 40: slot 1 again
    EXPECT_EQ(w, 1001);
    EXPECT_EQ(take(), Texts(39, 40, 230) + QStringList{Text(41, 500)});
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
}

TEST_F(Receiver, EarlyStartAtSlotOneOverUnreadMessagesIsRefused)
{
    sendAll(1, 40, 230);
    EXPECT_EQ(take(1).size(), 1);  // 2 to 40 unread, from 631 on
    expectRefused(41, 500);
    EXPECT_EQ(take(), Texts(2, 40, 230));
    EXPECT_TRUE(send(41, 500));
    EXPECT_EQ(take(), QStringList{Text(41, 500)});
}

// After an early start at slot 1 the slots passed over count as unread but hold nothing: the
// writer reaches the reader's unread messages with fewer than fifty waiting and must not take
// their slots by the overwrite rule.
TEST_F(Receiver, WriterThatCaughtUpAfterAnEarlyStartDoesNotOverwrite)
{
    sendAll(1, 40, 235);             // the texts end at 9801
    EXPECT_EQ(take(38).size(), 38);  // 39 and 40 unread
    ASSERT_TRUE(send(41, 235));      // does not fit: slot 1 again; 41 to 50 passed over
    ASSERT_EQ(w, 1001);
    sendAll(42, 78, 235);    // slots 2 to 38, up to where message 39 starts
    expectRefused(79, 235);  // slot 39 holds message 39, unread
    EXPECT_EQ(take(), Texts(39, 40, 235) + Texts(41, 78, 235));
    EXPECT_TRUE(send(79, 235));
}

// Fifty wait: the 51st is refused, whatever its length, and nothing is replaced.
TEST_F(Receiver, FiftyFirstWithFiftyWaitingIsRefused)
{
    sendAll(1, 50, 100);
    expectRefused(51, 100);
    expectRefused(51, 10);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(take(), Texts(1, 50, 100));
    EXPECT_TRUE(send(51, 100));
}

// A reader that stopped at 49 with the writer fifty ahead: the second round is bounded by the
// reader just as the first is, and every unread message is still read once.
TEST_F(Receiver, WriterInItsSecondRoundNeverPassesTheReader)
{
    sendAll(1, 50, 100);
    EXPECT_EQ(take(49).size(), 49);
    sendAll(51, 99, 100);  // 1001 .. 1049: slot 50 holds message 50, unread
    ASSERT_EQ(w, 1049);
    expectRefused(100, 100);
    EXPECT_EQ(take(), Texts(50, 99, 100));
    EXPECT_EQ(r, 49);
    EXPECT_EQ(w, 49);
}

// While the writer is in its second round (write count with the wrap flag), starting again at
// slot 1 early would throw away the round's unread messages.
TEST_F(Receiver, EarlyStartInTheWritersSecondRoundIsRefused)
{
    sendAll(1, 50, 100);
    EXPECT_EQ(take(45).size(), 45);
    sendAll(51, 55, 100);  // 1001 .. 1005
    expectRefused(56, 9500);
    EXPECT_EQ(take(), Texts(46, 55, 100));
}

// All fifty read, then one more in slot 1 of the writer's second round: it is the only unread
// message, and a text that does not fit behind it would start the file again over it.
TEST_F(Receiver, EarlyStartOverTheOnlyUnreadMessageInSlotOneIsRefused)
{
    sendAll(1, 50, 100);
    EXPECT_EQ(take(), Texts(1, 50, 100));
    ASSERT_TRUE(send(51, 9000));  // 401 .. 9401
    ASSERT_EQ(w, 1001);
    ASSERT_EQ(r, 50);
    expectRefused(52, 1000);
    EXPECT_TRUE(send(52, 500));  // fits behind it
    EXPECT_EQ(take(), (QStringList{Text(51, 9000), Text(52, 500)}));
}

// Without the reader's count nothing is kept (callers that hold no record).
TEST_F(Receiver, WithoutTheReadCountTheWriteIsNotChecked)
{
    sendAll(1, 50, 100);
    int16_t count = NextWriteCount(w);
    EXPECT_TRUE(WriteMessageSlot(ServerDir, count, File, Text(51, 250)).ok());
}
