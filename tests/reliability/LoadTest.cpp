// Many workstation processes on one server directory: every message reported sent arrives once,
// in its sender's order, and what the overwrite rule loses when a receiver stays away is
// exactly the oldest.
#include "LoadOffice.h"
#include "TestEnv.h"

#include "common/Constants.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void ExpectStoreIntact(const LoadOffice& office)
{
    EXPECT_EQ(office.heldLocks(), QStringList());
    EXPECT_EQ(office.damagedIndexes(), QStringList());
    for (const UserRecord& r : office.records()) {
        SCOPED_TRACE(r.trimmedName().toStdString());
        EXPECT_EQ(r.status, UserAssigned);
        EXPECT_EQ(r.readCount, r.writeCount % WrapFlag);
    }
}

} // namespace

TEST(Load, TwentyWorkstationsDeliverEverySentMessageOnceInItsSendersOrder)
{
    TestEnv env;
    LoadOffice office(env.scratch(), 20);
    LoadOptions o;
    o.senders = 20;
    o.messagesEach = 100;
    o.fetchEvery = 3;
    o.pendingLimit = 30;   // with 19 others sending at once, never 50
    o.filler = 200;        // long enough that the writers start again at slot 1 early now and then

    const LoadReport rep = office.run(o, QStringLiteral(WORKSTATION_DRIVER));

    EXPECT_TRUE(rep.clean()) << rep.summary().toStdString();
    EXPECT_EQ(rep.sends, 2000);
    EXPECT_EQ(rep.delivered, 2000);
    EXPECT_LT(rep.mostPending, MaxMessages);
    ExpectStoreIntact(office);
}

// Receivers that fetch seldom: their message files stay nearly full, and long texts fill the
// data area before the 50 slots are used. A send may then be refused, but what is reported
// sent still arrives whole.
TEST(Load, NearlyFullMessageFilesLoseAndDamageNothingThatWasReportedSent)
{
    TestEnv env;
    LoadOffice office(env.scratch(), 10);
    LoadOptions o;
    o.senders = 10;
    o.messagesEach = 120;
    o.fetchEvery = 30;
    o.pendingLimit = 38;
    o.filler = 300;

    const LoadReport rep = office.run(o, QStringLiteral(WORKSTATION_DRIVER));

    EXPECT_EQ(rep.driversFailed, 0);
    EXPECT_EQ(rep.missing, 0) << rep.summary().toStdString();
    EXPECT_EQ(rep.damaged, 0) << rep.summary().toStdString();
    EXPECT_EQ(rep.duplicates, 0) << rep.summary().toStdString();
    EXPECT_EQ(rep.unreported, 0) << rep.summary().toStdString();
    EXPECT_EQ(rep.outOfOrder, 0) << rep.summary().toStdString();
    // A refused send says so.
    EXPECT_EQ(rep.boxes.size(), rep.sends - rep.sentOk) << rep.summary().toStdString();
    for (const QString& b : rep.boxes)
        EXPECT_TRUE(b.contains(QLatin1String("Error occcurred while trying to send message."))) << b.toStdString();
    ExpectStoreIntact(office);
}

// One sender, 60 messages of one length to a receiver whose workstation is off until the end:
// the store keeps 50, so the first ten writes are lost; the ten that took their slots are shown
// first and, once the reader has gone round, once more.
TEST(Load, OverflowLosesExactlyTheOldestTen)
{
    TestEnv env;
    LoadOffice office(env.scratch(), 2);
    LoadOptions o;
    o.senders = 1;
    o.listeners = 1;
    o.listenersFetch = false;
    o.messagesEach = 60;
    o.fetchEvery = 1000;
    o.pendingLimit = 1000;
    o.filler = 0;

    const LoadReport rep = office.run(o, QStringLiteral(WORKSTATION_DRIVER));

    EXPECT_EQ(rep.driversFailed, 0);
    EXPECT_EQ(rep.sentOk, 60) << rep.summary().toStdString();
    EXPECT_TRUE(rep.boxes.isEmpty()) << rep.summary().toStdString();
    EXPECT_EQ(rep.damaged, 0);
    EXPECT_EQ(rep.missing, 10) << rep.summary().toStdString();
    EXPECT_EQ(rep.duplicates, 10);
    EXPECT_EQ(rep.delivered, 60);
    QStringList oldest;
    for (int seq = 1; seq <= 10; ++seq)
        oldest << QStringLiteral("Load User 01#%1").arg(seq);
    oldest.sort();
    EXPECT_EQ(rep.missingKeys, oldest);
    ExpectStoreIntact(office);
}

// The same with texts of different lengths: a text longer than the one it replaces would run
// into the next unread one. The store refuses such a send instead, so the loss stays the
// oldest messages, and nothing shown is damaged.
TEST(Load, OverflowWithLongerTextsDamagesNothing)
{
    TestEnv env;
    LoadOffice office(env.scratch(), 2);
    LoadOptions o;
    o.senders = 1;
    o.listeners = 1;
    o.listenersFetch = false;
    o.messagesEach = 70;
    o.fetchEvery = 1000;
    o.pendingLimit = 1000;
    o.filler = 40;

    const LoadReport rep = office.run(o, QStringLiteral(WORKSTATION_DRIVER));

    EXPECT_EQ(rep.driversFailed, 0);
    EXPECT_EQ(rep.damaged, 0) << rep.summary().toStdString();
    EXPECT_EQ(rep.unreported, 0);
    EXPECT_EQ(rep.boxes.size(), rep.sends - rep.sentOk);
    QStringList oldest;
    for (int seq = 1; seq <= rep.sentOk - MaxMessages; ++seq)
        oldest << QStringLiteral("Load User 01#%1").arg(seq);
    oldest.sort();
    EXPECT_EQ(rep.missingKeys, oldest) << rep.summary().toStdString();
    EXPECT_LT(rep.sentOk, rep.sends);   // some texts were too long to take a slot
    ExpectStoreIntact(office);
}
