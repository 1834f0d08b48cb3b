// A receiver that takes out many messages starts a viewer for each one: a sender in the
// meantime must get its message through, not an error after its retries, and the receiver
// takes it out in the same fetch. The record is free while a viewer starts.
#include "ForkedOffice.h"

#include <poll.h>

#include <gtest/gtest.h>

TEST(BusyReceiver, SenderGetsThroughWhileTheReceiverOpensViewers)
{
    CrashOffice office;
    office.become(QStringLiteral("Sender"));
    const int16_t victim = office.indexOf(VictimRecord);
    constexpr int Waiting = 12;
    for (int seq = 1; seq <= Waiting; ++seq)
        ASSERT_EQ(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), seq)),
                  SendOk);

    // The first viewer start lasts until the sender is done (or has given up).
    int sent[2];
    ASSERT_EQ(::pipe(sent), 0);
    Child receiver([sent, &office](int out) {
        office.state.users.UserListFile.Close();
        office.state.users.OwnUserTemplate.name =
            FixedField(QStringLiteral("VICTIM"), UserNameWidth);
        if (LoadKnownUsers(office.state.users, office.state.settings) < 0)
            return 2;
        WriteAll(out, "R");
        int starts = 0;
        FetchMessagesWith(
            office.state,
            [out](const QString& record) {
                WriteAll(out, QByteArray::number(CrashSeq(record)) + '\n');
                return true;
            },
            [&] {
                if (++starts > 1)
                    return;
                WriteAll(out, "starting a viewer\n");
                pollfd p{sent[0], POLLIN, 0};
                ::poll(&p, 1, 30000);
            });
        return 0;
    });
    ASSERT_TRUE(receiver.waitReady());
    ASSERT_EQ(receiver.readLine(), "starting a viewer");

    const int result =
        SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), Waiting + 1));
    WriteAll(sent[1], "x");
    EXPECT_EQ(result, SendOk) << office.env.ui()->boxes.value(0).text.toStdString();
    ASSERT_EQ(receiver.wait(), 0);
    ::close(sent[0]);
    ::close(sent[1]);

    QList<int> all;
    for (int seq = 1; seq <= Waiting + 1; ++seq)
        all << seq;
    EXPECT_EQ(Numbers(receiver.output()), all) << "the busy receiver's own fetch took it out";
    office.become(QStringLiteral("Victim"));
    int later = 0;
    FetchMessagesWith(office.state, [&](const QString&) {
        ++later;
        return true;
    });
    EXPECT_EQ(later, 0);
}
