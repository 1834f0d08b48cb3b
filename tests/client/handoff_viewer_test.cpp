// The hand-off to the note viewer: the command line, the start, the wait for the new viewer's
// topic and the poke. A stand-in viewer (a script that notes its command line, with the DDE
// topic served in this process) shows the client side; the real lumeta is used when it is built.
#include "CategoryWarnings.h"
#include "WaitUntil.h"
#include "KitViewer.h"
#include "receiving_fixture.h"

#include "client/ClientSettings.h"
#include "client/NoteDelivery.h"
#include "common/NoteJournal.h"
#include "common/ViewerContract.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/FormItems.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <memory>

using namespace platform;

namespace {

const QString Record =
    QStringLiteral("tele@@SMITH                    "
                   "@@Brown@@0171@@22@@19-12-2026@@18:18@@Jones@@Call back\r\nsoon@@");

bool HasSessionBus() { return QDBusConnection::sessionBus().isConnected(); }

// ProgramDir's "lumeta.exe" as a script that writes its process id and its one argument to
// `argsFile`, then runs `then`.
void InstallStandInViewer(StoreOffice& office, const QString& argsFile, const QByteArray& then = {})
{
    const QString exe = office.state.Settings.ProgramDir + QStringLiteral("lumeta.exe");
    office.env.writeFile(exe, "#!/bin/sh\nprintf '%s %s' $$ \"$1\" > '"
                                  + QFile::encodeName(argsFile) + ".new' && mv '"
                                  + QFile::encodeName(argsFile) + ".new' '"
                                  + QFile::encodeName(argsFile) + "'\n" + then + "\n");
    QFile::setPermissions(office.env.hostPath(exe),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A viewer waiting on "vesk", served in this process.
struct WaitingViewer {
    DdeServer server{QStringLiteral("Lumeta"), QStringLiteral("vesk")};
    QStringList pokes;
    WaitingViewer()
    {
        QObject::connect(&server, &DdeServer::Poked,
                         [this](const QString& item, const QString& text) {
                             pokes << item + QLatin1Char('=') + text;
                         });
    }
};

// The stand-in viewer's own topic, served in this process once the stand-in has said who it is.
struct OwnTopicViewer {
    std::unique_ptr<DdeServer> server;
    QStringList pokes;
    QByteArray arguments;
    long pid = 0;
    QTimer look;
    explicit OwnTopicViewer(const QString& argsFile)
    {
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [this, argsFile] {
            QFile f(argsFile);
            if (!f.open(QIODevice::ReadOnly))
                return;
            const QByteArray line = f.readAll();
            look.stop();
            pid = line.left(line.indexOf(' ')).toLong();
            arguments = line.mid(line.indexOf(' ') + 1);
            server = std::make_unique<DdeServer>(QStringLiteral("Lumeta"),
                                                 ViewerContract::OwnTopic(pid));
            QObject::connect(server.get(), &DdeServer::Poked,
                             [this](const QString& item, const QString& text) {
                                 pokes << item + QLatin1Char('=') + text;
                             });
            server->Start();
        });
        look.start();
    }
    void end()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }
};

}  // namespace

TEST(HandoffCommandLine, FourTokensFromTheSettings)
{
    StoreOffice office;
    struct Case {
        const char* beep;
        const char* display;  // as "VantaMsg.ini" gives them
        const char* tokens;
    };
    const Case cases[] = {
        {"-1", "-1", "1 0"},  // beep, normal window
        {"0", "0", "0 1"},    // no beep, minimised
        {"1", "1", "0 1"},    // only -1 switches either on
        {"-1", "0", "1 1"},
    };
    const QString ini = office.state.Settings.ProgramDir + QStringLiteral("VantaMsg.ini");
    for (const Case& c : cases) {
        office.env.writeFile(ini, QByteArray("[MessDispConfig]\r\nbeep=") + c.beep
                                      + "\r\ndisplay=" + c.display + "\r\n");
        ReadDisplayConfig(office.state.Settings);
        EXPECT_EQ(ViewerCommandLine(office.state.Settings, 3),
                  QStringLiteral("C:\\VANTAMSG\\lumeta.exe C:\\VANTAMSG\\ 3 ") + c.tokens)
            << c.beep << " " << c.display;
    }
}

TEST(HandoffViewer, ViewerThatCannotStartIsReportedAndTheMessageStaysUnread)
{
    StoreOffice office;
    ASSERT_EQ(office.deliver(1, Record), Sent::Ok);

    CategoryWarnings log("vantamsg.handoff");
    FetchToJournal(office.state, OpenErrorBox);
    ASSERT_EQ(log.lines().size(), 1) << "and logged";
    EXPECT_TRUE(log.lines()[0].startsWith("the viewer C:\\VANTAMSG\\lumeta.exe did not start: "))
        << log.lines()[0].toStdString();

    EXPECT_EQ(office.state.ViewerCounter, 1);  // the counter stays increased
    ASSERT_EQ(office.env.ui()->boxes.size(), 1);
    EXPECT_EQ(office.env.ui()->boxes[0].text, "While trying to display a message\r"
                                                  + Error(RunErr::FileNotFound)
                                                  + " encountered.\rC:\\VANTAMSG\\lumeta.exe");
    EXPECT_EQ(office.env.ui()->boxes[0].title, "Message Error");
    EXPECT_EQ(office.record(1).readCount, 0);
}

TEST(HandoffViewer, WaitsForItsOwnViewerWhileTheWindowsEventsRunAndPokesNoOther)
{
    EnsureApplication();
    if (!HasSessionBus())
        GTEST_SKIP() << "no session bus";
    StoreOffice office;
    const QString argsFile = office.env.scratch() + QStringLiteral("/viewer-args");
    InstallStandInViewer(office, argsFile, "exec sleep 600");
    office.state.Settings.BeepOnReceipt = true;
    office.state.Settings.DisplayOnReceipt = false;

    // An older viewer waits empty on "vesk"; the record must not go to it.
    WaitingViewer older;
    ASSERT_TRUE(older.server.Start());
    // The started viewer answers its own topic a while after the start; only a wait that runs
    // the window's events (this timer among them) sees it.
    OwnTopicViewer viewer(argsFile);

    EXPECT_TRUE(ShowMessageInViewer(office.state, Record).ok());

    ASSERT_EQ(viewer.pokes.size(), 2);
    EXPECT_TRUE(viewer.pokes[0].startsWith("journal=")) << viewer.pokes[0].toStdString();
    EXPECT_EQ(viewer.pokes[1], "sendtext=" + Record);
    EXPECT_TRUE(older.pokes.isEmpty());
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
    EXPECT_EQ(viewer.arguments, "C:\\VANTAMSG\\ 1 1 1");
    const std::optional<NoteEntry> entry = Journal::Read(viewer.pokes[0].mid(8));
    ASSERT_TRUE(entry.has_value()) << "journalled before the poke";
    EXPECT_EQ(entry->record, Record);
    EXPECT_EQ(entry->noteNumber, 1);
    viewer.end();
}

TEST(HandoffViewer, AViewerThatEndsWithoutAnsweringLeavesTheMessageUnread)
{
    EnsureApplication();
    if (!HasSessionBus())
        GTEST_SKIP() << "no session bus";
    StoreOffice office;
    InstallStandInViewer(office, office.env.scratch() + QStringLiteral("/viewer-args"));
    ASSERT_EQ(office.deliver(1, Record), Sent::Ok);

    // The stand-in ends at once; its end, not a time limit, ends the wait.
    FetchToJournal(office.state, OpenErrorBox);

    ASSERT_EQ(office.env.ui()->boxes.size(), 1);
    EXPECT_EQ(office.env.ui()->boxes[0].text,
              "Error in DDE conversation\r" + Error(RunErr::DdeNoResponse));
    EXPECT_EQ(office.env.ui()->boxes[0].title, "Message Error");
    EXPECT_EQ(office.env.ui()->boxes[0].flags, MB::IconExclamation);
    EXPECT_EQ(office.record(1).readCount, 0);
    EXPECT_EQ(Journal::Count(), 0);
}

TEST(HandoffViewer, RefusedPokeIsReported)
{
    EnsureApplication();
    if (!HasSessionBus())
        GTEST_SKIP() << "no session bus";
    StoreOffice office;
    // A viewer whose text box takes at most 10 characters refuses the record.
    QWidget form;
    auto* sendtext = new QLineEdit(&form);
    sendtext->setObjectName("sendtext");
    sendtext->setMaxLength(10);
    DdeServer server(QStringLiteral("Lumeta"), QStringLiteral("vesk"), FormItems(&form));
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(WaitUntil([] { return DdeLink::TopicAnswers("Lumeta", "vesk"); }));

    const Result<void> poked = PokeRecord(Record);
    ASSERT_FALSE(poked.ok());
    EXPECT_EQ(poked.error().text, "Error in DDE conversation\r" + Error(RunErr::DdeRefused));
    EXPECT_EQ(poked.error().number, RunErr::DdeRefused);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty()) << "its front shows it";
}

TEST(HandoffViewer, HugeRecordIsPokedWhole)
{
    EnsureApplication();
    if (!HasSessionBus())
        GTEST_SKIP() << "no session bus";
    StoreOffice office;
    WaitingViewer viewer;
    ASSERT_TRUE(viewer.server.Start());
    ASSERT_TRUE(WaitUntil([] { return DdeLink::TopicAnswers("Lumeta", "vesk"); }));

    const QString huge = "info@@x@@@@@@@@@@@@@@" + QString(1 << 20, QLatin1Char('z')) + "@@";
    EXPECT_TRUE(PokeRecord(huge).ok());
    ASSERT_EQ(viewer.pokes.size(), 1);
    EXPECT_EQ(viewer.pokes[0].size(), huge.size() + 9);
}

// ---- with the real viewer, when the build has it

TEST(HandoffRealViewer, StartsLumetaAndTheRecordArrivesUnchanged)
{
    EnsureApplication();
    if (!HasSessionBus())
        GTEST_SKIP() << "no session bus";
    if (!QFileInfo::exists(KitViewer())
        || !QFileInfo::exists(QStringLiteral(VANTAMSG_KIT_DIR "/MESSTELE.BMP")))
        GTEST_SKIP() << "the viewer or its pictures are not built";
    StoreOffice office;
    InstallKitViewer(office);
    office.state.Settings.DisplayOnReceipt = true;
    ASSERT_FALSE(DdeLink::TopicAnswers("Lumeta", "vesk")) << "another viewer waits already";

    EXPECT_TRUE(ShowMessageInViewer(office.state, Record).ok());
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty())
        << office.env.ui()->boxes.value(0).text.toStdString();
    ASSERT_TRUE(WaitUntil([] { return DdeLink::TopicAnswers("Lumeta", "message1"); }));
    EXPECT_EQ(RequestItem("message1", "ToField"), "SMITH                    ");
    EXPECT_EQ(RequestItem("message1", "FromField"), "Brown");
    EXPECT_EQ(RequestItem("message1", "TakenField"), "Jones");
    // A multi-line box may hold its line breaks in its own form.
    EXPECT_EQ(RequestItem("message1", "messbox").replace("\r\n", "\n"), "Call back\nsoon");

    EXPECT_TRUE(
        ShowMessageInViewer(office.state, "info@@SMITH@@White@@@@@@19-12-2026@@9:05@@@@second@@")
            .ok());
    ASSERT_TRUE(WaitUntil([] { return DdeLink::TopicAnswers("Lumeta", "message2"); }));
    EXPECT_EQ(RequestItem("message2", "FromField"), "White");
    EXPECT_FALSE(DdeLink::TopicAnswers("Lumeta", "vesk"));

    EndViewer("message1");
    EndViewer("message2");
}
