// A receiver that takes out many messages starts a viewer for each one: a sender in the
// meantime must get its message through, not an error after its retries. The record is free
// while a viewer starts.
#include "ForkedOffice.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

TEST(BusyReceiver, SenderGetsThroughWhileTheReceiverOpensViewers)
{
    CrashOffice office;
    office.become(QStringLiteral("Sender"));
    const int16_t victim = office.indexOf(VictimRecord);
    constexpr int Waiting = 12;
    constexpr int ViewerStartMs = 120;   // 12 viewer starts are longer than a sender's retries
                                         // last
    for (int seq = 1; seq <= Waiting; ++seq)
        ASSERT_EQ(SendToUser(victim, RecordFor(QStringLiteral("Victim"), seq)), SendOk);

    Child receiver([](int out) {
        UserListFile.Close();
        OwnUserTemplate.name = FixedField(QStringLiteral("VICTIM"), UserNameWidth);
        if (LoadKnownUsers() < 0)
            return 2;
        WriteAll(out, "R");
        FetchMessagesWith(
            [out](const QString& record) {
                WriteAll(out, QByteArray::number(CrashSeq(record)) + '\n');
                return true;
            },
            [] { Pause(ViewerStartMs * 1000); });
        return 0;
    });
    ASSERT_TRUE(receiver.waitReady());
    Pause(ViewerStartMs * 1000 / 2);   // inside the first viewer start

    QElapsedTimer took;
    took.start();
    EXPECT_EQ(SendToUser(victim, RecordFor(QStringLiteral("Victim"), Waiting + 1)), SendOk)
        << office.env.ui()->boxes.value(0).text.toStdString();
    EXPECT_LT(took.elapsed(), 1000);
    ASSERT_EQ(receiver.wait(), 0);

    QList<int> shown = Numbers(receiver.output());
    office.become(QStringLiteral("Victim"));
    FetchMessagesWith([&](const QString& record) {
        shown << CrashSeq(record);
        return true;
    });
    QList<int> all;
    for (int seq = 1; seq <= Waiting + 1; ++seq)
        all << seq;
    EXPECT_EQ(shown, all);
}
