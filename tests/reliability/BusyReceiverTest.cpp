// A receiver that takes out many messages starts a viewer for each one: a sender in the
// meantime must get its message through, not an error after its retries, and the receiver
// takes it out in the same fetch. The record is free while a viewer starts.
#include "ForkedOffice.h"

#include "TestApplication.h"
#include "client/RecordingViewers.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

TEST(BusyReceiver, SenderGetsThroughWhileTheReceiverWaitsForItsViewers)
{
    EnsureApplication();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    CrashOffice office;
    office.state.Settings.ProgramDir = QStringLiteral("C:\\VANTAMSG\\");
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    office.become(QStringLiteral("Sender"));
    const int16_t victim = office.indexOf(VictimRecord);
    constexpr int Waiting = 12;
    for (int seq = 1; seq <= Waiting; ++seq)
        ASSERT_EQ(
            AsShown(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), seq))),
            Sent::Ok);

    // The receiver's viewers answer only once the sender is done (or has given up): the sender
    // sends while the receiver waits for the first of them.
    const QString senderDone = office.env.scratch() + QStringLiteral("/sender-done");
    ::setenv("VANTAMSG_TEST_VIEWER_GATE", QFile::encodeName(senderDone).constData(), 1);
    Child sender([&](int out) {
        office.state.Users.UserListFile.Close();
        if (LoadKnownUsers(office.state.Users, office.state.Settings).value_or(-1) < 0)
            return 2;
        WriteAll(out, "R");
        while (viewers.started().isEmpty())
            Pause(1000);
        const Sent result = AsShown(
            SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), Waiting + 1)));
        QFile(senderDone).open(QIODevice::WriteOnly);
        WriteAll(out, result == Sent::Ok ? "sent\n" : "failed\n");
        return 0;
    });
    ASSERT_TRUE(sender.waitReady());
    office.state.Users.UserListFile.Close();
    office.become(QStringLiteral("Victim"));

    FetchToJournal(office.state, OpenErrorBox);

    EXPECT_EQ(sender.readLine(), "sent");
    EXPECT_EQ(sender.wait(), 0);
    ::unsetenv("VANTAMSG_TEST_VIEWER_GATE");
    QList<int> all, shown;
    for (int seq = 1; seq <= Waiting + 1; ++seq)
        all << seq;
    for (const QString& record : viewers.shown())
        shown << CrashSeq(record);
    EXPECT_EQ(shown, all) << "the busy receiver's own fetch took it out, each once";
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty())
        << office.env.ui()->boxes.value(0).text.toStdString();

    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(viewers.shown().size(), all.size());
}
