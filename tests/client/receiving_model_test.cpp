// Every message reported sent is shown exactly once, in order: real sends and the client's own
// fetches on real files, to recording viewers that speak the viewer's protocol, against a plain
// queue of what was reported sent, over several rounds of the file.
#include "FetchAtMost.h"
#include "RecordingViewers.h"
#include "receiving_fixture.h"
#include "receiving_lock_watch.h"

#include "client/NoteDelivery.h"
#include "common/NoteJournal.h"

#include "client/Delivery.h"
#include "client/posend.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Ui.h"

#include <QDBusConnection>
#include <QFile>
#include <QRandomGenerator>
#include <deque>

using namespace platform;

namespace {

constexpr int Own = 1;  // SMITH's record, entry 0 of the table: the sends go to the own user
const QString FullText = QStringLiteral("full until the waiting messages are read");

// One step: a send of a text of `length`, or a fetch that takes at most `take` (-1: all).
struct Step {
    enum Kind { Send, Fetch } kind;
    int value;
};

class Mailbox {
public:
    explicit Mailbox(StoreOffice& office)
        : office_(office), viewers_(office.env, office.state.Settings.ProgramDir)
    {
    }

    // Returns whether the send was reported sent.
    bool send(int length)
    {
        const QString tag = QStringLiteral("#%1 ").arg(++sent_, 5, 10, QLatin1Char('0'));
        const QString text =
            tag + QString(std::max<qsizetype>(0, length - tag.size()), QChar(u'a' + sent_ % 26));
        const qsizetype waiting = model_.size();
        office_.env.ui()->clear();
        const bool ok = office_.deliver(Own, text) == Sent::Ok;
        if (ok) {
            model_.push_back(text);
            EXPECT_TRUE(office_.env.ui()->boxes.isEmpty());
        } else {
            ++refused_;
            EXPECT_EQ(office_.env.ui()->boxes.size(), 1);
            if (!office_.env.ui()->boxes.isEmpty()) {
                EXPECT_TRUE(office_.env.ui()->boxes[0].text.contains(FullText))
                    << office_.env.ui()->boxes[0].text.toStdString();
            }
        }
        EXPECT_FALSE(waiting == MaxMessages && ok) << "the 51st waiting message was taken";
        EXPECT_FALSE(waiting == 0 && !ok) << "an empty file refused a message";
        checkCounts();
        return ok;
    }

    // What a fetch showed equals the oldest waiting messages, each once; the person then
    // closes the notes.
    void fetch(int take)
    {
        const QStringList shown = FetchAtMost(office_.state, office_.env, viewers_, take);

        QStringList expected;
        const qsizetype n =
            take < 0 ? qsizetype(model_.size()) : std::min<qsizetype>(take, model_.size());
        for (qsizetype i = 0; i < n; ++i) {
            expected << model_.front();
            model_.pop_front();
        }
        EXPECT_EQ(shown, expected);
        if (take < 0) {
            EXPECT_TRUE(model_.empty());
        }
        checkCounts();
    }

    // Stops at the first step that fails, so the report shows where the promise broke.
    void run(const std::vector<Step>& steps)
    {
        const auto failures = [] {
            return ::testing::UnitTest::GetInstance()
                ->current_test_info()
                ->result()
                ->total_part_count();
        };
        const int before = failures();
        for (const Step& s : steps) {
            if (s.kind == Step::Send)
                send(s.value);
            else
                fetch(s.value);
            if (failures() != before)
                return;
        }
    }

    int refused() const { return refused_; }
    qsizetype waiting() const { return qsizetype(model_.size()); }

private:
    // The counters never let the writer pass the reader: the unread slots cover what waits.
    void checkCounts()
    {
        const UserRecord r = office_.record(Own);
        EXPECT_TRUE(CountsAreSound(r.writeCount, r.readCount))
            << r.writeCount << "/" << r.readCount;
        const qsizetype unread = UnreadCount(r);
        EXPECT_GE(unread, qsizetype(model_.size()));
        EXPECT_LE(unread, MaxMessages);
    }

    StoreOffice& office_;
    RecordingViewers viewers_;
    std::deque<QString> model_;
    int sent_ = 0;
    int refused_ = 0;
};

std::vector<Step> RandomSteps(quint32 seed, int count)
{
    QRandomGenerator rnd(seed);
    // Per sequence: texts of one length, short ones, long ones, or all mixed.
    const int mode = rnd.bounded(4);
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        if (rnd.bounded(100) < 70) {
            int length = 100;
            const int pick = mode == 3 ? rnd.bounded(3) : mode;
            if (pick == 1)
                length = 8 + rnd.bounded(40);
            else if (pick == 2)
                length = 200 + rnd.bounded(1800);
            steps.push_back({Step::Send, length});
        } else {
            steps.push_back({Step::Fetch, rnd.bounded(3) == 0 ? -1 : rnd.bounded(8)});
        }
    }
    return steps;
}

std::vector<Step> Repeat(Step s, int times) { return std::vector<Step>(size_t(times), s); }

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// One test per seed, so that the seeds run side by side; a failing one is repeated with
// --gtest_filter='*RandomSends*/<its index>'.
class RandomStorePromise : public ::testing::TestWithParam<quint32> {};

TEST_P(RandomStorePromise, RandomSendsAndFetchesShowEachReportedMessageOnceInOrder)
{
    EnsureApplication();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    const quint32 seed = GetParam();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    StoreOffice office;
    Mailbox box(office);
    box.run(RandomSteps(seed, 300));
    if (!::testing::Test::HasFailure())
        box.fetch(-1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomStorePromise, ::testing::Range(quint32(1), quint32(25)));

TEST(StorePromise, LapsOfTheWriterAroundTheReader)
{
    EnsureApplication();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    const Step whole{Step::Fetch, -1};
    const struct {
        const char* name;
        std::vector<Step> steps;
        int refused;
    } cases[] = {
        {"75 of one length while the receiver is away",
         Repeat({Step::Send, 100}, 75) + std::vector{whole}, 25},
        {"50 read, then 51 before the next fetch",
         Repeat({Step::Send, 100}, 50) + std::vector{whole} + Repeat({Step::Send, 100}, 51)
             + std::vector{whole},
         1},
        {"49 read, the writer goes round once more",
         Repeat({Step::Send, 100}, 50) + std::vector<Step>{{Step::Fetch, 49}}
             + Repeat({Step::Send, 100}, 50) + std::vector{whole},
         1},
        {"51st of short texts with 50 waiting", Repeat({Step::Send, 10}, 51) + std::vector{whole},
         1},
        // Six fit; after three are read the next starts again at 401 early, two follow it, and
        // the fourth would take the slot of one still unread.
        {"long texts fill the data area before the slots",
         Repeat({Step::Send, 1500}, 8) + std::vector<Step>{{Step::Fetch, 3}}
             + Repeat({Step::Send, 1500}, 4) + std::vector{whole},
         3},
        {"three laps fetched in small parts",
         [whole] {
             std::vector<Step> s;
             for (int i = 0; i < 30; ++i)
                 s = s + Repeat({Step::Send, 60}, 6) + std::vector<Step>{{Step::Fetch, 5}};
             return s + std::vector<Step>{whole};
         }(),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreOffice office;
        Mailbox box(office);
        box.run(c.steps);
        EXPECT_EQ(box.refused(), c.refused);
        EXPECT_EQ(box.waiting(), 0);
    }
}

// A request during a fetch (a tick or Get Messages from the hand-off's event loop) returns at
// once without touching the own record: the running fetch takes everything anyway.
TEST(StorePromise, FetchDuringAFetchReturnsAtOnce)
{
    EnsureApplication();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    StoreOffice office;
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(office.deliver(Own, QStringLiteral("m%1").arg(i)), Sent::Ok);
    int nested = 0;
    const qsizetype notesBefore = viewers.started().size();
    SeamChange fetchSteps(&Seams::step, [&](const char* step) {
        if (QLatin1String(step) != QLatin1String("journal-after"))
            return;
        ++nested;
        EXPECT_TRUE(office.state.FetchRunning);
        office.state.MinutesSincePoll = 7;
        const qsizetype started = viewers.started().size();
        FetchToJournal(office.state,
                       OpenErrorBox);  // with the own record locked by the running pass
        EXPECT_EQ(office.state.MinutesSincePoll, 7) << "the nested fetch gave up on the lock";
        EXPECT_EQ(viewers.started().size(), started) << "the nested fetch started a viewer";
    });
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(nested, 3);
    EXPECT_EQ(viewers.shown(), (QStringList{"m1", "m2", "m3"}));
    EXPECT_EQ(viewers.started().size() - notesBefore, 3);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
    EXPECT_FALSE(office.state.FetchRunning);
}

static std::shared_ptr<LockWatchingUi> WatchOwnRecord()
{
    return std::make_shared<LockWatchingUi>(OfficeDir + QStringLiteral("LUMETA.LMF"), 0,
                                            UserRecordSize);
}

// A slot that cannot be read is reported once, after the own record is free; the next fetch
// takes it out, keeps its bytes on this workstation and goes on with the later messages.
TEST(StorePromise, UnreadableSlotIsReportedOnceThenKeptAsideAndPassed)
{
    EnsureApplication();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    StoreOffice office;
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    auto ui = WatchOwnRecord();
    SeamChange uiSeam(&Seams::ui, ui);
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(office.deliver(Own, QStringLiteral("m%1").arg(i)), Sent::Ok);
    const QString file = OfficeDir + QStringLiteral("Message\\SMIT0001.LMI");
    QByteArray bytes = office.env.readFile(file);
    const QByteArray damagedEntry = "04x50406";
    bytes.replace(8, 8, damagedEntry);  // slot 2
    office.env.writeFile(file, bytes);

    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(viewers.shown(), QStringList{"m1"});
    ASSERT_EQ(ui->boxes.size(), 1);
    EXPECT_TRUE(ui->boxes[0].text.startsWith(QStringLiteral("Error while reading message.\r")));
    EXPECT_EQ(office.record(Own).readCount, 1) << "the message stays unread";

    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(viewers.shown(), (QStringList{"m1", "m3"}));
    ASSERT_EQ(ui->boxes.size(), 2);
    const QString kept = QStringLiteral("C:\\DAMAGED\\SMIT0001.001");
    EXPECT_TRUE(ui->boxes[1].text.contains(kept)) << ui->boxes[1].text.toStdString();
    EXPECT_TRUE(ui->boxes[1].text.contains(HostPath(kept)));
    EXPECT_TRUE(office.env.readFile(kept).startsWith(damagedEntry));
    EXPECT_EQ(ui->lockedAtBox, (QList<bool>{false, false}));
    const UserRecord rec = office.record(Own);
    EXPECT_EQ(rec.readCount, 3);
    EXPECT_EQ(rec.writeCount, 3);

    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(viewers.shown(), (QStringList{"m1", "m3"}));
    EXPECT_EQ(ui->boxes.size(), 2);
}

// The viewer's start error comes after the own record is unlocked, and senders are not held
// off while it waits for OK.
TEST(StorePromise, ViewerStartErrorIsShownWithTheRecordFree)
{
    EnsureApplication();
    StoreOffice office;
    auto ui = WatchOwnRecord();
    SeamChange uiSeam(&Seams::ui, ui);
    ASSERT_EQ(office.deliver(Own, QStringLiteral("m1")), Sent::Ok);
    posend w(office.state);  // no lumeta.exe in the program directory
    w.FetchMessages();
    ASSERT_EQ(ui->boxes.size(), 1);
    EXPECT_TRUE(ui->boxes[0].text.startsWith(QStringLiteral("While trying to display a message")))
        << ui->boxes[0].text.toStdString();
    EXPECT_EQ(ui->lockedAtBox, QList<bool>{false});
    EXPECT_EQ(office.record(Own).readCount, 0);
}
