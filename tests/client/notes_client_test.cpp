// The client's side of keeping notes: the journal before the store lets a message go, a journal
// that cannot be written, damaged entries at the start, the tray's count, options that hold.
#include "ControlByName.h"
#include "FormChecks.h"
#include "RecordingViewers.h"
#include "WaitUntil.h"
#include "receiving_fixture.h"

#include "client/Icons.h"
#include "client/JournalWatch.h"
#include "client/NoteDelivery.h"
#include "client/NoteTray.h"
#include "client/OptChkMess.h"
#include "client/OptRepMess.h"
#include "client/StartClient.h"
#include "client/posend.h"
#include "common/NoteJournal.h"
#include "platform/files/Profile.h"
#include "platform/gui/ThreeD.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>

using namespace platform;

namespace {

// Drives the client's receiving code against a test office and checks the outcome from outside. In
// the receiving tests office.deliver puts records into the store, FetchToJournal or
// ReopenJournalNotes moves them on, and the result is read from Journal::Scan, the store's read
// count, the notes RecordingViewers saw and the boxes of office.env. The window tests build
// posend, then JournalWatch, then NoteTray, as each takes the one before it, and wait for the
// count with WaitUntil, since a journal change reaches the tray by way of the watch. The last test
// takes options through the dialogs, the ini file and ReadDisplayConfig.
const QString Record = QStringLiteral("info@@SMITH@@Brown@@@@@@19-12-2026@@9:05@@@@Lunch?@@");

// A message whose read count moved on before its entry existed would be lost if the client ended
// in between. The test therefore looks into the journal from inside the fetch, as afterwards both
// orders would leave the same result.
TEST(NotesInTheJournal, EachMessageIsJournalledBeforeItsReadCountIsWrittenBack)
{
    StoreOffice office;
    RecordingViewers handoff(office.env, office.state.Settings.ProgramDir);
    ASSERT_EQ(office.deliver(1, Record), Sent::Ok);
    ASSERT_EQ(office.deliver(1, QStringLiteral("m2")), Sent::Ok);
    QStringList atWriteBack;
    // The fetch calls this hook with the name of the step it has reached. At writeback-before the
    // message's read count is still the old one, so the whole journal is copied at that moment.
    SeamChange fetchSteps(&Seams::step, [&](const char* step) {
        if (QLatin1String(step) == QLatin1String("writeback-before"))
            for (const NoteEntry& e : Journal::Scan().entries)
                atWriteBack << e.record;
    });
    FetchToJournal(office.state, OpenErrorBox);

    EXPECT_EQ(handoff.shown(), QStringList({Record, "m2"}));
    // The first write-back finds one entry, Record, and the second finds two, Record and m2, which
    // joined make three texts. With the write-back ahead of the journal, the first look would find
    // nothing and the list would be shorter.
    EXPECT_EQ(atWriteBack, QStringList({Record, Record, "m2"}))
        << "in the journal before each write-back";
    const QList<NoteEntry> entries = Journal::Scan().entries;
    ASSERT_EQ(entries.size(), 2);
    // Both messages come from the same store file, so the third and fourth values tell them apart:
    // 1 and 0 for the first message, 2 and 1 for the second.
    EXPECT_EQ(entries[0].source, (NoteSource{1, "SMIT0001.LMI", 1, 0, false}));
    EXPECT_EQ(entries[1].source, (NoteSource{1, "SMIT0001.LMI", 2, 1, false}));
    EXPECT_EQ(entries[0].noteNumber, 1);
    EXPECT_EQ(entries[1].noteNumber, 2);
    EXPECT_EQ(office.record(1).readCount, 2);
}

TEST(NotesInTheJournal, AnUnwritableJournalLeavesTheMessageInTheStoreAndSaysSoOncePerFetch)
{
    StoreOffice office;
    RecordingViewers handoff(office.env, office.state.Settings.ProgramDir);
    // The journal's folder cannot be made: a file stands where it belongs.
    office.env.writeFile(Journal::Dir(), "in the way");
    // Three messages wait, so that one box per fetch can be told from one box per message.
    for (const char* text : {"m1", "m2", "m3"})
        ASSERT_EQ(office.deliver(1, QLatin1String(text)), Sent::Ok);

    // The loop number is also the expected number of boxes, 1 and then 2, as they add up over the
    // fetches. The read count stays at 0 both times, so the second fetch meets the same three
    // messages again.
    for (int fetch = 1; fetch <= 2; ++fetch) {
        FetchToJournal(office.state, OpenErrorBox);
        EXPECT_TRUE(handoff.shown().isEmpty());
        EXPECT_EQ(office.record(1).readCount, 0) << "nothing taken out that is not journalled";
        ASSERT_EQ(office.env.ui()->boxes.size(), fetch) << "one box per fetch";
        EXPECT_TRUE(office.env.ui()->boxes.last().text.startsWith(
            "The message could not be kept on this workstation (C:\\VANTAMSG\\NOTES) and stays on "
            "the server.\r"))
            << office.env.ui()->boxes.last().text.toStdString();
    }
    // With the file gone the folder can be made, and the next fetch brings all three messages in
    // their old order without a new delivery.
    QFile::remove(office.env.hostPath(Journal::Dir()));
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_EQ(handoff.shown(), QStringList({"m1", "m2", "m3"}));
    EXPECT_EQ(office.record(1).readCount, 3);
}

TEST(NotesInTheJournal, AStartShowsEveryEntryNoViewerHoldsAndReportsDamagedOnesOnce)
{
    StoreOffice office;
    RecordingViewers handoff(office.env, office.state.Settings.ProgramDir);
    // One entry has no viewer and the other is held. The higher number, 7, is added first, so the
    // counter checked below cannot simply come from the entry added last.
    NoteEntry open, held;
    open.noteNumber = 7;
    open.record = Record;
    held.noteNumber = 2;
    held.record = QStringLiteral("held@@");
    Journal::Add(open);
    Journal::Add(held);
    // Take needs the name that Journal::Add gave the entry, so it has to follow Add. The hold
    // lasts to the end of the test, and both starts find this entry taken.
    NoteHold viewer;
    viewer.Take(held.name);
    // The entry breaks off after "note=", which makes it unreadable as a note. The scan moves it
    // to the DAMAGED folder, where it gets the extension .000.
    office.env.writeFile(Journal::EntryPath(QStringLiteral("00000099")), "VantaMsg note 1\nnote=");

    // As the start does it: the damaged files' message first, then the notes shown again.
    const JournalScan first = Journal::Scan();
    // NothingKeptAside turns the scan's damaged files into an error for its caller to show. It
    // opens no box itself, which is why the boxes are still empty further down.
    const Result<void> read = NothingKeptAside(first);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().text.contains("C:\\VANTAMSG\\NOTES\\DAMAGED\\00000099.000"))
        << read.error().text.toStdString();
    EXPECT_EQ(read.error().beep, FailureBeep::Yes);
    ReopenJournalNotes(office.state, first, OpenErrorBox);
    EXPECT_EQ(handoff.shown(), QStringList{Record}) << "the held one has its viewer";
    EXPECT_EQ(office.state.ViewerCounter, 7) << "new notes number on after the highest";
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());

    // The damaged file is aside: the next start says nothing of it, and fetches still work.
    const qsizetype before = handoff.shown().size();
    ASSERT_EQ(office.deliver(1, QStringLiteral("m1")), Sent::Ok);
    const JournalScan second = Journal::Scan();
    EXPECT_TRUE(NothingKeptAside(second).ok());
    ReopenJournalNotes(office.state, second, OpenErrorBox);
    FetchToJournal(office.state, OpenErrorBox);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
    // Only what was shown since the first start counts here. Record would stand before m1 if the
    // second start had opened its note again.
    EXPECT_EQ(handoff.shown().mid(before), QStringList({"m1"}))
        << "the note shown again at the first start keeps its viewer";
}

// The entries go straight into the journal without a fetch or a viewer, so the count follows the
// entries themselves. It runs 0, 1, 2, 1, and only 1 takes the singular "note".
TEST(NotesInTheJournal, TheTrayCountsTheOpenNotesAsTheyOpenAndClose)
{
    EnsureApplication();
    StoreOffice office;
    posend w(office.state);
    JournalWatch journal(&w);
    NoteTray tray(w, journal);
    EXPECT_EQ(tray.ToolTip(), "VantaMsg - 0 open notes");
    NoteEntry a, b;
    a.noteNumber = 1;
    b.noteNumber = 2;
    Journal::Add(a);
    EXPECT_TRUE(WaitUntil([&] { return tray.ToolTip() == "VantaMsg - 1 open note"; }))
        << tray.ToolTip().toStdString();
    Journal::Add(b);
    EXPECT_TRUE(WaitUntil([&] { return tray.ToolTip() == "VantaMsg - 2 open notes"; }));
    Journal::Remove(a.name);
    EXPECT_TRUE(WaitUntil([&] { return tray.ToolTip() == "VantaMsg - 1 open note"; }));

    QStringList items;
    // Separators are left out, so the list fixes the order and wording of the items but not how
    // they are grouped.
    for (QAction* action : tray.Menu()->actions())
        if (!action->isSeparator())
            items << action->text();
    EXPECT_EQ(items, QStringList({"&Show All Notes", "&Get Messages", "&History...", "&Main Window",
                                  "E&xit"}));
}

// The Message menu's Show All Notes, as a desktop without a tray shows the notes.
TEST(NotesInTheJournal, TheMainWindowsShowAllNotesNamesTheCountAndRaisesEveryNote)
{
    EnsureApplication();
    StoreOffice office;
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    posend w(office.state);
    JournalWatch journal(&w);
    NoteTray tray(w, journal);
    auto* item = ControlByName<QAction>(&w, "ShowAllNotes");
    auto* menu = ControlByName<QMenu>(&w, "MessMenu");
    EXPECT_EQ(item->text(), "Show &All Notes (0)");
    ExpectOwnMnemonic(menu, item);

    for (const char* text : {"m1", "m2", "m3"})
        ASSERT_EQ(office.deliver(1, QLatin1String(text)), Sent::Ok);
    FetchToJournal(office.state, OpenErrorBox);
    ASSERT_EQ(viewers.shown().size(), 3);
    EXPECT_TRUE(WaitUntil([&] { return item->text() == "Show &All Notes (3)"; }))
        << item->text().toStdString();
    // The notes are closed from the last to the first, so that the one at index 0 is still open
    // for the raising below.
    RecordingViewers::Close(viewers.shownNotes()[2].pid);
    EXPECT_TRUE(WaitUntil([&] { return item->text() == "Show &All Notes (2)"; }))
        << item->text().toStdString();
    RecordingViewers::Close(viewers.shownNotes()[1].pid);
    EXPECT_TRUE(WaitUntil([&] { return item->text() == "Show &All Notes (1)"; }))
        << item->text().toStdString();

    // The item and the tray's do the same: each open note's viewer is asked to the front.
    const long open = viewers.shownNotes()[0].pid;
    // The list of raised viewers grows with each request. One pid proves the window's item, and
    // the same pid a second time proves the tray's. The closed viewers must not appear in it.
    item->trigger();
    EXPECT_TRUE(WaitUntil([&] { return viewers.raised() == QList<long>{open}; }));
    for (QAction* action : tray.Menu()->actions())
        if (action->text() == "&Show All Notes")
            action->trigger();
    EXPECT_TRUE(WaitUntil([&] { return viewers.raised() == QList<long>({open, open}); }));
}

// A click on the tray icon shows all notes as its menu's first item does; the other items do
// what their names say.
TEST(NotesInTheJournal, TheTrayIconsClickAndItsMenuDoWhatTheySay)
{
    EnsureApplication();
    StoreOffice office;
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    posend w(office.state);
    JournalWatch journal(&w);
    NoteTray tray(w, journal);
    auto* icon = tray.findChild<QSystemTrayIcon*>();
    ASSERT_TRUE(icon);
    // Finds a menu item by its full text, with the ampersand of its mnemonic. A text no item has
    // is recorded as a failure under its name.
    const auto item = [&](const char* text) {
        for (QAction* action : tray.Menu()->actions())
            if (action->text() == QLatin1String(text))
                return action;
        ADD_FAILURE() << "no tray item " << text;
        // The cast gives this return the same type as the one above, which a lambda with a deduced
        // return type requires.
        return static_cast<QAction*>(nullptr);
    };

    ASSERT_EQ(office.deliver(1, QStringLiteral("m1")), Sent::Ok);
    FetchToJournal(office.state, OpenErrorBox);
    ASSERT_EQ(viewers.shown(), QStringList{"m1"});
    const long open = viewers.shownNotes()[0].pid;
    emit icon->activated(QSystemTrayIcon::Context);  // the menu opens, nothing is raised
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(WaitUntil([&] { return viewers.raised() == QList<long>{open}; }));
    EXPECT_EQ(viewers.raised(), QList<long>{open}) << "raised by the click alone";

    ASSERT_EQ(office.deliver(1, QStringLiteral("m2")), Sent::Ok);
    item("&Get Messages")->trigger();
    // m1 is still in the journal as an open note, yet it must not be shown a second time: the
    // fetch adds only m2.
    EXPECT_TRUE(WaitUntil([&] {
        return viewers.shown() == QStringList({"m1", "m2"});
    })) << viewers.shown().join(' ').toStdString();

    // Hiding the window first gives the item something to do. It also leaves the window visible
    // before Exit, without which the last check would prove nothing.
    w.hide();
    item("&Main Window")->trigger();
    EXPECT_TRUE(w.isVisible());
    item("E&xit")->trigger();
    EXPECT_FALSE(w.isVisible()) << "the client ends as its Exit does";
}

TEST(NotesInTheJournal, TheTrayIconCarriesTheCountAsABadge)
{
    EnsureApplication();
    StoreOffice office;
    posend w(office.state);
    JournalWatch journal(&w);
    NoteTray tray(w, journal);
    // Both sides are brought to one size and pixel format, so that comparing two images compares
    // their pixels and not the way they are stored.
    const auto image = [](const QIcon& icon, int size) {
        return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    for (int size : {16, 32, 64})
        EXPECT_EQ(image(tray.Icon(), size), image(ProgramIcon(), size)) << "no badge at 0";
    NoteEntry a;
    a.noteNumber = 1;
    Journal::Add(a);
    // The icon is read only after the tooltip shows the new count. Read straight after Add, it
    // could still be the one without a badge.
    ASSERT_TRUE(WaitUntil([&] { return tray.ToolTip() == "VantaMsg - 1 open note"; }));
    const QImage one = image(tray.Icon(), 32);
    for (int size : {16, 32, 64})
        EXPECT_NE(image(tray.Icon(), size), image(ProgramIcon(), size)) << size;
    // The numbers have one, two and three digits. Each is compared with the badge for 1, not with
    // the other two.
    for (int n : {3, 12, 150})
        EXPECT_NE(image(CountedProgramIcon(n), 32), one) << n << " reads differently";
    Journal::Remove(a.name);
    ASSERT_TRUE(WaitUntil([&] { return tray.ToolTip() == "VantaMsg - 0 open notes"; }));
    EXPECT_EQ(image(tray.Icon(), 32), image(ProgramIcon(), 32)) << "the badge goes at 0";
}

TEST(NotesInTheJournal, OptionsSetHoldAtTheNextStart)
{
    EnsureApplication();
    StoreOffice office;
    const QString ini = office.state.Settings.ProgramDir + QStringLiteral("VantaMsg.ini");
    office.env.writeFile(ini,
                         "[Config]\r\nDirectory=S:\\OFFICE\\\r\n[MessDispConfig]\r\nnotify=0\r\n");
    // The settings start opposite to what the dialogs will set, so a Set that changed nothing
    // could not pass.
    office.state.Settings.BeepOnReceipt = office.state.Settings.DisplayOnReceipt = false;
    office.state.Settings.CheckInterval = 0;
    {
        OptRepMess dialog(nullptr, office.state.Settings);
        dialog.findChild<SSCheck*>("ChkBeep")->setValue(true);
        dialog.findChild<SSOption*>("RadDisp")->setValue(true);
        dialog.findChild<SSCommand*>("OkBut")->click();
    }
    {
        OptChkMess dialog(nullptr, office.state.Settings);
        dialog.findChild<QLineEdit*>("UpdateTimeText")->setText("7");
        dialog.findChild<SSCommand*>("SetBut")->click();
    }
    // The next start reads what Set wrote.
    office.state.Settings.BeepOnReceipt = office.state.Settings.DisplayOnReceipt = false;
    // The values in memory are set against the file once more: interval 0 against 7, notifications
    // on against notify=0. What is found afterwards must have been read from the file.
    office.state.Settings.CheckInterval = 0;
    office.state.Settings.NotifyOnReceipt = true;
    ReadDisplayConfig(office.state.Settings);
    EXPECT_TRUE(office.state.Settings.BeepOnReceipt);
    EXPECT_TRUE(office.state.Settings.DisplayOnReceipt);
    EXPECT_TRUE(office.env.readFile(ini).contains("beep=-1\r\ndisplay=-1\r\n"))
        << "the file's true";
    EXPECT_EQ(office.state.Settings.CheckInterval, 7);
    EXPECT_FALSE(office.state.Settings.NotifyOnReceipt) << "notify=0 turns notifications off";
    EXPECT_TRUE(office.env.readFile(ini).startsWith("[Config]\r\nDirectory=S:\\OFFICE\\\r\n"))
        << "the other lines kept";

    // The file now lacks the notify key while the setting is still false from the read before.
    // True can therefore only come from the default, not from a value left standing.
    office.env.writeFile(ini, "[MessDispConfig]\r\n");
    ReadDisplayConfig(office.state.Settings);
    EXPECT_TRUE(office.state.Settings.NotifyOnReceipt) << "on unless turned off";
}

}  // namespace
