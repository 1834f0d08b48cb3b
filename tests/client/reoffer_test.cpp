// Notes shown again at a fetch while the person works with the others: a note closed at any
// moment of the re-offer is never shown again and leaves no file behind; a note that another
// viewer takes meanwhile is not shown twice. The moments are chosen with the re-offer's step
// hook; the re-offered notes go to viewers that speak the real protocol.
#include "RecordingViewers.h"
#include "WaitUntil.h"
#include "receiving_fixture.h"

#include "client/NoteDelivery.h"
#include "common/NoteJournal.h"

#include <QDBusConnection>
#include <QDir>

#include <memory>
#include <optional>

namespace {

NoteEntry AddEntry(int number)
{
    NoteEntry e;
    e.noteNumber = int16_t(number);
    e.record = QStringLiteral("info@@SMITH@@Brown@@@@@@19-12-2026@@9:05@@@@note %1@@").arg(number);
    Journal::Add(e);
    return e;
}

// A viewer's side of an open note, as the viewer does it: the entry held while it shows, and
// at the person's close the entry, then its partner, removed before the hold goes.
struct OpenNote {
    NoteEntry entry;
    std::unique_ptr<NoteHold> hold = std::make_unique<NoteHold>();
    explicit OpenNote(const NoteEntry& e) : entry(e)
    {
        EXPECT_EQ(hold->TakeEntry(e.name, 1).outcome, NoteTake::Held);
    }
    void closeByPerson()
    {
        Journal::Remove(entry.name);
        hold->Release();
    }
};

QStringList JournalFiles(StoreOffice& office)
{
    return QDir(office.env.hostPath(Journal::Dir())).entryList(QDir::Files, QDir::Name);
}

class Reoffer : public ::testing::Test {
protected:
    Reoffer() { EnsureApplication(); }
    StoreOffice office;
    RecordingViewers viewers{office.env, office.state.Settings.ProgramDir};
};

// Six notes open, two of them lost their viewers; while the first is shown again the person
// closes notes that come after it, whatever their state.
TEST_F(Reoffer, ANoteClosedWhileEarlierNotesAreShownAgainNeverComesBack)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    std::vector<NoteEntry> e;
    for (int n = 1; n <= 6; ++n)
        e.push_back(AddEntry(n));
    // 1 and 4 lost their viewers (killed: the entries stay, nobody holds them).
    OpenNote two(e[1]), three(e[2]), five(e[4]), six(e[5]);
    int reoffers = 0;
    platform::SeamChange fetchSteps(&platform::Seams::step, [&](const char* step) {
        if (QLatin1String(step) != QLatin1String("reoffer-before") || ++reoffers != 1)
            return;
        three.closeByPerson();  // after the scan, before its turn
        six.closeByPerson();
    });

    office.state.Settings.NotifyOnReceipt = false;  // turned off since they were journalled
    FetchToJournal(office.state, OpenErrorBox);

    EXPECT_EQ(viewers.shown(), QStringList({e[0].record, e[3].record}));
    EXPECT_TRUE(viewers.refused().isEmpty());
    for (const RecordingViewers::Shown& shown : viewers.shownNotes()) {
        const std::optional<NoteEntry> now = Journal::Read(shown.entry);
        ASSERT_TRUE(now.has_value()) << shown.entry.toStdString();
        EXPECT_EQ(now->viewer, shown.pid) << "its new viewer, written under that viewer's hold";
        EXPECT_FALSE(now->notify) << "announced as the settings say now";
    }
    EXPECT_EQ(JournalFiles(office),
              QStringList({"00000001.LCK", "00000001.NOT", "00000002.LCK", "00000002.NOT",
                           "00000004.LCK", "00000004.NOT", "00000005.LCK", "00000005.NOT"}))
        << "no closed note has an entry or a partner";

    // The next fetch and the next start change nothing.
    FetchToJournal(office.state, OpenErrorBox);
    ReopenJournalNotes(office.state, Journal::Scan(), OpenErrorBox);
    EXPECT_EQ(viewers.shown().size(), 2);
}

// The viewer is the last word: an entry that another viewer holds, or that the person closed,
// by the time the new viewer is named it is refused by that viewer, its record is never poked
// and the viewer is ended.
TEST_F(Reoffer, TheNewViewerRefusesAnEntryThatIsClosedOrHeldByTheTimeItIsNamed)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    struct Case {
        const char* name;
        bool closed;  // the other viewer's person closes it before the new viewer is named
    };
    for (const Case c : {Case{"held by another viewer", false}, Case{"closed meanwhile", true}}) {
        SCOPED_TRACE(c.name);
        const NoteEntry lost = AddEntry(1);
        std::unique_ptr<OpenNote> other;
        std::optional<platform::SeamChange> fetchSteps;
        fetchSteps.emplace(&platform::Seams::step, [&](const char* step) {
            if (QLatin1String(step) != QLatin1String("reoffer-before"))
                return;
            other = std::make_unique<OpenNote>(lost);
            if (c.closed)
                other->closeByPerson();
        });
        const qsizetype refusedBefore = viewers.refused().size();

        OfferUndeliveredNotes(office.state, OpenErrorBox);

        EXPECT_TRUE(viewers.shown().isEmpty());
        ASSERT_EQ(viewers.refused().size(), refusedBefore + 1);
        const long viewer = viewers.started().last();
        EXPECT_TRUE(WaitUntil([&] { return !RecordingViewers::Running(viewer); }))
            << "the refusing viewer is ended";
        EXPECT_EQ(JournalFiles(office),
                  c.closed ? QStringList() : QStringList({"00000001.LCK", "00000001.NOT"}));
        if (other && !c.closed)
            other->closeByPerson();
        fetchSteps.reset();
        OfferUndeliveredNotes(office.state, OpenErrorBox);
        EXPECT_TRUE(viewers.shown().isEmpty());
        EXPECT_TRUE(JournalFiles(office).isEmpty());
    }
}

}  // namespace

namespace {

// A viewer that starts and never answers its topic is ended once the client's wait for it runs
// out, with "Error in DDE conversation"; the message stays in the store and nothing is
// journalled. The fetch runs in a process of its own with the links' time at its least, so that
// the wait is the client's own 2 s.
TEST_F(Reoffer, AViewerThatNeverAnswersIsEndedAndTheMessageStaysInTheStore)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    ASSERT_EQ(office.deliver(1, QStringLiteral("m1")), Sent::Ok);
    auto child = StartChild(QStringLiteral("fetch-until"), {QString(), QString()},
                            {{QStringLiteral("VANTAMSG_TEST_VIEWER_SILENT"), QStringLiteral("1")},
                             {QStringLiteral("VANTAMSG_DDE_TIMEOUT_MS"), QStringLiteral("1")}});
    ASSERT_TRUE(child->waitForFinished(60000));
    const QByteArray said = child->readAllStandardOutput() + child->readAllStandardError();
    EXPECT_TRUE(said.contains("Error in DDE conversation")) << said.toStdString();
    EXPECT_TRUE(said.contains("done")) << said.toStdString();
    ASSERT_EQ(viewers.started().size(), 1);
    EXPECT_TRUE(WaitUntil([&] { return !RecordingViewers::Running(viewers.started()[0]); }))
        << "the silent viewer is ended";
    EXPECT_EQ(office.record(1).readCount, 0) << "the message stays in the store";
    EXPECT_EQ(Journal::Count(), 0);

    // A viewer that answers gets it at the next fetch.
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(viewers.shown(), QStringList{"m1"});
    EXPECT_EQ(office.record(1).readCount, 1);
}

}  // namespace
