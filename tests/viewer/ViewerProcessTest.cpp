// The real viewer program on the test's own bus: started as the client starts it, reached
// through DDE links.
#include "NoteItems.h"
#include "ViewerFixture.h"

#include "platform/bus/Dde.h"
#include "platform/runtime/RunError.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

using namespace platform;

namespace {

QString LumetaProgram() { return QStringLiteral(VANTAMSG_BUILD_DIR "/viewer/lumeta"); }

void Poke(const QString& topic, const QString& text, int timeoutMs = DefaultLinkTimeoutMs())
{
    DdeLink link;
    link.LinkTopic = QStringLiteral("Lumeta|") + topic;
    link.LinkItem = QStringLiteral("sendtext");
    link.LinkTimeoutMs = timeoutMs;
    link.SetLinkMode(1);
    link.LinkPoke(text);
    link.SetLinkMode(0);
}

bool Answers(const QString& topic)
{
    return DdeLink::TopicAnswers(QStringLiteral("Lumeta"), topic);
}

// The servers waiting for a topic, the one that answers first.
int Queued(const QString& topic)
{
    const QDBusReply<QStringList> owners = QDBusConnection::sessionBus().interface()->call(
        QStringLiteral("ListQueuedOwners"), DdeBusName(QStringLiteral("Lumeta"), topic));
    return owners.isValid() ? owners.value().size() : 0;
}

class ViewerProcessTest : public ViewerTest {
protected:
    ~ViewerProcessTest() override
    {
        for (auto& p : viewers) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    // Starts lumeta with its command line as one argument, as the platform starts programs.
    QProcess& startViewer(const QString& commandLine)
    {
        EXPECT_TRUE(QFileInfo(LumetaProgram()).isExecutable()) << LumetaProgram().toStdString();
        viewers.push_back(std::make_unique<QProcess>());
        QProcess& p = *viewers.back();
        p.setProgram(LumetaProgram());
        p.setArguments({commandLine});
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start();
        EXPECT_TRUE(p.waitForStarted(5000));
        return p;
    }
    std::vector<std::unique_ptr<QProcess>> viewers;
};

TEST_F(ViewerProcessTest, HandOffShowsTheRecordUnderItsNoteNumber)
{
    QProcess& viewer = startViewer(QStringLiteral("C:\\PICS\\ 1 0 0"));
    ASSERT_TRUE(WaitUntil([] { return Answers(QStringLiteral("vesk")); }));
    const MessageFields f = TeleFields();
    Poke(QStringLiteral("vesk"), Record(f));

    ASSERT_TRUE(WaitUntil([] { return Answers(QStringLiteral("message1")); }));
    EXPECT_TRUE(WaitUntil([] { return !Answers(QStringLiteral("vesk")); }));
    const QString topic = QStringLiteral("message1");
    ExpectNoteShows(topic, QStringLiteral("Message 1 - 18:18"), QStringLiteral("Telephone"), f);
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("sendtext")), QString());

    // A second poke while the note is shown overwrites it.
    MessageFields g = InfoFields();
    g.to = QStringLiteral("Green");
    Poke(topic, Record(g));
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("ToField")), QStringLiteral("Green"));
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("HeaderLabel")), QStringLiteral("Information"));
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("vesk")), QStringLiteral("Message 1 - 9:05"));
    EXPECT_EQ(viewer.state(), QProcess::Running);
}

TEST_F(ViewerProcessTest, EmptyViewersTakeTheTopicInTurn)
{
    startViewer(QStringLiteral("C:\\PICS\\ 1 0 0"));
    ASSERT_TRUE(WaitUntil([] { return Answers(QStringLiteral("vesk")); }));
    startViewer(QStringLiteral("C:\\PICS\\ 2 0 1"));
    ASSERT_TRUE(WaitUntil([] { return Queued(QStringLiteral("vesk")) == 2; }));

    MessageFields first = InfoFields();
    first.from = QStringLiteral("First");
    Poke(QStringLiteral("vesk"), Record(first));
    ASSERT_TRUE(WaitUntil([] { return Answers(QStringLiteral("message1")); }));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message1"), QStringLiteral("FromField")),
              QStringLiteral("First"));
    // The second viewer answers "vesk" now and has shown nothing yet.
    ASSERT_TRUE(WaitUntil([] { return Queued(QStringLiteral("vesk")) == 1; }));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("vesk"), QStringLiteral("vesk")),
              QStringLiteral("vesk"));

    MessageFields second = InfoFields();
    second.from = QStringLiteral("Second");
    Poke(QStringLiteral("vesk"), Record(second));
    ASSERT_TRUE(WaitUntil([] { return Answers(QStringLiteral("message2")); }));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message2"), QStringLiteral("FromField")),
              QStringLiteral("Second"));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message1"), QStringLiteral("FromField")),
              QStringLiteral("First"));
    EXPECT_TRUE(WaitUntil([] { return !Answers(QStringLiteral("vesk")); }));
}

TEST_F(ViewerProcessTest, MissingPicturesDoNotHoldThePoke)
{
    // The viewer's box about the pictures waits for its OK; the poke is answered before it.
    // Nobody clicks the box here, so a poke held by it would never be answered: its link gives
    // up after a while (error 286) instead of the tests' long default.
    QProcess& viewer = startViewer(QStringLiteral("C:\\NOPICS\\ 1 0 0"));
    ASSERT_TRUE(WaitUntil([] { return Answers(QStringLiteral("vesk")); }));
    EXPECT_NO_THROW(Poke(QStringLiteral("vesk"), Record(TeleFields()), 20000));
    ASSERT_TRUE(WaitUntil([] { return Answers(QStringLiteral("message1")); }));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message1"), QStringLiteral("FromField")),
              TeleFields().from);
    EXPECT_EQ(viewer.state(), QProcess::Running);
}

TEST_F(ViewerProcessTest, HugeAndOddPokesNeitherCrashNorHang)
{
    QProcess& viewer = startViewer(QStringLiteral("C:\\PICS\\ 1 0 0"));
    ASSERT_TRUE(WaitUntil([] { return Answers(QStringLiteral("vesk")); }));

    MessageFields big = InfoFields();
    const QString line = QString(78, u'x') + QStringLiteral("\r\n");
    while (big.text.size() < 1024 * 1024)
        big.text += line;
    EXPECT_NO_THROW(Poke(QStringLiteral("vesk"), Record(big)));
    ASSERT_TRUE(WaitUntil([] { return Answers(QStringLiteral("message1")); }));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message1"), QStringLiteral("messbox")).size(),
              big.text.size());

    // A huge record without any separator is all type code: no picture can have that name.
    EXPECT_NO_THROW(Poke(QStringLiteral("message1"), QString(1024 * 1024, u'y')));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message1"), QStringLiteral("ToField")), QString());
    // And a huge field in a label.
    EXPECT_NO_THROW(
        Poke(QStringLiteral("message1"),
             QStringLiteral("info@@") + QString(1024 * 1024, u'z') + QStringLiteral("@@")));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message1"), QStringLiteral("ToField")).size(),
              1024 * 1024);

    // Text that is no proper character data: a lone surrogate, control characters, a NUL
    // (the link sends the text up to it).
    MessageFields odd = InfoFields();
    odd.from = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b\x01\x7f");
    Poke(QStringLiteral("message1"), Record(odd));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message1"), QStringLiteral("ToField")), odd.to);
    Poke(QStringLiteral("message1"),
         QStringLiteral("warn@@Nul") + QChar(0) + QStringLiteral("cut@@"));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message1"), QStringLiteral("ToField")),
              QStringLiteral("Nul"));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message1"), QStringLiteral("HeaderLabel")),
              QStringLiteral("Warning"));
    EXPECT_EQ(viewer.state(), QProcess::Running);
}

}  // namespace

namespace {

// Starts lumeta from a shell that stays its parent (as a client stays its viewers' starter);
// gives the starter's and the viewer's process ids.
std::pair<std::unique_ptr<QProcess>, pid_t> StartFromStarter(const QString& commandLine)
{
    auto starter = std::make_unique<QProcess>();
    starter->setProgram(QStringLiteral("/bin/sh"));
    // Named as the client names itself, so that a viewer whose starter ends before it looks
    // (it then has another parent already) knows so.
    starter->setArguments(
        {QStringLiteral("-c"),
         QStringLiteral("VANTAMSG_STARTER=$$ \"$0\" \"$1\" >/dev/null & echo $!; exec sleep 600"),
         LumetaProgram(), commandLine});
    starter->start();
    EXPECT_TRUE(starter->waitForReadyRead(30000));
    return {std::move(starter), pid_t(starter->readLine().trimmed().toLong())};
}

bool Ended(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray s = stat.readAll();
    return s.mid(s.lastIndexOf(')') + 2, 1) == "Z";
}

}  // namespace

// A viewer whose client is killed before it hands over the note ends with its starter; one
// that shows its note stays open after the starter ends.
TEST_F(ViewerProcessTest, AViewerWithoutANoteEndsWithItsStarterAndOneWithANoteStays)
{
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "note shown" : "no note");
        auto [starter, viewer] = StartFromStarter(QStringLiteral("C:\\PICS\\ 4 0 1"));
        ASSERT_GT(viewer, 0);
        const QString own = QStringLiteral("note%1").arg(viewer);
        ASSERT_TRUE(WaitUntil([&] { return Answers(own); }));
        if (shown) {
            Poke(own, Record(TeleFields()));
            ASSERT_TRUE(WaitUntil([] { return Answers(QStringLiteral("message4")); }));
        }
        starter->kill();
        starter->waitForFinished(30000);
        if (shown) {
            // Its end would come at once; a request answered after the starter's end shows it
            // still runs with its note.
            EXPECT_EQ(RequestNoteItem(QStringLiteral("message4"), QStringLiteral("ToField")),
                      TeleFields().to);
            EXPECT_FALSE(Ended(viewer));
            ::kill(viewer, SIGKILL);
        } else {
            EXPECT_TRUE(WaitUntil([&] { return Ended(viewer); })) << "the empty viewer stays";
        }
        ASSERT_TRUE(WaitUntil([&] { return !Answers(own); }));
    }
}
