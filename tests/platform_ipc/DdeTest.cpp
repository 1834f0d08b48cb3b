/*
 * Checks the exchange of texts between links and servers over the session bus. A link names its
 * partner as "application|topic" plus an item, opens with mode 1, and then pokes a text or
 * requests one. Servers that want the same topic queue for it in starting order, and when the
 * holder changes its topic the next one takes over. Some tests run servers as peer processes,
 * others inside the test process; application names carry the process id so that tests running
 * side by side do not meet.
 */
#include "ErrorOf.h"
#include "IpcFixture.h"

#include "platform/bus/Dde.h"
#include "platform/runtime/RunError.h"
#include "platform/gui/FormItems.h"
#include "platform/gui/ThreeD.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

using namespace platform;

namespace {

// Opens a new link for each call, so the answer comes from whoever holds the topic at that moment.
// Topic and item are set before mode 1 opens the link.
QString request(const QString& linkTopic, const QString& item)
{
    DdeLink link;
    link.LinkTopic = linkTopic;
    link.LinkItem = item;
    link.SetLinkMode(1);
    return link.LinkRequest();
}

// The timeout is set before the link opens; only the test of a stalled server passes its own.
void poke(const QString& linkTopic, const QString& item, const QString& text,
          int timeoutMs = DefaultLinkTimeoutMs())
{
    DdeLink link;
    link.LinkTopic = linkTopic;
    link.LinkItem = item;
    link.LinkTimeoutMs = timeoutMs;
    link.SetLinkMode(1);
    link.LinkPoke(text);
    link.SetLinkMode(0);
}

using DdeAcrossProcesses = BusTest;

TEST_F(DdeAcrossProcesses, PokeReachesTheFirstQueuedServerAndTheNextTakesOver)
{
    const QString app = UniqueName("DdeNote");
    // Each Peer sits behind a unique_ptr, so this reference stays valid when later servers make
    // the vector grow.
    Peer& first = startServer(app, "vesk", "1");
    // The first server must hold the topic before the second starts, otherwise the queue order
    // would be left to chance. startServer itself returns only after "ready", which orders the
    // second and third.
    ASSERT_TRUE(first.waitForLine("owned vesk"));
    Peer& second = startServer(app, "vesk", "2");
    startServer(app, "vesk", "3");

    // On this poke server 1 stores the text, renames itself to message1 and so releases "vesk" to
    // server 2.
    poke(app + "|vesk", "sendtext", "first record");
    // The first server has let "vesk" go before it answered the poke.
    EXPECT_EQ(request(app + "|message1", "last"), "first record");
    // The hand-over reaches the second process on its own time, so the test waits for its line
    // before asking for ToField.
    EXPECT_TRUE(second.waitForLine("owned vesk"));
    EXPECT_EQ(request(app + "|vesk", "ToField"), "To 2");

    poke(app + "|vesk", "sendtext", "second record");
    EXPECT_EQ(request(app + "|message2", "last"), "second record");
    // The second poke went to server 2 alone; server 1 still holds its own record under message1.
    EXPECT_EQ(request(app + "|message1", "last"), "first record");
    EXPECT_EQ(request(app + "|vesk", "ToField"), "To 3");
    EXPECT_TRUE(first.lines().contains("owned message1"));
}

TEST_F(DdeAcrossProcesses, RequestServesTheFormsControlsByName)
{
    const QString app = UniqueName("DdeForm");
    startServer(app, "vesk", "7");
    const QString topic = app + "|vesk";
    EXPECT_EQ(request(topic, "ToField"), "To 7");
    // Item names are matched without regard to letter case.
    EXPECT_EQ(request(topic, "tofield"), "To 7");
    EXPECT_EQ(request(topic, "vesk"), "Note 7");  // the form itself: its caption
    EXPECT_EQ(request(topic, "sendtext"), "");
    // An unknown item is an error, unlike the known but empty sendtext above, which answers with
    // an empty text.
    EXPECT_EQ(ErrorOf([&] { request(topic, "NoSuchItem"); }), RunErr::DdeRefused);
}

TEST_F(DdeAcrossProcesses, MegabytePokeArrivesWhole)
{
    const QString app = UniqueName("DdeBig");
    startServer(app, "vesk", "1");
    QString record;
    // Stops after the line that brings the record to 1,048,576 characters or more, so it ends on a
    // whole line. The two non-ASCII letters make its UTF-8 form longer than its character count.
    for (int i = 0; record.size() < 1024 * 1024; ++i)
        record += QStringLiteral("line %1 \u00e4\u20ac@@\r\n").arg(i);
    poke(app + "|vesk", "sendtext", record);
    EXPECT_EQ(request(app + "|message1", "last"), record);
}

TEST_F(DdeAcrossProcesses, ServerThatDoesNotAnswerInTimeGives286)
{
    const QString app = UniqueName("DdeStall");
    startServer(app, "vesk", "1");
    // The peer leaves a poke to the item "stall" unanswered for longer than the 300 ms given here;
    // the short limit keeps the test quick.
    EXPECT_EQ(ErrorOf([&] { poke(app + "|vesk", "stall", "x", 300); }), RunErr::DdeTimeout);
}

TEST_F(DdeAcrossProcesses, LinkToNobodyGives282)
{
    const QString app = UniqueName("DdeNobody");
    EXPECT_FALSE(DdeLink::TopicAnswers(app, "vesk"));
    EXPECT_EQ(ErrorOf([&] { poke(app + "|vesk", "sendtext", "record"); }), RunErr::DdeNoResponse);
    // A topic without the "|" separator gives the same error as one that nobody serves.
    EXPECT_EQ(ErrorOf([&] { poke(app + "vesk", "sendtext", "record"); }), RunErr::DdeNoResponse);

    DdeLink closed;
    closed.LinkTopic = app + "|vesk";
    closed.LinkItem = "sendtext";
    // This link was never opened with mode 1, and a poke on it fails like one without a partner.
    EXPECT_EQ(ErrorOf([&] { closed.LinkPoke("record"); }), RunErr::DdeNoResponse);

    // A server that went away leaves nobody behind it, also for a link opened before.
    DdeLink opened;
    opened.LinkTopic = app + "|vesk";
    opened.LinkItem = "sendtext";
    {
        Peer& server = startServer(app, "vesk", "1");
        EXPECT_TRUE(DdeLink::TopicAnswers(app, "vesk"));
        opened.SetLinkMode(1);
        (void)server;
    }
    // Destroying a Peer kills its process. The inner block has ended by now, so no reference to
    // the peer is left in use.
    peers_.clear();
    // The bus drops a dead process's names a little later, so the check is repeated until the
    // topic falls silent.
    EXPECT_TRUE(WaitUntil([&] { return !DdeLink::TopicAnswers(app, "vesk"); }));
    EXPECT_EQ(ErrorOf([&] { poke(app + "|vesk", "sendtext", "record"); }), RunErr::DdeNoResponse);
    EXPECT_EQ(ErrorOf([&] { opened.LinkPoke("record"); }), RunErr::DdeNoResponse);
    EXPECT_EQ(ErrorOf([&] { opened.LinkRequest(); }), RunErr::DdeNoResponse);
}

using DdeInProcess = BusTest;

TEST_F(DdeInProcess, ServersOfOneProcessQueueLikeSeparateOnes)
{
    const QString app = UniqueName("DdeLocal");
    DdeServer first(app, "vesk");
    DdeServer second(app, "vesk");
    QStringList granted, poked;
    QObject::connect(&second, &DdeServer::TopicOwned, [&](const QString& t) { granted << t; });
    QObject::connect(&second, &DdeServer::Poked,
                     [&](const QString& item, const QString& text) { poked << item + "=" + text; });
    // The order of the Start calls, not of construction, decides who owns the topic and who waits.
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    EXPECT_TRUE(first.OwnsTopic());
    EXPECT_FALSE(second.OwnsTopic());

    first.SetTopic("message1");
    EXPECT_EQ(first.Topic(), "message1");
    // Ownership is announced by an event, so the wait has to let events run before the list is
    // checked.
    EXPECT_TRUE(WaitUntil([&] { return !granted.isEmpty(); }));
    EXPECT_EQ(granted, QStringList{"vesk"});
    EXPECT_TRUE(second.OwnsTopic());
    // Owning is about a server's present topic: first now holds message1 while second holds
    // "vesk".
    EXPECT_TRUE(first.OwnsTopic());

    poke(app + "|vesk", "sendtext", "for the second");
    // The server has handled the poke by the time the call returns, so no wait is needed here.
    EXPECT_EQ(poked, QStringList{"sendtext=for the second"});
    EXPECT_EQ(second.Item("sendtext"), "for the second");
    EXPECT_EQ(first.Item("sendtext"), "");

    first.SetTopic("message1");  // the same topic again: no release, no new queue place
    EXPECT_TRUE(first.OwnsTopic());
}

// Connections made ahead on another thread serve the servers made next, as their own would.
TEST_F(DdeInProcess, ServersConnectedAheadServeAsOthers)
{
    const QString app = UniqueName("DdeAhead");
    // Two connections for three servers, so the third has none prepared for it and must work all
    // the same.
    DdeServer::ConnectAhead(2);
    DdeServer first(app, "vesk");
    DdeServer second(app, "note1");
    DdeServer third(app, "note2");
    for (DdeServer* server : {&first, &second, &third}) {
        ASSERT_TRUE(server->Start());
        EXPECT_TRUE(server->OwnsTopic()) << server->Topic().toStdString();
    }
    poke(app + "|note1", "sendtext", "to the second");
    EXPECT_EQ(second.Item("sendtext"), "to the second");
    // Items belong to the server, not to the topic: this one is set under "vesk" and is still
    // served after the change to message1.
    first.SetItem("last", "shown");
    first.SetTopic("message1");
    EXPECT_TRUE(WaitUntil([&] { return DdeLink::TopicAnswers(app, "message1"); }));
    EXPECT_FALSE(DdeLink::TopicAnswers(app, "vesk"));
    EXPECT_EQ(request(app + "|message1", "last"), "shown");
}

TEST_F(DdeInProcess, PokeSetsTextBoxesAndItemsAndRequestReadsControls)
{
    const QString app = UniqueName("DdeItems");
    QWidget form;
    // Object names are the item names on the link; the form's own name yields its window title.
    form.setObjectName("vesk");
    form.setWindowTitle("Message 3 - 18:18");
    auto* sendtext = new QLineEdit(&form);
    sendtext->setObjectName("sendtext");
    auto* messbox = new QPlainTextEdit(&form);
    messbox->setObjectName("messbox");
    auto* panel = new SSPanel(&form);
    panel->setObjectName("Panel3D1");
    panel->setCaption("12:00");
    auto* button = new QPushButton("&Print", &form);
    button->setObjectName("PrintBut");
    auto* label = new QLabel("Telephone", &form);
    label->setObjectName("HeaderLabel");

    DdeServer server(app, "vesk", FormItems(&form));
    ASSERT_TRUE(server.Start());
    QStringList changes;
    // Shows that a poke changes the text box through its normal signal, and just once.
    QObject::connect(sendtext, &QLineEdit::textChanged, [&](const QString& t) { changes << t; });

    const QString topic = app + "|vesk";
    poke(topic, "sendtext", "tele@@B@@");
    EXPECT_EQ(sendtext->text(), "tele@@B@@");
    EXPECT_EQ(changes, QStringList{"tele@@B@@"});
    poke(topic, "messbox", "two\nlines");
    EXPECT_EQ(messbox->toPlainText(), "two\nlines");
    // No control is called "free", so the server keeps the text itself.
    poke(topic, "free", "an item of its own");
    EXPECT_EQ(server.Item("free"), "an item of its own");
    // As with the old text format, a text ends at its first NUL.
    poke(topic, "free", QString("ab") + QChar(0) + "cd");
    EXPECT_EQ(server.Item("free"), "ab");

    // A text box that would cut the text refuses it whole.
    EXPECT_EQ(ErrorOf([&] { poke(topic, "sendtext", QString(sendtext->maxLength() + 1, u'x')); }),
              RunErr::DdeRefused);
    // A QLineEdit holds 32767 characters by default and the poke carried one more; the earlier
    // text is still there uncut.
    EXPECT_EQ(sendtext->text(), "tele@@B@@");

    EXPECT_EQ(request(topic, "Panel3D1"), "12:00");
    EXPECT_EQ(request(topic, "PrintBut"), "&Print");
    EXPECT_EQ(request(topic, "HeaderLabel"), "Telephone");
    EXPECT_EQ(request(topic, "vesk"), "Message 3 - 18:18");
    // A text set on the server goes before a control of the same name, which had answered
    // "Telephone" until now.
    server.SetItem("HeaderLabel", "explicit first");
    EXPECT_EQ(request(topic, "HeaderLabel"), "explicit first");
}

// A character the name cannot hold becomes "_" and its two hex digits: a space gives _20. A digit
// is escaped only at the start, so "3x" gives _33x but message3 stays. The underscore is escaped
// too, as _5F, so "a_20b" cannot be confused with "a b". An empty part becomes a lone "_", since a
// bus name may not have empty parts.
TEST(DdeBusName, EscapesWhatABusNameCannotHold)
{
    EXPECT_EQ(DdeBusName("Lumeta", "vesk"), "org.vantamsg.dde.Lumeta.vesk");
    EXPECT_EQ(DdeBusName("Lumeta", "message3"), "org.vantamsg.dde.Lumeta.message3");
    EXPECT_EQ(DdeBusName("A b", "3x"), "org.vantamsg.dde.A_20b._33x");
    EXPECT_EQ(DdeBusName("a_20b", ""), "org.vantamsg.dde.a_5F20b._");
}

}  // namespace
