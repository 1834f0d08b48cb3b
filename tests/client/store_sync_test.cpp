// What a send and a fetch bring to stable storage, and when: a message reported sent, and a
// message taken out of the store, survive a power cut or a server's lost cache.
#include "FileSteps.h"
#include "KitViewer.h"
#include "WaitUntil.h"
#include "receiving_fixture.h"

#include "common/NoteJournal.h"

#include <cerrno>

namespace {

const QStringList StoreFiles = {QStringLiteral("LUMETA.LMF"), QStringLiteral("BROW0002.LMI")};

// A send syncs the message file after its text and index entry and before the count that makes
// the message readable is written, and the count before it says "Message Sent".
TEST(StoreSync, ASendSyncsTheMessageBeforeItsCountAndTheCountBeforeItSucceeds)
{
    struct Case {
        const char* what;
        int before;  // letters of an earlier message in the file
        int length;  // letters of the one sent
        QStringList messageSteps;
    };
    const QString write = QStringLiteral("write BROW0002.LMI");
    const QString sync = QStringLiteral("sync BROW0002.LMI");
    const Case cases[] = {
        {"the first message of a fresh file", 0, 20, {write, write, sync}},
        {"behind an earlier message", 20, 20, {write, write, sync}},
        // The text, its entry at slot 1, the emptied slots after the last one.
        {"a long text that starts the file again at slot 1",
         9000,
         1000,
         {write, write, write, sync}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreOffice office;
        if (c.before > 0) {
            ASSERT_EQ(office.deliver(2, QString(c.before, QLatin1Char('b'))), Sent::Ok);
            office.setCounts(2, 1, 1);  // read: only its place in the file counts
        }
        FileSteps steps;
        const Sent result = office.deliver(2, QString(c.length, QLatin1Char('m')));
        const QStringList recorded = steps.on(StoreFiles);
        ASSERT_EQ(result, Sent::Ok) << office.env.ui()->boxes.value(0).text.toStdString();
        const QStringList countSteps = {"write LUMETA.LMF", "unlock LUMETA.LMF", "sync LUMETA.LMF"};
        EXPECT_EQ(recorded, c.messageSteps + countSteps)
            << recorded.join(QLatin1Char(',')).toStdString();
    }
}

// A sync the server fails is never reported as sent: the message file's leaves the count as it
// was (the message never becomes readable), the count's says the server did not confirm it.
TEST(StoreSync, ASendWhoseSyncFailsIsNotReportedSent)
{
    struct Case {
        const char* what;
        QString failing;
        int storedCount;  // the receiver's write count after the send
        QString box;
    };
    const Case cases[] = {
        {"the message file's sync", QStringLiteral("BROW0002.LMI"), 0,
         QStringLiteral("Error occcurred while trying to send message.")},
        {"the count's sync", QStringLiteral("LUMETA.LMF"), 1,
         QStringLiteral("The server did not confirm that it was stored.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreOffice office;
        FileSteps steps;
        steps.atSync = [&](const QString& dosPath) {
            return dosPath.endsWith(c.failing, Qt::CaseInsensitive) ? EIO : 0;
        };
        EXPECT_EQ(office.deliver(2, QStringLiteral("info@@BROWN@@Smith@@@@@@@@@@@@lost?@@")),
                  Sent::Failed);
        EXPECT_EQ(office.record(2).writeCount, c.storedCount);
        const auto& boxes = office.env.ui()->boxes;
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.contains(c.box)) << boxes[0].text.toStdString();
    }
}

// A fetch syncs each message's journal entry before the read count that lets the message go is
// written, and the read count after it.
TEST(StoreSync, AFetchSyncsTheJournalEntryBeforeTheReadCountAndTheReadCountAfter)
{
    EnsureApplication();
    if (const QString missing = KitViewerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    StoreOffice office;
    InstallKitViewer(office);
    const QStringList texts = {QStringLiteral("info@@SMITH@@Brown@@@@@@19-12-2026@@9:05@@@@one@@"),
                               QStringLiteral("info@@SMITH@@Brown@@@@@@19-12-2026@@9:06@@@@two@@")};
    for (const QString& t : texts)
        ASSERT_EQ(office.deliver(1, t), Sent::Ok);

    QStringList recorded;
    {
        FileSteps steps;
        FetchToJournal(office.state, OpenErrorBox);
        recorded = steps.steps;
    }
    ASSERT_TRUE(WaitUntil([] {
        return ShownTexts() == QStringList({"one", "two"});
    })) << ShownTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(office.record(1).readCount, 2);
    const QList<NoteEntry> entries = Journal::Scan().entries;
    ASSERT_EQ(entries.size(), 2);

    // Per message: its entry's first sync, then the read count's write, unlock and sync, before
    // anything of the next message.
    QStringList kept;
    for (const QString& s : recorded) {
        const bool entry = s.endsWith(QStringLiteral(".NOT"));
        const bool count = s.endsWith(QStringLiteral(" LUMETA.LMF"));
        if ((entry && !kept.contains(s)) || count)
            kept << s;
    }
    const QStringList countSteps = {"write LUMETA.LMF", "unlock LUMETA.LMF", "sync LUMETA.LMF"};
    QStringList expected;
    for (const NoteEntry& e : entries)
        expected << QStringLiteral("sync ") + e.name + QStringLiteral(".NOT") << countSteps;
    // The fetch locks the record once more to see that nothing else waits.
    EXPECT_EQ(kept.mid(0, expected.size()), expected)
        << recorded.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(kept.mid(expected.size()).contains(QStringLiteral("write LUMETA.LMF")))
        << recorded.join(QLatin1Char(',')).toStdString();
    EndAllViewers();
}

// A read count the server does not confirm costs no note and shows none twice: the journal entry
// synced before it records which message it was.
TEST(StoreSync, AFetchWhoseReadCountSyncFailsShowsEachNoteOnce)
{
    EnsureApplication();
    if (const QString missing = KitViewerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    StoreOffice office;
    InstallKitViewer(office);
    ASSERT_EQ(office.deliver(1, QStringLiteral("info@@SMITH@@Brown@@@@@@@@@@@@once@@")), Sent::Ok);
    {
        FileSteps steps;
        steps.atSync = [](const QString& dosPath) {
            return dosPath.endsWith(QStringLiteral("LUMETA.LMF"), Qt::CaseInsensitive) ? EIO : 0;
        };
        FetchToJournal(office.state, OpenErrorBox);
        ASSERT_TRUE(steps.steps.contains(QStringLiteral("sync LUMETA.LMF")));
    }
    ASSERT_TRUE(WaitUntil([] { return ShownTexts() == QStringList({"once"}); }))
        << ShownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(office.record(1).readCount, 1);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty()) << "logged, not a box";
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(ShownTexts(), QStringList({"once"}));
    EXPECT_EQ(Journal::Scan().entries.size(), 1);
    EndAllViewers();
}

}  // namespace
