// Many workstation processes on one server directory: every message reported sent arrives once,
// in its sender's order, also when a receiver stays away until its file is full.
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

// What a run reported sent was shown once, whole, in order; each refused send said so.
void ExpectEverySentShownOnce(const LoadReport& rep)
{
    EXPECT_EQ(rep.driversFailed, 0);
    EXPECT_EQ(rep.missing, 0) << rep.summary().toStdString();
    EXPECT_EQ(rep.damaged, 0) << rep.summary().toStdString();
    EXPECT_EQ(rep.duplicates, 0) << rep.summary().toStdString();
    EXPECT_EQ(rep.unreported, 0) << rep.summary().toStdString();
    EXPECT_EQ(rep.outOfOrder, 0) << rep.summary().toStdString();
    EXPECT_EQ(rep.boxes.size(), rep.sends - rep.sentOk) << rep.summary().toStdString();
}

}  // namespace

TEST(Load, TwentyWorkstationsDeliverEverySentMessageOnceInItsSendersOrder)
{
    TestEnv env;
    LoadOffice office(env.scratch(), 20);
    LoadOptions o;
    o.senders = 20;
    o.messagesEach = 100;
    o.fetchEvery = 3;
    o.pendingLimit = 30;  // with 19 others sending at once, never 50
    o.filler = 200;       // long enough that the writers start again at slot 1 early now and then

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

    ExpectEverySentShownOnce(rep);
    for (const QString& b : rep.boxes)
        EXPECT_TRUE(b.contains(QLatin1String("Error occcurred while trying to send message.")))
            << b.toStdString();
    ExpectStoreIntact(office);
}

// Receivers away or slow while senders keep sending: a full file refuses, with its message,
// and every message reported sent is shown exactly once, whole, in its sender's order.
TEST(Load, ReceiversThatFallBehindLoseNothingReportedSent)
{
    struct Case {
        const char* name;
        int users, senders, listeners, messagesEach, filler;
        bool listenersFetch;
        bool toListener;
        int sentOk;  // -1: whatever the timing gives
    };
    const Case cases[] = {
        {"60 of one length to a receiver who is away", 2, 1, 1, 60, 0, false, true, 50},
        {"70 of mixed lengths to a receiver who is away", 2, 1, 1, 70, 40, false, true, -1},
        {"6 workstations x 30 to one receiver who fetches", 7, 6, 1, 30, 80, true, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        LoadOffice office(env.scratch(), c.users);
        LoadOptions o;
        o.senders = c.senders;
        o.listeners = c.listeners;
        o.listenersFetch = c.listenersFetch;
        o.messagesEach = c.messagesEach;
        o.fetchEvery = 1000;
        o.pendingLimit = 1000;
        o.filler = c.filler;
        if (c.toListener)
            o.onlyTo = LoadOffice::userName(c.users);

        const LoadReport rep = office.run(o, QStringLiteral(WORKSTATION_DRIVER));

        ExpectEverySentShownOnce(rep);
        if (c.sentOk >= 0) {
            EXPECT_EQ(rep.sentOk, c.sentOk) << rep.summary().toStdString();
        }
        EXPECT_EQ(rep.delivered, rep.sentOk) << rep.summary().toStdString();
        for (const QString& b : rep.boxes)
            EXPECT_TRUE(b.contains(QLatin1String("Error occcurred while trying to send message."))
                        || b.contains(QLatin1String("Please try later")))
                << b.toStdString();
        ExpectStoreIntact(office);
    }
}
