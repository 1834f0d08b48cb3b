// A note and its journal entry: held while it is open, announced on the desktop, its alarm
// kept in the entry, the entry closed (kept for the history) when the person closes the note.
#include "FakeNotifications.h"
#include "ViewerFixture.h"

#include "common/NoteJournal.h"
#include "common/ViewerContract.h"
#include "TestSeams.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/RunError.h"
#include "platform/gui/EventSound.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>

#include <vector>

using namespace platform;

namespace {

class NoteKeepingTest : public ViewerTest {
protected:
    // A journal entry for `record`, as the client writes it.
    QString journal(const QString& record, bool notify = true)
    {
        NoteEntry e;
        e.noteNumber = 3;
        e.record = record;
        e.notify = notify;
        Journal::Add(e);
        return e.name;
    }
    // The client's hand-off: the entry's name, then the record, to the note's own topic.
    void handOff(const QString& name, const QString& record)
    {
        DdeLink link;
        link.LinkTopic = QStringLiteral("Lumeta|")
                         + ViewerContract::OwnTopic(QCoreApplication::applicationPid());
        for (const auto& [item, text] : {std::pair{QStringLiteral("journal"), name},
                                         std::pair{QStringLiteral("sendtext"), record}}) {
            link.LinkItem = item;
            link.SetLinkMode(1);
            link.LinkPoke(text);
            link.SetLinkMode(0);
        }
        QCoreApplication::processEvents();
    }
};

TEST_F(NoteKeepingTest, TheNoteHoldsItsEntryAndTheClosingPersonRemovesIt)
{
    startNote();
    const QString name = journal(Record(TeleFields()));
    handOff(name, Record(TeleFields()));
    EXPECT_EQ(Controls(*note).ToField->text(), TeleFields().to);
    EXPECT_EQ(note->Model().JournalName(), name);
    EXPECT_TRUE(Journal::IsShown(name));

    note->SetAlarm({-1, -1, 11, 0, 0, 15, 1});
    Controls(*note).endbut->click();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(Journal::Read(name).has_value()) << "closed by the person: gone";
    EXPECT_FALSE(Journal::IsShown(name));
    EXPECT_FALSE(QFileInfo::exists(env.hostPath(Journal::LockPath(name))));
    // What the client's history takes in: the closed entry, with the alarm just set.
    const std::optional<NoteEntry> closed = Journal::ReadClosed(name);
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(closed->alarm[0], -1);
    EXPECT_EQ(closed->record, Record(TeleFields()));
}

TEST_F(NoteKeepingTest, ANotePokedWithoutAnEntryClosesAsBefore)
{
    startNote();
    // This entry is written but its name is never handed over, so the note has nothing of its own
    // to remove on closing.
    const QString other = journal(Record(InfoFields()));
    show(Record(TeleFields()));
    note->close();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(Journal::Read(other).has_value()) << "another note's entry is left alone";
}

TEST_F(NoteKeepingTest, EachArrivingNoteIsAnnouncedAndItsActionRaisesIt)
{
    FakeNotifications service;
    ASSERT_TRUE(service.registered);
    struct Case {
        const char* code;
        const char* heading;
        int urgency;
    };
    const Case cases[] = {{"info", "Information", 1},
                          {"tele", "Telephone", 1},
                          {"warn", "Warning", 1},
                          {"remi", "Reminder", 1},
                          {"urge", "Urgent", 2}};
    for (const Case& c : cases) {
        startNote(QStringLiteral("C:\\PICS\\ 3 0 1"));  // opens minimised
        MessageFields f = TeleFields();
        f.typeCode = QLatin1String(c.code);
        const QString record = Record(f);
        const int before = int(service.calls.size());
        handOff(journal(record), record);
        ASSERT_TRUE(WaitUntil([&] { return service.calls.size() > before; })) << c.code;
        const NotifyCall& call = service.calls.last();
        EXPECT_EQ(call.summary, QLatin1String(c.heading) + QStringLiteral(" from Brown")) << c.code;
        EXPECT_EQ(call.body, QStringLiteral("Please call back")) << "the first line";
        EXPECT_EQ(call.urgency(), c.urgency) << c.code;
        EXPECT_EQ(call.icon, QStringLiteral("vantamsg"));
        EXPECT_TRUE(call.actions.contains(QStringLiteral("default")));

        ASSERT_TRUE(note->isMinimized());
        service.invoke(call.id);
        EXPECT_TRUE(WaitUntil([&] { return !note->isMinimized(); })) << "raised by its action";
    }
    // A second record shown in the same note is not announced again.
    const int count = int(service.calls.size());
    show(Record(InfoFields()));
    QCoreApplication::processEvents();
    EXPECT_EQ(service.calls.size(), count);
}

TEST_F(NoteKeepingTest, NotificationsOffOrNoServiceNeitherAnnounceNorFail)
{
    {
        FakeNotifications service;
        startNote();
        handOff(journal(Record(TeleFields()), false), Record(TeleFields()));
        note->RingAlarm();
        QCoreApplication::processEvents();
        EXPECT_TRUE(service.calls.isEmpty());
    }
    startNote();
    handOff(journal(Record(TeleFields())), Record(TeleFields()));
    note->RingAlarm();
    EXPECT_EQ(Controls(*note).ToField->text(), TeleFields().to);
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
}

TEST_F(NoteKeepingTest, TheAlarmIsKeptInTheEntryAndANoteShownAgainRingsOnFromThere)
{
    const QDate day(2026, 12, 19);
    SetTestClock(QDateTime(day, QTime(10, 30)));
    startNote();
    const QString name = journal(Record(TeleFields()));
    handOff(name, Record(TeleFields()));
    note->SetAlarm({-1, 0, 0, 0, -1, 5, 2});  // every 5 minutes, twice
    for (int k = 0; k < 7; ++k)
        note->AlarmTick();  // one ring at tick 5, two ticks since
    EXPECT_EQ(note->Model().Alarm().RepeatsDone(), 1);
    const std::optional<NoteEntry> kept = Journal::Read(name);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->alarm, (NoteAlarmState{-1, 0, 0, 0, -1, 5, 2, -1, 2, 1}));

    // The note goes without the person closing it (a logout, a kill) and is shown again.
    note.reset();
    startNote();
    handOff(name, Record(TeleFields()));
    EXPECT_EQ(note->Model().Alarm().Settings(), (AlarmInfo{-1, 0, 0, 0, -1, 5, 2}));
    EXPECT_TRUE(Controls(*note).PostTimer->isActive());
    QStringList sounds;
    {
        platform::SeamChange recorded(&platform::Seams::eventSound,
                                      [&](const QString& eventId) { sounds << eventId; });
        for (int k = 0; k < 3; ++k)
            note->AlarmTick();
    }
    EXPECT_EQ(sounds, QStringList({"alarm-clock-elapsed", "alarm-clock-elapsed"}))
        << "the second ring, three ticks on";
    note->AlarmTick();
    EXPECT_FALSE(Controls(*note).PostTimer->isActive()) << "both rings used";
}

TEST_F(NoteKeepingTest, AnAlarmRingRaisesTheNoteAndAnnouncesIt)
{
    FakeNotifications service;
    startNote();
    handOff(journal(Record(TeleFields())), Record(TeleFields()));
    ASSERT_TRUE(WaitUntil([&] { return service.calls.size() == 1; }));
    note->showMinimized();
    note->RingAlarm();
    EXPECT_FALSE(note->isMinimized());
    ASSERT_TRUE(WaitUntil([&] { return service.calls.size() == 2; }));
    EXPECT_EQ(service.calls[1].summary, QStringLiteral("Alarm: Telephone from Brown"));
}

// A note must not be shown when, by the time it is named its entry, another note holds it or
// the person has closed it: the note refuses the entry, so the client pokes no record, and it
// refuses a record poked all the same. A partner it made for a closed entry goes again.
TEST_F(NoteKeepingTest, AnEntryHeldElsewhereOrClosedIsRefusedWithItsRecord)
{
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "held by another note");
        const QString name = journal(Record(TeleFields()));
        NoteHold other;
        other.Take(name);
        if (closed) {
            Journal::Remove(name);
            other.Release();
        }
        startNote();
        EXPECT_THROW(handOff(name, Record(TeleFields())), RunError);
        DdeLink link;
        link.LinkTopic = QStringLiteral("Lumeta|")
                         + ViewerContract::OwnTopic(QCoreApplication::applicationPid());
        link.LinkItem = QStringLiteral("sendtext");
        link.SetLinkMode(1);
        EXPECT_THROW(link.LinkPoke(Record(TeleFields())), RunError);
        link.SetLinkMode(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(note->Model().JournalName().isEmpty());
        EXPECT_TRUE(Controls(*note).ToField->text().isEmpty()) << "nothing shown";
        EXPECT_TRUE(env.ui()->boxes.isEmpty());
        EXPECT_EQ(Journal::Exists(name), !closed) << "the other note's entry stays";
        EXPECT_EQ(QFile::exists(env.hostPath(Journal::LockPath(name))), !closed);
        EXPECT_FALSE(Journal::IsShown(name) && closed);
        other.Release();
        if (!closed)
            Journal::Remove(name);
        note.reset();
    }
}

TEST_F(NoteKeepingTest, ARaisePokeBringsTheNoteBack)
{
    startNote(QStringLiteral("C:\\PICS\\ 3 0 1"));
    ASSERT_TRUE(note->isMinimized());
    DdeLink link;
    link.LinkTopic =
        QStringLiteral("Lumeta|") + ViewerContract::OwnTopic(QCoreApplication::applicationPid());
    link.LinkItem = QStringLiteral("raise");
    link.SetLinkMode(1);
    link.LinkPoke(QStringLiteral("1"));
    link.SetLinkMode(0);
    EXPECT_TRUE(WaitUntil([&] { return !note->isMinimized(); }));
}

}  // namespace

namespace {

// The sender's text is the notification's body as text: a service that renders markup shows
// the tags, it does not apply them.
TEST_F(NoteKeepingTest, TheNotificationBodyIsTextNotMarkup)
{
    FakeNotifications service;
    ASSERT_TRUE(service.registered);
    startNote();
    MessageFields f = TeleFields();
    f.text = QStringLiteral("<b>Pay</b> <i>now</i> & <a href=\"http://x.test/\">here</a>\r\nbye");
    const QString record = Record(f);
    handOff(journal(record), record);
    ASSERT_TRUE(WaitUntil([&] { return !service.calls.isEmpty(); }));
    EXPECT_EQ(service.calls[0].body,
              QStringLiteral("&lt;b&gt;Pay&lt;/b&gt; &lt;i&gt;now&lt;/i&gt; &amp; &lt;a "
                             "href=\"http://x.test/\"&gt;here&lt;/a&gt;"));
    EXPECT_EQ(Controls(*note).messbox->toPlainText(),
              QStringLiteral("<b>Pay</b> <i>now</i> & <a href=\"http://x.test/\">here</a>\nbye"))
        << "the note shows the text as sent";
}

// What the notification service gets: the client's desktop entry, a category that tells an
// arrival from an alarm's ring, the "Show" action that raises the note, and a summary without
// "from" where the note names no sender.
TEST_F(NoteKeepingTest, TheServiceGetsTheClientsEntryTheCategoryAndTheSenderOnlyWhereThereIsOne)
{
    FakeNotifications service;
    ASSERT_TRUE(service.registered);
    const struct {
        const char* code;
        const char* from;
        const char* summary;
    } cases[] = {
        {"tele", "Brown", "Telephone from Brown"},
        {"tele", "", "Telephone"},
        {"tele", "   ", "Telephone"},
        {"urge", "", "Urgent"},
        {"info", "Ann Brown", "Information from Ann Brown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " from '" + c.from + "'");
        startNote();
        MessageFields f = TeleFields();
        f.typeCode = QLatin1String(c.code);
        f.from = QLatin1String(c.from);
        const QString record = Record(f);
        const qsizetype before = service.calls.size();
        handOff(journal(record), record);
        ASSERT_TRUE(WaitUntil([&] { return service.calls.size() == before + 1; }));
        note->RingAlarm();
        ASSERT_TRUE(WaitUntil([&] { return service.calls.size() == before + 2; }));

        const NotifyCall& arrived = service.calls[before];
        const NotifyCall& rang = service.calls[before + 1];
        EXPECT_EQ(arrived.summary, QLatin1String(c.summary));
        EXPECT_EQ(rang.summary, QStringLiteral("Alarm: ") + QLatin1String(c.summary));
        EXPECT_EQ(arrived.hints.value("category").toString(), QStringLiteral("im.received"));
        EXPECT_EQ(rang.hints.value("category").toString(), QStringLiteral("x-vantamsg.alarm"));
        for (const NotifyCall* call : {&arrived, &rang}) {
            EXPECT_EQ(call->hints.value("desktop-entry").toString(),
                      QStringLiteral("org.vantamsg.kivora"));
            EXPECT_EQ(call->actions, QStringList({"default", "Show"})) << "the action's label";
        }
        note->showMinimized();
        service.invoke(arrived.id);
        EXPECT_TRUE(WaitUntil([&] { return !note->isMinimized(); })) << "Show raises the note";
    }
}

// Every file under the environment root, with its size.
QStringList FilesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// The name poked over the bus is taken only when it is an entry's own: eight digits, its
// files in C:\VANTAMSG\NOTES. Any other is refused before a file is opened or made.
TEST_F(NoteKeepingTest, ANameNotAnEntrysIsRefusedAndNothingIsCreated)
{
    const QString entry = journal(Record(TeleFields()));
    ASSERT_EQ(entry, QStringLiteral("00000001"));
    env.makeDir(QStringLiteral("C:\\VANTAMSG\\OTHER"));
    const char* const names[] = {
        "..\\..\\WINDOWS\\EVIL",
        "..\\OTHER\\00000001",
        "C:\\VANTAMSG\\NOTES\\00000001",
        "C:\\WINDOWS\\EVIL",
        "/tmp/EVIL",
        "0000001",
        "000000001",
        "0000000A",
        "00000001.NOT",
        "",
    };
    std::vector<QString> all;
    for (const char* n : names)
        all.push_back(QString::fromLatin1(n));
    all.push_back(QStringLiteral("\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0661"));  // digits
    const QStringList before = FilesUnder(env.root());
    for (const QString& name : all) {
        SCOPED_TRACE(name.toStdString());
        env.ui()->clear();
        startNote();
        handOff(name, Record(TeleFields()));
        EXPECT_EQ(Controls(*note).ToField->text(), TeleFields().to) << "the note still shows";
        EXPECT_TRUE(note->Model().JournalName().isEmpty());
        ASSERT_TRUE(WaitUntil([&] { return env.ui()->boxes.size() == 1; }));
        EXPECT_TRUE(env.ui()->boxes[0].text.startsWith(
            QStringLiteral("The client named no journal entry of this workstation")));
        EXPECT_EQ(FilesUnder(env.root()), before) << "nothing made, nothing moved";
        EXPECT_FALSE(Journal::IsShown(entry));
        Controls(*note).endbut->click();
        EXPECT_TRUE(Journal::Read(entry).has_value()) << "the real entry stays";
    }
}

}  // namespace
