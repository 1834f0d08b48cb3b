// A fetch cut short anywhere, then a client start: each message is shown in exactly one note,
// none is lost, and a note the person closes through its viewer never comes back. The fetch
// runs in a child process that ends itself (or kills its viewer) at a chosen step and says
// where it was.
#include "KitViewer.h"
#include "RecordingViewers.h"
#include "WaitUntil.h"
#include "receiving_fixture.h"

#include "client/NoteDelivery.h"
#include "common/NoteJournal.h"
#include "common/ViewerContract.h"

namespace {

const QString Message =
    QStringLiteral("tele@@SMITH                    "
                   "@@Brown@@0171@@22@@19-12-2026@@18:18@@Jones@@Ring Brown at six@@");
const QString Shown = QStringLiteral("Ring Brown at six");

// The client's start: notes of the journal again, then a fetch.
void StartClientAgain(ClientState& state)
{
    ReopenJournalNotes(state, Journal::Scan(), OpenErrorBox);
    FetchToJournal(state, OpenErrorBox);
}

std::string Debug()
{
    std::string out;
    for (const NoteEntry& e : Journal::Scan().entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(e.viewer));
        stat.open(QIODevice::ReadOnly);
        out += " entry " + e.name.toStdString() + " shown "
               + std::to_string(Journal::IsShown(e.name)) + " viewer " + std::to_string(e.viewer)
               + " " + stat.readAll().left(40).toStdString();
    }
    return out;
}

bool ShownOnce(const QString& text)
{
    return WaitUntil([&] { return ShownTexts().count(text) == 1; });
}

struct KillPoint {
    const char* name;
    const char* clientStep;  // the client ends itself here ("": it finishes)
    const char* viewerStep;  // its new viewer is killed here ("": it lives)
};

class JournalKillTest : public ::testing::TestWithParam<KillPoint> {};

// With viewers that speak the viewer's protocol and can be closed as the person closes a note.
TEST_P(JournalKillTest, EachMessageIsShownOnceAfterTheNextStart)
{
    EnsureApplication();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    const KillPoint& k = GetParam();
    StoreOffice office;
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    ASSERT_EQ(office.deliver(1, Message), Sent::Ok);

    auto child = StartChild(QStringLiteral("fetch-until"),
                            {QLatin1String(k.clientStep), QLatin1String(k.viewerStep)});
    ASSERT_TRUE(child->waitForFinished(60000));
    const QByteArray said = child->readAllStandardOutput();
    EXPECT_TRUE(
        said.contains(*k.clientStep ? "at " + QByteArray(k.clientStep) : QByteArray("done")))
        << k.name << ": " << said.toStdString();

    auto shownOnce = [&] {
        return WaitUntil([&] { return viewers.shownByRunning() == QStringList{Message}; });
    };
    StartClientAgain(office.state);
    EXPECT_TRUE(shownOnce()) << k.name << ": " << viewers.shownByRunning().join('|').toStdString()
                             << " boxes " << office.env.ui()->boxes.value(0).text.toStdString()
                             << " child " << child->readAllStandardError().toStdString() << Debug();
    EXPECT_EQ(office.record(1).readCount, office.record(1).writeCount) << "taken out of the store";
    const QList<NoteEntry> entries = Journal::Scan().entries;
    ASSERT_EQ(entries.size(), 1) << k.name;
    EXPECT_EQ(entries[0].record, Message);
    EXPECT_FALSE(entries[0].source.pending) << "settled once the read count moved on";

    // A second start changes nothing while the note is open.
    StartClientAgain(office.state);
    EXPECT_TRUE(shownOnce()) << k.name;

    // The person closes the note: its viewer takes the entry out and ends. It never comes back.
    const long viewer = entries[0].viewer;
    ASSERT_TRUE(RecordingViewers::Running(viewer));
    RecordingViewers::Close(viewer);
    ASSERT_FALSE(RecordingViewers::Running(viewer));
    EXPECT_EQ(viewers.closed(), QList<long>{viewer});
    StartClientAgain(office.state);
    EXPECT_TRUE(viewers.shownByRunning().isEmpty()) << k.name;
    EXPECT_EQ(Journal::Count(), 0);
    EXPECT_TRUE(QDir(office.env.hostPath(Journal::Dir())).entryList(QDir::Files).isEmpty())
        << "no partner left behind";
}

// A fetch of three messages cut short at the point's step of its second pass, with the real
// viewers.
class JournalKillOfALongerFetch : public ::testing::TestWithParam<KillPoint> {};

TEST_P(JournalKillOfALongerFetch, EachOfThreeMessagesIsShownExactlyOnceAfterTheNextStart)
{
    EnsureApplication();
    if (const QString missing = KitViewerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const KillPoint& k = GetParam();
    StoreOffice office;
    InstallKitViewer(office);
    QStringList texts;
    for (int i = 1; i <= 3; ++i) {
        texts << QStringLiteral("Ring Brown at %1").arg(i + 5);
        ASSERT_EQ(office.deliver(1, QString(Message).replace(Shown, texts.last())), Sent::Ok);
    }
    auto pass2 = [](const char* step) {
        return *step ? QLatin1String(step) + QStringLiteral("@2") : QString();
    };
    auto child =
        StartChild(QStringLiteral("fetch-until"), {pass2(k.clientStep), pass2(k.viewerStep)});
    ASSERT_TRUE(child->waitForFinished(60000));
    const QByteArray said = child->readAllStandardOutput();
    EXPECT_TRUE(
        said.contains(*k.clientStep ? "at " + QByteArray(k.clientStep) : QByteArray("done")))
        << k.name << ": " << said.toStdString();

    StartClientAgain(office.state);
    for (const QString& text : texts)
        EXPECT_TRUE(ShownOnce(text))
            << k.name << ": " << ShownTexts().join('|').toStdString() << Debug();
    EXPECT_TRUE(WaitUntil([] { return ShownTexts().size() == 3; }))
        << k.name << ": no other note, no empty viewer " << ShownTexts().join('|').toStdString();
    EXPECT_EQ(office.record(1).readCount, office.record(1).writeCount) << "taken out of the store";
    EXPECT_EQ(Journal::Scan().entries.size(), 3) << k.name;
    EndAllViewers();
    ASSERT_TRUE(WaitUntil([] { return RunningViewerTopics().isEmpty(); }));
}

const KillPoint Points[] = {
    {"nothing cut short", "", ""},
    {"viewer killed before its poke", "", "journal-after"},
    {"viewer killed after its poke", "", "deliver-after"},
    {"client killed before the journal write", "journal-before", ""},
    {"client killed after the journal write", "journal-after", ""},
    {"client killed before the read count write-back", "writeback-before", ""},
    {"client killed after the read count write-back", "writeback-after", ""},
    {"both killed", "writeback-before", "writeback-before"},
};

std::string PointName(const ::testing::TestParamInfo<KillPoint>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(KillPoints, JournalKillTest, ::testing::ValuesIn(Points), PointName);
INSTANTIATE_TEST_SUITE_P(KillPoints, JournalKillOfALongerFetch, ::testing::ValuesIn(Points),
                         PointName);

}  // namespace
