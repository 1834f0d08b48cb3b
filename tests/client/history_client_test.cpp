// The history through the real client: a fetch enters the note it takes out, closing the note
// gives its entry a closing time, a send from the window or from `kivora --send` is entered
// and followed until its receiver's workstation has taken it; a history that cannot be
// written costs no note; a scripted send killed between its receivers leaves a sound history.
#include "ClientOffice.h"
#include "ControlByName.h"
#include "RecordingViewers.h"
#include "WaitUntil.h"
#include "receiving_fixture.h"

#include "client/CommandLine.h"
#include "client/HistoryFollow.h"
#include "client/HistoryModel.h"
#include "client/HistoryWindow.h"
#include "client/JournalWatch.h"
#include "client/Receiving.h"
#include "history/ClientHistory.h"
#include "history/HistoryStore.h"
#include "TestSeams.h"
#include "platform/drives/DosPath.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTreeView>

#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

QList<HistoryEntry> HistoryEntries()
{
    HistoryStore store;
    if (!store.Open(HostPath(History::DatabaseDosPath(), false), HistoryStore::Mode::Read).ok())
        return {};
    const Result<QList<HistoryEntry>, HistoryFailure> listed = store.List({});
    EXPECT_TRUE(listed.ok());
    return listed.value_or({});
}

// Each test starts as a new client: the history's process state forgotten.
class ClientHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { History::Close(); }
    void TearDown() override { History::Close(); }
};

const QString Call =
    QStringLiteral("tele@@SMITH                    @@Brown@@0171@@22@@02-01-2027@@9:05@@Jones@@"
                   "Call the bank@@");

TEST_F(ClientHistoryTest, AFetchEntersTheNoteAndClosingItGivesTheTime)
{
    StoreOffice office;
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    ASSERT_EQ(office.deliver(1, Call), Sent::Ok);
    const QDateTime taken(QDate(2027, 1, 2), QTime(9, 6));
    SetTestClock(taken);
    FetchToJournal(office.state, OpenErrorBox);
    ASSERT_TRUE(WaitUntil([&] { return viewers.shown() == QStringList{Call}; }));

    QList<HistoryEntry> entries = HistoryEntries();
    ASSERT_EQ(entries.size(), 1);
    const HistoryEntry& in = entries[0];
    EXPECT_FALSE(in.outgoing);
    EXPECT_EQ(in.at, taken.toMSecsSinceEpoch());
    EXPECT_EQ(in.fields.typeCode, QStringLiteral("tele"));
    EXPECT_EQ(in.fields.from, QStringLiteral("Brown"));
    EXPECT_EQ(in.fields.telephone, QStringLiteral("0171"));
    EXPECT_EQ(in.fields.extension, QStringLiteral("22"));
    EXPECT_EQ(in.fields.takenBy, QStringLiteral("Jones"));
    EXPECT_EQ(in.fields.text, QStringLiteral("Call the bank"));
    EXPECT_EQ(in.closedAt, 0);

    // A fetch with nothing new enters nothing again.
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(HistoryEntries().size(), 1);

    // The person closes the note: its viewer takes the journal entry out.
    const QList<NoteEntry> open = Journal::Scan().entries;
    ASSERT_EQ(open.size(), 1);
    RecordingViewers::Close(open[0].viewer);
    ASSERT_EQ(Journal::Count(), 0);
    const QDateTime closed(QDate(2027, 1, 2), QTime(9, 30));
    SetTestClock(closed);
    FetchToJournal(office.state, OpenErrorBox);
    entries = HistoryEntries();
    ASSERT_EQ(entries.size(), 1) << "the entry stays";
    EXPECT_EQ(entries[0].closedAt, closed.toMSecsSinceEpoch());
}

TEST_F(ClientHistoryTest, AHistoryThatCannotBeWrittenCostsNoNote)
{
    StoreOffice office;
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    // A file where the history's folder belongs.
    office.env.writeFile(QStringLiteral("C:\\VANTAMSG\\HISTORY"), "in the way");
    ASSERT_EQ(office.deliver(1, Call), Sent::Ok);
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_TRUE(WaitUntil([&] { return viewers.shown() == QStringList{Call}; }))
        << "the note is shown";
    EXPECT_EQ(office.record(1).readCount, 1) << "and taken out of the store";
    EXPECT_EQ(Journal::Count(), 1);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty()) << "the history asks nobody";

    // Once the history can be written, the note still open is entered.
    Kill(QStringLiteral("C:\\VANTAMSG\\HISTORY"));
    FetchToJournal(office.state, OpenErrorBox);
    const QList<HistoryEntry> entries = HistoryEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].fields.text, QStringLiteral("Call the bank"));
}

// The client's watch on the journal, as its start makes it: the history follows the notes as
// they close, with no fetch in between, and a note whose viewer was killed stays open.
TEST_F(ClientHistoryTest, FollowsTheNotesAsTheyCloseBetweenFetches)
{
    StoreOffice office;
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    QObject client;
    new HistoryFollow(office.state, *new JournalWatch(&client), &client);
    const QStringList texts = {QStringLiteral("Closed"), QStringLiteral("Alarmed"),
                               QStringLiteral("Killed")};
    for (const QString& text : texts)
        ASSERT_EQ(office.deliver(1, QString(Call).replace(QStringLiteral("Call the bank"), text)),
                  Sent::Ok);
    FetchToJournal(office.state, OpenErrorBox);
    ASSERT_TRUE(WaitUntil([&] { return viewers.shownByRunning().size() == 3; }));
    QHash<QString, NoteEntry> notes;  // by text
    for (const NoteEntry& e : Journal::Scan().entries)
        notes.insert(SplitMessageRecord(e.record).text, e);
    ASSERT_EQ(notes.size(), 3);
    auto entry = [](const QString& text) {
        for (const HistoryEntry& e : HistoryEntries())
            if (e.fields.text == text)
                return e;
        return HistoryEntry{};
    };
    ASSERT_EQ(HistoryEntries().size(), 3);

    RecordingViewers::Kill(notes[QStringLiteral("Killed")].viewer);
    const QDateTime closed(QDate(2027, 1, 2), QTime(9, 30));
    SetTestClock(closed);
    RecordingViewers::Close(notes[QStringLiteral("Closed")].viewer);
    ASSERT_TRUE(WaitUntil([&] { return entry(QStringLiteral("Closed")).closedAt != 0; }))
        << "entered without a fetch";
    EXPECT_EQ(entry(QStringLiteral("Closed")).closedAt, closed.toMSecsSinceEpoch());
    EXPECT_FALSE(entry(QStringLiteral("Closed")).alarmSet);

    // The alarm set and the note closed before the client could see the alarm in the journal.
    const QDateTime alarmed(QDate(2027, 1, 2), QTime(9, 31));
    SetTestClock(alarmed);
    RecordingViewers::SetAlarmAndClose(notes[QStringLiteral("Alarmed")].viewer);
    ASSERT_TRUE(WaitUntil([&] { return entry(QStringLiteral("Alarmed")).closedAt != 0; }));
    EXPECT_EQ(entry(QStringLiteral("Alarmed")).closedAt, alarmed.toMSecsSinceEpoch());
    EXPECT_TRUE(entry(QStringLiteral("Alarmed")).alarmSet);

    // The follows after the kill left the killed viewer's note open: its entry is still there.
    EXPECT_EQ(entry(QStringLiteral("Killed")).closedAt, 0);
    EXPECT_TRUE(Journal::Exists(notes[QStringLiteral("Killed")].name));
    EXPECT_TRUE(Journal::ClosedNames().isEmpty()) << "the closed entries taken in are removed";
    EXPECT_EQ(HistoryEntries().size(), 3);
}

class WindowSend : public ClientHistoryTest {
protected:
    void send(int line, const QString& text)
    {
        w->ToggleReceiverList();
        ControlByName<platform::ListBox>(w.get(), "userlist")->setCurrentRow(line);
        w->ChooseReceiver();
        ControlByName<QLineEdit>(w.get(), "fromfield")->setText(QStringLiteral("Brown"));
        ControlByName<StorableTextEdit>(w.get(), "messbox")->setPlainText(text);
        ControlByName<platform::SSCommand>(w.get(), "PostBut")->click();
    }
    ClientOffice office;
    std::unique_ptr<posend> w;
};

TEST_F(WindowSend, IsEnteredAndShowsWhenItIsTaken)
{
    SetTestClock(QDateTime(QDate(2027, 1, 2), QTime(9, 5)));
    w = office.openWindow();
    ASSERT_TRUE(w);
    send(1, QStringLiteral("Lunch at one"));
    ASSERT_EQ(office.record(2).writeCount, 1);
    QList<HistoryEntry> entries = HistoryEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].outgoing);
    EXPECT_EQ(entries[0].fields.to, QStringLiteral("Smith"));
    EXPECT_EQ(entries[0].fields.text, QStringLiteral("Lunch at one"));
    EXPECT_EQ(entries[0].receiverRecord, 2);
    EXPECT_EQ(entries[0].writeCount, 1);
    EXPECT_EQ(SentStateName(entries[0].state), QStringLiteral("Waiting"));

    // Brown's own check while Smith has not fetched: still waiting.
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(SentStateName(HistoryEntries()[0].state), QStringLiteral("Waiting"));

    // Smith's workstation takes it out; Brown's next check sees so, and writes nothing to the
    // share for it.
    office.setCounts(2, 1, 1);
    const QDateTime seen(QDate(2027, 1, 2), QTime(9, 7));
    SetTestClock(seen);
    const QByteArray list = office.env.readFile(office.listPath());
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(office.env.readFile(office.listPath()), list);
    entries = HistoryEntries();
    EXPECT_EQ(SentStateName(entries[0].state), QStringLiteral("Taken"));
    EXPECT_EQ(entries[0].takenAt, seen.toMSecsSinceEpoch());

    // Sent to Jones, then Jones deleted by the administrator.
    send(2, QStringLiteral("Meeting moved"));
    office.setStatus(3, UserDeleted);
    FetchToJournal(office.state, OpenErrorBox);
    entries = HistoryEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].fields.text, QStringLiteral("Meeting moved"));
    EXPECT_EQ(SentStateName(entries[0].state), QStringLiteral("Unknown"));
    EXPECT_EQ(SentStateName(entries[1].state), QStringLiteral("Taken")) << "stays taken";
}

TEST_F(ClientHistoryTest, AScriptedSendIsEntered)
{
    ClientOffice office;
    QProcess p;
    p.start(QStringLiteral(KIVORA_PROGRAM),
            {QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("smith"),
             QStringLiteral("--to"), QStringLiteral("jones"), QStringLiteral("Back at 3")});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QList<HistoryEntry> entries = HistoryEntries();
    ASSERT_EQ(entries.size(), 2) << "one entry per receiver";
    QStringList receivers;
    for (const HistoryEntry& e : entries) {
        EXPECT_TRUE(e.outgoing);
        EXPECT_EQ(e.fields.text, QStringLiteral("Back at 3"));
        EXPECT_EQ(e.fields.from, QStringLiteral("Brown"));
        EXPECT_EQ(SentStateName(e.state), QStringLiteral("Waiting"));
        receivers << e.fields.to;
    }
    receivers.sort();
    EXPECT_EQ(receivers, (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
}

// The History window open while the client works: what the client writes comes into its list
// by itself, where the person is.
class HistoryWindowOpen : public WindowSend {
protected:
    // Brown's client with `closed` notes of before in its history, oldest first, and the
    // History window opened from its menu, small enough to scroll.
    void start(int closed)
    {
        w = office.openWindow();
        ASSERT_TRUE(w);
        HistoryStore* store = History::LocalStore(office.state.Settings).value_or(nullptr);
        ASSERT_TRUE(store);
        for (int k = 0; k < closed; ++k) {
            MessageFields f;
            f.typeCode = QStringLiteral("info");
            f.to = QStringLiteral("Brown");
            f.from = QStringLiteral("Jones");
            f.text = QStringLiteral("Note %1").arg(k);
            const QString name = QStringLiteral("B%1").arg(k, 7, 10, QLatin1Char('0'));
            ASSERT_TRUE(store
                            ->AddReceived({name,
                                           {1, "BROW0001.LMI", int16_t(k + 1), int16_t(k)},
                                           JoinMessageRecord(f),
                                           k * 60000LL,
                                           false})
                            .ok());
        }
        const Result<QList<OpenReceived>, HistoryFailure> open = store->OpenEntries();
        ASSERT_TRUE(open.ok());
        for (const OpenReceived& o : open.value())
            ASSERT_TRUE(store->SetClosed(o.id, 3600000).ok());
        ControlByName<QAction>(w.get(), "MessHistory")->trigger();
        history = w->findChild<HistoryWindow*>();
        ASSERT_TRUE(history);
        history->resize(720, 360);
        QCoreApplication::processEvents();
    }
    QTreeView* list() const { return ControlByName<QTreeView>(history.data(), "HistoryList"); }
    QString cell(int row, int column) const
    {
        return list()->model()->index(row, column).data().toString();
    }
    QStringList listed() const
    {
        QStringList texts;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            texts << cell(row, HistoryModel::Text);
        return texts;
    }
    void select(int row)
    {
        list()->selectionModel()->setCurrentIndex(list()->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect
                                                      | QItemSelectionModel::Rows);
    }
    QStringList selected() const
    {
        QStringList texts;
        for (const int row : history->SelectedRows())
            texts << cell(row, HistoryModel::Text);
        return texts;
    }
    QString current() const { return cell(list()->currentIndex().row(), HistoryModel::Text); }
    // The entry at the top of the list's view, and how far up its row begins.
    std::pair<QString, int> inView() const
    {
        const QModelIndex top = list()->indexAt(QPoint(0, 0));
        return {cell(top.row(), HistoryModel::Text), list()->visualRect(top).top()};
    }

    QPointer<HistoryWindow> history;
};

TEST_F(HistoryWindowOpen, AFetchedNoteAndASendComeInAtTheTopWhereThePersonIs)
{
    start(60);
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    ASSERT_EQ(listed().size(), 60);
    select(1);
    const QString chosen = QStringLiteral("Note 58");
    ASSERT_EQ(selected(), QStringList{chosen});

    // At the top of the list: the fetched note comes in above, and is seen.
    ASSERT_EQ(office.deliver(1, Call), Sent::Ok);
    FetchToJournal(office.state, OpenErrorBox);
    ASSERT_TRUE(WaitUntil([&] { return listed().value(0) == QStringLiteral("Call the bank"); }))
        << listed().join(u'|').toStdString();
    EXPECT_EQ(listed().size(), 61);
    EXPECT_EQ(cell(0, HistoryModel::State), QStringLiteral("Open"));
    EXPECT_EQ(selected(), QStringList{chosen}) << "the selection stays on its entry";
    EXPECT_EQ(current(), chosen);
    EXPECT_EQ(list()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(inView().first, QStringLiteral("Call the bank"));

    // Scrolled down: the entries in view stay where they are while a send comes in above.
    QScrollBar* bar = list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    const std::pair<QString, int> before = inView();
    ASSERT_NE(before.first, QStringLiteral("Call the bank"));
    send(1, QStringLiteral("Lunch at one"));
    ASSERT_TRUE(WaitUntil([&] { return listed().value(0) == QStringLiteral("Lunch at one"); }));
    EXPECT_EQ(SentStateName(HistoryEntries()[0].state), QStringLiteral("Waiting"));
    EXPECT_EQ(cell(0, HistoryModel::State), QStringLiteral("Waiting"));
    EXPECT_EQ(inView(), before);
    EXPECT_EQ(selected(), QStringList{chosen});

    // The search stays as typed: what it does not match is entered but not listed.
    auto* search = ControlByName<QLineEdit>(history.data(), "SearchField");
    search->setText(QStringLiteral("lunch"));
    ASSERT_EQ(listed(), QStringList{QStringLiteral("Lunch at one")});
    send(2, QStringLiteral("Meeting moved"));
    send(1, QStringLiteral("Lunch moved to two"));
    ASSERT_TRUE(WaitUntil([&] {
        return listed()
               == QStringList(
                   {QStringLiteral("Lunch moved to two"), QStringLiteral("Lunch at one")});
    })) << listed().join(u'|').toStdString();
    EXPECT_EQ(HistoryEntries().size(), 64);
    EXPECT_EQ(search->text(), QStringLiteral("lunch"));
    EXPECT_EQ(ControlByName<QLabel>(history.data(), "CountLab")->text(), "2 entries");
}

// A note closed and a send taken while the window is open: their rows change where they are.
TEST_F(HistoryWindowOpen, ANoteClosedAndASendTakenChangeInPlace)
{
    start(0);
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    new HistoryFollow(office.state, *new JournalWatch(w.get()), w.get());
    ASSERT_EQ(office.deliver(1, Call), Sent::Ok);
    FetchToJournal(office.state, OpenErrorBox);
    ASSERT_TRUE(WaitUntil([&] { return viewers.shownByRunning().size() == 1; }));
    send(1, QStringLiteral("Lunch at one"));
    ASSERT_TRUE(WaitUntil([&] {
        return listed()
               == QStringList({QStringLiteral("Lunch at one"), QStringLiteral("Call the bank")});
    })) << listed().join(u'|').toStdString();
    EXPECT_EQ(cell(0, HistoryModel::State), QStringLiteral("Waiting"));
    EXPECT_EQ(cell(1, HistoryModel::State), QStringLiteral("Open"));
    select(1);
    // A list read anew would lose these.
    const QPersistentModelIndex note = list()->model()->index(1, 0);
    const QPersistentModelIndex sent = list()->model()->index(0, 0);

    const QList<NoteEntry> open = Journal::Scan().entries;
    ASSERT_EQ(open.size(), 1);
    RecordingViewers::Close(open[0].viewer);
    ASSERT_TRUE(WaitUntil([&] { return cell(1, HistoryModel::State) == "Closed"; }))
        << cell(1, HistoryModel::State).toStdString();
    EXPECT_TRUE(note.isValid() && note.row() == 1);
    EXPECT_EQ(selected(), QStringList{QStringLiteral("Call the bank")});

    office.setCounts(2, 1, 1);  // Smith's workstation took the lunch out
    FetchToJournal(office.state, OpenErrorBox);
    ASSERT_TRUE(WaitUntil([&] { return cell(0, HistoryModel::State) == "Taken"; }))
        << cell(0, HistoryModel::State).toStdString();
    EXPECT_TRUE(sent.isValid() && sent.row() == 0);
    EXPECT_EQ(list()->model()->rowCount(), 2);
    EXPECT_EQ(selected(), QStringList{QStringLiteral("Call the bank")});
}

// `kivora --send` to two receivers killed after the first one's "Message Sent", as the second
// one's message is about to be synced. Each receiver's entry is committed after its "Message
// Sent": the killed run leaves a file that opens with the first receiver's entry, nothing
// half made, and the next run enters its own send once.
TEST_F(ClientHistoryTest, AScriptedSendKilledBetweenItsReceiversLeavesASoundHistory)
{
    ClientOffice office;
    const auto send = [&office](const QStringList& args) {
        ClientCall call;
        if (ReadClientCommandLine(args, call))
            return -1;
        return RunClientAction(office.state, call);
    };
    ASSERT_EQ(send({QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("smith"),
                    QStringLiteral("Earlier")}),
              0);
    History::Close();  // the run's end
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int syncs = 0;
        platform::SeamChange kill(&platform::Seams::beforeSync, [&syncs](const QString&) {
            if (++syncs == 3)  // Smith's message and count synced, Jones's message next
                ::_exit(9);
            return 0;
        });
        send({QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("smith"),
              QStringLiteral("--to"), QStringLiteral("jones"), QStringLiteral("Back at 3")});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "not killed at its point";
    ASSERT_EQ(office.record(2).writeCount, 2) << "Smith's message is in the store";
    ASSERT_EQ(office.record(3).writeCount, 0);
    HistoryStore check;
    EXPECT_TRUE(check.Open(HostPath(History::DatabaseDosPath(), false)).ok());
    check.Close();
    QList<HistoryEntry> entries = HistoryEntries();
    ASSERT_EQ(entries.size(), 2) << "the killed run entered what it stored";
    EXPECT_EQ(entries[0].fields.to, QStringLiteral("Smith"));
    EXPECT_EQ(entries[0].fields.text, QStringLiteral("Back at 3"));
    EXPECT_EQ(entries[1].fields.text, QStringLiteral("Earlier"));

    ASSERT_EQ(send({QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("jones"),
                    QStringLiteral("Back at 4")}),
              0);
    entries = HistoryEntries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].fields.to, QStringLiteral("Jones"));
    EXPECT_EQ(entries[0].fields.text, QStringLiteral("Back at 4"));
}

}  // namespace
