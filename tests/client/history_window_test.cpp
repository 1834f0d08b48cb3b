// The History window driven through its controls, on the workstation's real history: typing
// and the choices filter the list, Return and a double click show an entry again as a note of
// its own, Print, Delete, Export CSV and Clear History, the keyboard, and the window opened
// from the main window's menu and the tray.
#include "ClientOffice.h"
#include "NoPrinter.h"
#include "ControlByName.h"
#include "FormChecks.h"
#include "RecordingViewers.h"
#include "WaitUntil.h"
#include "receiving_fixture.h"

#include "client/HistoryModel.h"
#include "client/HistoryPrint.h"
#include "client/HistoryWindow.h"
#include "client/JournalWatch.h"
#include "client/NoteDelivery.h"
#include "client/NoteTray.h"
#include "client/posend.h"
#include "history/ClientHistory.h"
#include "history/HistoryListing.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Profile.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Printer.h"
#include "platform/gui/ThreeD.h"
#include "platform/runtime/Seams.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeView>
#include <sqlite3.h>

using namespace platform;

namespace {

// Built from local time, and the list shows local time, so the expected texts hold in any time
// zone. Entries lie at whole minutes after it: minute 1 is listed as "2027-01-04 09:01".
const qint64 Start = QDateTime(QDate(2027, 1, 4), QTime(9, 0)).toMSecsSinceEpoch();
constexpr qint64 Minute = 60000;

// The telephone, date and time are the same in every note, so the note's own "9:00" says nothing
// about when its entry was stored. Order and listed time come from the separate time handed to the
// store.
MessageFields Fields(const QString& type, const QString& from, const QString& to,
                     const QString& text)
{
    MessageFields f;
    f.typeCode = type;
    f.to = to;
    f.from = from;
    f.telephone = QStringLiteral("0171");
    f.date = QStringLiteral("04-01-2027");
    f.time = QStringLiteral("9:00");
    f.text = text;
    return f;
}

// A workstation of SMITH with four entries in its history, oldest first:
//   in   tele  Brown   "Call the bank"                     closed
//   out  info  Jones   "Réunion at 3, room "B"" + a second line
//   in   warn  Müller  "=Heating off"                      still open
//   out  urge  Brown   "Lunch at one"
class HistoryWindowTest : public ::testing::Test {
protected:
    HistoryWindowTest()
    {
        // The history is shared by the whole process. One left open by an earlier test has to go
        // before store() first asks for the one belonging to this test's office.
        History::Close();
        EnsureApplication();
        // The calls run in the order of their minutes, 0 to 3, so order of insertion and order of
        // time agree. The tests rely on the reverse of it: row 0 is the lunch, row 1 the heating,
        // row 2 the réunion and row 3 the bank.
        received(Fields("tele", "Brown", "SMITH", "Call the bank"), 0, true);
        sent(Fields("info", "Smith", "Jones", "R\u00e9union at 3, room \"B\"\r\nBring the notes"),
             1);
        received(Fields("warn", "M\u00fcller", "SMITH", "=Heating off"), 2, false);
        sent(Fields("urge", "Smith", "Brown", "Lunch at one"), 3);
    }
    ~HistoryWindowTest() override { History::Close(); }

    // Looked up anew at each call instead of kept in a member, so nothing here holds on to a store
    // across a History::Close().
    HistoryStore& store() { return *History::LocalStore(office.state.Settings).value(); }

    // Adds the entry and, if `closed`, closes it one minute after it came in. An ASSERT that fails
    // here leaves only this helper; the test that called it runs on, already marked as failed.
    void received(const MessageFields& f, int minute, bool closed)
    {
        // The minute plus one, padded to eight digits: minute 2 gives "00000003". The name must
        // differ between notes, because the loop below finds the new entry by it.
        const QString name = QStringLiteral("%1").arg(minute + 1, 8, 10, QLatin1Char('0'));
        const ReceivedNote note{name,
                                {1, "SMIT0001.LMI", int16_t(minute + 1), int16_t(minute)},
                                JoinMessageRecord(f),
                                Start + minute * Minute,
                                false};
        ASSERT_TRUE(store().AddReceived(note).ok());
        const Result<QList<OpenReceived>, HistoryFailure> open = store().OpenEntries();
        ASSERT_TRUE(open.ok());
        // The id needed for SetClosed is taken from the open entries, where the entry just added
        // is recognised by its journal name.
        for (const OpenReceived& o : open.value())
            if (closed && o.journalName == name) {
                ASSERT_TRUE(store().SetClosed(o.id, Start + (minute + 1) * Minute).ok());
            }
    }
    // The receiver is taken from the note's own To field. No delivery is recorded, which is why
    // the tests expect "Waiting" as the state of these entries.
    void sent(const MessageFields& f, int minute)
    {
        const SentMessage s{JoinMessageRecord(f),
                            Start + minute * Minute,
                            {3, f.to, QStringLiteral("JONE0003.LMI"), 1, 0}};
        ASSERT_TRUE(store().AddSent(s).ok());
    }

    // Counts what the database holds, whatever the window lists. A failed count gives -1, which
    // matches no expected number.
    qint64 stored()
    {
        const Result<qint64, HistoryFailure> n = store().Count();
        EXPECT_TRUE(n.ok());
        return n.value_or(-1);
    }

    // The window as the menu opens it.
    HistoryWindow& open()
    {
        // Failures below are thrown, not asserted: gtest's ASSERT macros return without a value,
        // which a function returning a reference cannot do.
        window = OpenHistoryWindow(office.state, nullptr);
        if (!window)
            throw std::runtime_error("no History window");
        // Active, as on a desktop: the keys go to its focus, which moves with focus events.
        window->activateWindow();
        if (!WaitUntil([&] { return window->isActiveWindow(); }))
            throw std::runtime_error("the History window never became active");
        return *window;
    }
    // This and the lookups after it search inside `window`, so open() has to come first.
    QTreeView* list() const { return ControlByName<QTreeView>(window.data(), "HistoryList"); }
    QLineEdit* search() const { return ControlByName<QLineEdit>(window.data(), "SearchField"); }
    SSCommand* button(const char* name) const
    {
        return ControlByName<SSCommand>(window.data(), name);
    }

    // The person types `text` into the search field, one key at a time.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            // The key code is 0 because a line edit inserts the event's text, not its key.
            // sendEvent returns once the event is handled, so a test may read the list straight
            // after; the filter has to be applied by then.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(search(), &press);
        }
    }
    void key(QWidget* to, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
    }
    // Picks the item by its visible text. Choosing the item already shown emits no change signal,
    // so it makes the window do nothing.
    void choose(const char* combo, const QString& item)
    {
        auto* box = ControlByName<QComboBox>(window.data(), combo);
        // findText gives -1 for an unknown text, and setting that index would silently empty the
        // box instead of failing the test.
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setCurrentIndex(index);
    }
    // Rows count in the list as it is filtered at the moment. Each call replaces the former
    // selection, then adds the rows one by one; the current index, which the arrow keys use, is
    // not set here.
    void select(const QList<int>& rows)
    {
        list()->clearSelection();
        for (int row : rows)
            list()->selectionModel()->select(list()->model()->index(row, 0),
                                             QItemSelectionModel::Select
                                                 | QItemSelectionModel::Rows);
    }

    // The texts' first lines as listed, top to bottom.
    QStringList listed() const
    {
        QStringList texts;
        const QAbstractItemModel* m = list()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            texts << m->index(row, HistoryModel::Text).data().toString();
        return texts;
    }
    // The texts of all message boxes since the recording was last cleared, oldest first, so a test
    // that expects several counts them up.
    QStringList boxes() const
    {
        QStringList texts;
        for (const RecordingUi::Box& b : office.env.ui()->boxes)
            texts << b.text;
        return texts;
    }

    StoreOffice office;
    // Becomes null by itself when the window is deleted. The keyboard test waits for that to know
    // the window is really gone and not just hidden.
    QPointer<HistoryWindow> window;
};

const QString Bank = QStringLiteral("Call the bank");
// Only the first line of that note. Its second line, "Bring the notes", is not in the list's
// column but is found by the search and written by the export.
const QString Reunion = QStringLiteral("R\u00e9union at 3, room \"B\"");
const QString Heating = QStringLiteral("=Heating off");
const QString Lunch = QStringLiteral("Lunch at one");

TEST_F(HistoryWindowTest, ListsNewestFirstWithItsColumns)
{
    open();
    EXPECT_EQ(listed(), QStringList({Lunch, Heating, Reunion, Bank}));
    const QAbstractItemModel* m = list()->model();
    QStringList titles, row2, row3;
    for (int c = 0; c < m->columnCount(); ++c) {
        titles << m->headerData(c, Qt::Horizontal).toString();
        row2 << m->index(2, c).data().toString();
        row3 << m->index(3, c).data().toString();
    }
    EXPECT_EQ(titles,
              QStringList({"Date and time", "In/Out", "Type", "From", "To", "Text", "State"}));
    // Row 2 is the réunion at minute 1. The type code "info" is shown as a word, and the text
    // stops at the first line.
    EXPECT_EQ(row2, QStringList({"2027-01-04 09:01", "Out", "Information", "Smith", "Jones",
                                 Reunion, "Waiting"}));
    EXPECT_EQ(row3, QStringList(
                        {"2027-01-04 09:00", "In", "Telephone", "Brown", "SMITH", Bank, "Closed"}));
    EXPECT_EQ(ControlByName<QLabel>(window.data(), "CountLab")->text(), "4 entries");
    EXPECT_TRUE(boxes().isEmpty());
}

// A page at a time as the list is scrolled; an entry written meanwhile moves no page. The
// export writes every entry listed, whatever was scrolled to.
TEST_F(HistoryWindowTest, ReadsAPageAtATimeAsTheListScrolls)
{
    // Twelve full pages and a part of one. The literal "Note 1233" further down is the newest of
    // 1234 notes and so counts on a page of 100; change the page size and that literal must change
    // too.
    constexpr int Notes = 12 * HistoryModel::PageSize + 34;
    // From minute 10 on, so that all of them are newer than the four entries of the fixture.
    for (int k = 0; k < Notes; ++k)
        sent(Fields("info", "Smith", "Jones", QStringLiteral("Note %1").arg(k)), 10 + k);
    open();
    auto* count = ControlByName<QLabel>(window.data(), "CountLab");
    const int first = list()->model()->rowCount();  // what fills the list and a page ahead
    EXPECT_LT(first, Notes);
    // Pages are loaded whole, so as long as more is below, the number of rows is a multiple of the
    // page size.
    EXPECT_EQ(first % HistoryModel::PageSize, 0);
    EXPECT_EQ(count->text(), QStringLiteral("%1 entries shown, more below").arg(first));
    // Minute 5000 is later than the last note's 10 + 1233, so this entry belongs at the very top.
    // Were pages counted from the top, it would push every row down by one and the next page would
    // repeat a row.
    sent(Fields("info", "Smith", "Jones", QStringLiteral("Written now")), 5000);
    // The list needs 13 pages for its 1238 entries and has at least one already, so 12 scrolls
    // that load a page each are enough.
    for (int pages = 0; pages < Notes / HistoryModel::PageSize; ++pages) {
        list()->scrollToBottom();
        QCoreApplication::processEvents();
    }
    const QStringList texts = listed();
    // 1234 notes and the four of the fixture. The entry written meanwhile is in the store but not
    // in this reading of the list.
    ASSERT_EQ(texts.size(), Notes + 4) << "each entry once";
    for (int k = 0; k < Notes; ++k)
        ASSERT_EQ(texts[k], QStringLiteral("Note %1").arg(Notes - 1 - k)) << k;
    EXPECT_EQ(texts.mid(Notes), QStringList({Lunch, Heating, Reunion, Bank}));
    EXPECT_EQ(count->text(), QStringLiteral("%1 entries").arg(Notes + 4));

    const QString file = office.env.scratch() + QStringLiteral("/all.csv");
    // Stands in for the save dialog, which would otherwise wait for a person.
    SeamChange dialog(&Seams::saveFileName,
                      [&](const QString&, const QString&, const QString&) { return file; });
    type(QStringLiteral("n"));  // and back: the list read anew, from its first page
    search()->clear();
    // Makes sure the list is short again. Otherwise an export that wrote just the loaded rows
    // would pass the count below.
    ASSERT_LT(list()->model()->rowCount(), Notes);
    button("ExportBut")->click();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray all = csv.readAll();
    // One match per record, as the direction sits between two quoted fields and the header has
    // "In/Out" there. The list was read anew, so "Written now" counts too: 1234 + 4 + 1 = 1239.
    EXPECT_EQ(all.count("\",\"out\",\"") + all.count("\",\"in\",\""), Notes + 5);
    // The closing quote belongs to the pattern: without it, "Note 1" would also be found in "Note
    // 10" or "Note 1233".
    const qsizetype newest = all.indexOf("Written now"), oldest = all.indexOf("Note 0\"");
    EXPECT_TRUE(newest > 0 && newest < all.indexOf("Note 1233\"")) << "newest first";
    EXPECT_TRUE(oldest > all.indexOf("Note 1\"") && oldest < all.indexOf("Call the bank"));
}

TEST_F(HistoryWindowTest, TypingAndTheChoicesFilter)
{
    // What is typed and chosen, and the first lines then expected, newest first.
    struct Case {
        const char* typed;
        const char* inOut;
        const char* type;
        QStringList expected;
    };
    const Case cases[] = {
        {"", "In and out", "All types", {Lunch, Heating, Reunion, Bank}},
        {"reun", "In and out", "All types", {Reunion}},  // accents and case
        {"CALL ba", "In and out", "All types", {Bank}},  // every word, as a prefix
        {"call lunch", "In and out", "All types", {}},   // every word must match
        {"mull", "In and out", "All types", {Heating}},  // the sender too
        {"\"bank*", "In and out", "All types", {Bank}},  // search syntax is text
        {"NEAR( AND -", "In and out", "All types", {}},  // and never an error
        {"", "In", "All types", {Heating, Bank}},
        {"", "Out", "All types", {Lunch, Reunion}},
        {"", "In and out", "Warning", {Heating}},
        {"", "Out", "Telephone", {}},
        {"br", "Out", "All types", {Lunch, Reunion}},  // to Brown; "Bring" in a text
        {"br", "In and out", "Information", {Reunion}},
    };
    // One window serves all cases, so each case has to set the search and both choices itself;
    // nothing may carry over from the one before.
    open();
    for (const Case& c : cases) {
        search()->clear();
        choose("InOutCombo", QLatin1String(c.inOut));
        choose("TypeCombo", QLatin1String(c.type));
        // Each key filters on its own, so every beginning of the text is searched as well: a lone
        // quote, or "NEAR(" with its bracket open. The check for boxes after the loop covers these
        // too.
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(search()->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(listed(), c.expected) << c.typed << " / " << c.inOut << " / " << c.type;
    }
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(" | ").toStdString();
    // The last case leaves one entry listed, which checks the singular. A case added at the end
    // must leave one as well, or this line must change.
    EXPECT_EQ(ControlByName<QLabel>(window.data(), "CountLab")->text(), "1 entry");
}

// Shown again in a viewer of its own, the note is no new entry of the history, its journal
// gets none, and closing it leaves the history as it was and offers nothing at the next start.
TEST_F(HistoryWindowTest, ReturnAndADoubleClickShowTheEntryAgainAsANote)
{
    // Has to exist before the first note is shown, so that the viewers started are recorded.
    RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
    open();
    type(QStringLiteral("bank"));
    key(search(), Qt::Key_Down);  // into the list, at its first entry
    EXPECT_EQ(list()->currentIndex().row(), 0);
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(0));
    EXPECT_TRUE(button("PrintBut")->isEnabled()) << "the entry there is selected";
    key(list(), Qt::Key_Return);
    // Joined from the same fields as the stored entry, so the viewer must receive the record
    // exactly as it was kept.
    const QString bank = JoinMessageRecord(Fields("tele", "Brown", "SMITH", Bank));
    // The viewer is a process of its own, so what it shows arrives some time after the key.
    ASSERT_TRUE(WaitUntil([&] { return viewers.shown() == QStringList{bank}; }));
    EXPECT_EQ(viewers.shownNotes()[0].entry, "-") << "no journal entry named";

    search()->clear();
    // Measured after the search is cleared, when row 1 is the heating again. visualRect gives
    // viewport coordinates, which is why the clicks go to the viewport and not to the list itself.
    const QRect cell = list()->visualRect(list()->model()->index(1, HistoryModel::Text));
    QWidget* area = list()->viewport();
    // The order in which Qt delivers a real double click: the second press arrives as the double
    // click event, and each press has its release.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                           QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // A mouse event names the button that caused it and, separately, the buttons still held.
        // On a release the left button is the cause but no longer held, hence NoButton there.
        QMouseEvent click(
            t, QPointF(cell.center()), area->mapToGlobal(QPointF(cell.center())), Qt::LeftButton,
            t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &click);
    }
    const QString heating = JoinMessageRecord(Fields("warn", "M\u00fcller", "SMITH", Heating));
    ASSERT_TRUE(WaitUntil([&] { return viewers.shown() == QStringList({bank, heating}); }));
    EXPECT_EQ(Journal::Count(), 0);
    EXPECT_EQ(office.state.ViewerCounter, 2) << "each a note number of its own";

    // The viewers are closed before the history follows the journal, so the counts below are those
    // after both notes have gone.
    for (const RecordingViewers::Shown& s : viewers.shownNotes())
        RecordingViewers::Close(s.pid);
    History::FollowJournal(office.state.Settings);
    EXPECT_EQ(stored(), 4) << "no entry added, none deleted";
    // Does what a start of the client does with the notes left in the journal. The two viewers
    // from above stay the only ones started.
    ReopenJournalNotes(office.state, Journal::Scan(), OpenErrorBox);
    EXPECT_EQ(viewers.started().size(), 2) << "nothing offered again at the next start";
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(" | ").toStdString();
}

TEST_F(HistoryWindowTest, DeleteTakesTheSelectedEntriesOutButThoseOfOpenNotes)
{
    open();
    EXPECT_FALSE(button("DeleteBut")->isEnabled()) << "nothing selected";
    // The lunch and the réunion, both sent, so no open note stands in the way and no box appears.
    select({0, 2});
    button("DeleteBut")->click();
    EXPECT_EQ(listed(), QStringList({Heating, Bank}));
    EXPECT_EQ(stored(), 2);
    EXPECT_TRUE(boxes().isEmpty());

    // Row 0 is now the heating, still open, and row 1 the bank, closed. One click has to delete
    // the one, keep the other and say so in a single box.
    select({0, 1});  // the entry of a note still open stays: its journal would bring it back
    button("DeleteBut")->click();
    EXPECT_EQ(listed(), QStringList({Heating}));
    EXPECT_EQ(stored(), 1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].contains("still open")) << boxes()[0].toStdString();
}

TEST_F(HistoryWindowTest, ExportWritesWhatIsListedAsCsv)
{
    // Captured by reference, so each later assignment decides what the dialog answers at the next
    // click.
    QString answer;
    SeamChange dialog(&Seams::saveFileName,
                      [&](const QString&, const QString& suggested, const QString& filter) {
                          EXPECT_TRUE(suggested.endsWith("History.csv"));
                          EXPECT_EQ(filter, "CSV files (*.csv)");
                          return answer;
                      });
    open();
    choose("InOutCombo", "Out");
    type(QStringLiteral("b"));  // "Brown" as the receiver of the lunch, "B" and "Bring"
    ASSERT_EQ(listed(), QStringList({Lunch, Reunion}));

    // A null string is what the dialog gives when it is cancelled.
    answer = QString();  // cancelled: nothing written
    button("ExportBut")->click();
    answer = office.env.scratch() + QStringLiteral("/out.csv");
    button("ExportBut")->click();
    QFile csv(answer);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The expected times come from the function that formats listed times, so the comparison does
    // not depend on the time zone.
    const QString at1 = History::ListedTime(Start + Minute),
                  at3 = History::ListedTime(Start + 3 * Minute);
    // Compared byte for byte: a UTF-8 byte order mark first, every field in quotes, records ended
    // by CR LF, and quotes in a text doubled, so that "B" becomes ""B"". The line break in the
    // réunion's text stays inside its quoted field.
    const QByteArray expected =
        "\xef\xbb\xbf\"When\",\"In/Out\",\"Type\",\"From\",\"To\",\"Telephone\",\"Extension\","
        "\"Date\",\"Time\",\"Taken by\",\"State\",\"Taken or closed\",\"Text\"\r\n\""
        + at3.toUtf8()
        + "\",\"out\",\"Urgent\",\"Smith\",\"Brown\",\"0171\",\"\",\"04-01-2027\",\"9:00\",\"\","
          "\"Waiting\",\"\",\"Lunch at one\"\r\n\""
        + at1.toUtf8()
        + "\",\"out\",\"Information\",\"Smith\",\"Jones\",\"0171\",\"\",\"04-01-2027\",\"9:00\","
          "\"\",\"Waiting\",\"\",\"R\xc3\xa9union at 3, room \"\"B\"\"\r\nBring the notes\"\r\n";
    EXPECT_EQ(csv.readAll(), expected);
    EXPECT_TRUE(boxes().isEmpty());

    // A formula from elsewhere stays text; an empty search lists every entry.
    search()->clear();
    choose("InOutCombo", "In");
    button("ExportBut")->click();
    // The export has written the file anew, so it is opened again and read from its start.
    csv.close();
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // The header, the heating, the bank, and the empty piece after the last line feed. This works
    // because neither received text has a line break of its own.
    ASSERT_EQ(lines.size(), 4);
    // The apostrophe in front keeps a spreadsheet from reading the text as a formula. The "\r" is
    // still there because the split was at "\n" alone.
    EXPECT_TRUE(lines[1].endsWith(",\"'=Heating off\"\r")) << lines[1].toStdString();

    // A file that cannot be written is said, and nothing is left in its place.
    answer = office.env.scratch() + QStringLiteral("/missing/out.csv");
    button("ExportBut")->click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith("The history could not be saved as " + answer))
        << boxes()[0].toStdString();
    EXPECT_FALSE(QFile::exists(answer));
}

TEST_F(HistoryWindowTest, PrintSendsTheSelectedEntriesToThePrinter)
{
    const QString pdf = office.env.scratch() + QStringLiteral("/history.pdf");
    // Sends the printed page to a PDF file instead of a printer. It is unset right after the
    // click, as the environment belongs to the whole process and would reach later tests.
    qputenv("VANTAMSG_PRINT_FILE", QFile::encodeName(pdf));
    open();
    EXPECT_FALSE(button("PrintBut")->isEnabled());
    // The lunch and the bank, the newest and the oldest entry, with two unselected ones between
    // them.
    select({0, 3});
    button("PrintBut")->click();
    qunsetenv("VANTAMSG_PRINT_FILE");
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(" | ").toStdString();
    const QStringList page = Printer().LastDocument();
    // contains() on a string list compares whole lines, so the type must stand alone on its line
    // after exactly 19 spaces.
    EXPECT_TRUE(page.contains(QString(19, u' ') + "Urgent"));
    EXPECT_TRUE(page.contains(QString(19, u' ') + "Telephone"));
    EXPECT_TRUE(page.contains(Lunch));
    EXPECT_TRUE(page.contains(Bank));
    EXPECT_FALSE(page.contains(Heating)) << "only the selection";
    EXPECT_TRUE(QFile::exists(pdf));
}

// Where no printer is installed the printer's box comes first, then the offer to save the page
// as a PDF file, as a note's Print offers it.
TEST_F(HistoryWindowTest, PrintWithoutAPrinterOffersThePageAsPdf)
{
    const NoPrinter noPrinter(office.env.scratch());
    // Where a default printer is still found, Print would really use it and the boxes checked here
    // would not come.
    if (!NoPrinter::Holds())
        GTEST_SKIP() << "this machine still has a default printer";
    QStringList dialogs;
    QString answer;
    SeamChange dialog(&Seams::saveFileName,
                      [&](const QString& caption, const QString& suggested, const QString& filter) {
                          // Caption, suggested path and filter joined into one text, so that one
                          // comparison checks all three and also how often the dialog was asked.
                          dialogs << caption + ": " + suggested + " " + filter;
                          return answer;
                      });
    open();
    select({0, 3});
    const QString chosen = office.env.scratch() + QStringLiteral("/entries.pdf");
    const QString unwritable = office.env.scratch() + QStringLiteral("/no/such/entries.pdf");
    struct Case {
        int offer;     // the answer to the offer
        QString file;  // the dialog's answer: "" cancelled
        bool dialogAsked;
        QString afterBox;  // a third box, "" none
    } cases[] = {
        {ID::No, chosen, false, {}},
        {ID::Yes, {}, true, {}},
        {ID::Yes, unwritable, true, Error(RunErr::PathFileAccess)},
        {ID::Yes, chosen, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offer << " " << c.file.toStdString());
        // Drops the boxes of the case before, so that the indexes below start at 0 again.
        office.env.ui()->clear();
        // Answers are used in the order of the boxes: OK for the one about the printer, then this
        // case's answer to the offer.
        office.env.ui()->answers << ID::OK << c.offer;
        dialogs.clear();
        answer = c.file;
        button("PrintBut")->click();
        const QList<RecordingUi::Box>& shown = office.env.ui()->boxes;
        // An ASSERT, because the lines below index the first two boxes.
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown[0].text, Error(RunErr::DeviceUnavailable));
        EXPECT_EQ(shown[1].text, QLatin1String(SaveHistoryAsPdfQuestion));
        EXPECT_EQ(shown[1].flags, MB::YesNo | MB::IconQuestion);
        EXPECT_EQ(shown[1].title, QStringLiteral("Print"));
        EXPECT_EQ(dialogs, c.dialogAsked ? QStringList{"Save History as PDF: " + noPrinter.home()
                                                       + "/History.pdf PDF files (*.pdf)"}
                                         : QStringList{});
        if (c.afterBox.isEmpty()) {
            EXPECT_EQ(shown.size(), 2);
            EXPECT_EQ(QFile::exists(chosen), c.offer == ID::Yes && c.file == chosen);
        } else {
            ASSERT_EQ(shown.size(), 3);
            EXPECT_EQ(shown[2].text, c.afterBox);
            EXPECT_FALSE(QFile::exists(unwritable));
        }
        // However the attempt ended, a waiting cursor must not be left behind.
        EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    }

    // The file holds the page the printer would have got: the two entries selected.
    ASSERT_TRUE(QFile::exists(chosen));
    const std::optional<QStringList> text = PdfText(chosen);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    // Text taken out of a PDF does not keep the spacing and blank lines of the page, so both sides
    // drop empty lines and shrink runs of spaces before they are compared.
    QStringList got, expected;
    for (const QString& line : *text)
        if (!line.simplified().isEmpty())
            got << line.simplified();
    for (const QString& line : Printer().LastDocument())
        if (!line.simplified().isEmpty())
            expected << line.simplified();
    EXPECT_EQ(got, expected) << got.join(u'|').toStdString();
    EXPECT_TRUE(expected.contains(Lunch));
    EXPECT_TRUE(expected.contains(Bank));
    EXPECT_FALSE(expected.contains(Heating));
}

TEST_F(HistoryWindowTest, ClearHistoryAsksFirst)
{
    open();
    office.env.ui()->answers << ID::No;
    button("ClearBut")->click();
    ASSERT_EQ(office.env.ui()->boxes.size(), 1);
    // The low four bits of the flags tell which buttons the box has; the icon and the default
    // button lie above them and are not checked here.
    EXPECT_EQ(office.env.ui()->boxes[0].flags & 0xf, MB::YesNo);
    EXPECT_EQ(listed().size(), 4) << "No keeps every entry";
    EXPECT_EQ(stored(), 4);

    // Another process holds the file's write lock: the failure is said and nothing goes.
    sqlite3* other = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(office.env.hostPath(History::DatabaseDosPath())), &other),
        SQLITE_OK);
    // IMMEDIATE takes the write lock at once, not at the first write. Reading stays possible
    // meanwhile, which the counts after the failed clearing need.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    office.env.ui()->answers << ID::Yes;
    button("ClearBut")->click();
    // Gives the lock back, without which the second attempt below would fail in the same way.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The boxes add up over the test: the question answered No, the question answered Yes, then
    // the failure.
    ASSERT_EQ(boxes().size(), 3);
    EXPECT_TRUE(boxes()[2].startsWith("The history could not be cleared"))
        << boxes()[2].toStdString();
    EXPECT_EQ(listed().size(), 4);
    EXPECT_EQ(stored(), 4);

    office.env.ui()->answers << ID::Yes;
    button("ClearBut")->click();
    EXPECT_EQ(listed(), QStringList{Heating}) << "the entry of the note still open stays";
    EXPECT_EQ(stored(), 1);
    // One more than before: the question. Keeping the entry of the open note brings no box, unlike
    // Delete, which reports it.
    EXPECT_EQ(office.env.ui()->boxes.size(), 4);
}

TEST_F(HistoryWindowTest, TheKeyboardStartsInTheSearchAndEscapeCloses)
{
    open();
    EXPECT_EQ(QApplication::focusWidget(), search());
    // The next control the Tab key reaches.
    const auto next = [&](QWidget* from) {
        // The focus chain holds every widget of the window, also hidden ones and those reached
        // only by a click, so these are passed over. Coming back to `from` ends the search, so it
        // cannot run for ever.
        QWidget* w = from->nextInFocusChain();
        while (w != from && (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window)))
            w = w->nextInFocusChain();
        return w;
    };
    const QList<QWidget*> chain = {search(),
                                   ControlByName<QWidget>(window.data(), "InOutCombo"),
                                   ControlByName<QWidget>(window.data(), "TypeCombo"),
                                   list(),
                                   button("PrintBut"),
                                   button("DeleteBut"),
                                   button("ExportBut"),
                                   button("ClearBut"),
                                   button("CloseBut")};
    // Nine controls make eight neighbouring pairs. The number printed on failure is the place of
    // the first of the pair.
    for (int k = 0; k + 1 < chain.size(); ++k)
        EXPECT_EQ(next(chain[k]), chain[k + 1]) << k;
    // Every control is named for a screen reader.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || control->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
    }

    // The first Down moves from the search to row 0 of the list, the second, sent to the list,
    // from row 0 to row 1.
    key(search(), Qt::Key_Down);
    key(list(), Qt::Key_Down);
    EXPECT_EQ(list()->currentIndex().row(), 1) << "arrows move in the list";
    key(list(), Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return !window; })) << "closed and gone";
    // Opened a second time because Escape has to work from the search field too, not just from the
    // list.
    open();
    key(search(), Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return !window; }));
}

// The menu's and the tray's items open the one window; a history that is off, cannot be
// opened or was damaged says so.
TEST_F(HistoryWindowTest, TheMenuAndTheTrayOpenOneWindow)
{
    posend w(office.state);
    JournalWatch journal(&w);
    NoteTray tray(w, journal);
    auto* item = ControlByName<QAction>(&w, "MessHistory");
    auto* menu = ControlByName<QMenu>(&w, "MessMenu");
    EXPECT_EQ(item->text(), "&History...");
    ExpectOwnMnemonic(menu, item);
    QAction* trayItem = nullptr;
    // The tray's item is found by its text, so a change of wording there ends the test at the
    // assertion below.
    for (QAction* a : tray.Menu()->actions())
        if (a->text() == "&History...")
            trayItem = a;
    ASSERT_TRUE(trayItem);

    // Finds the window as a child of the main window, so it must be opened with that as its
    // parent. Asked anew at each call, since windows come and go during the test.
    const auto windows = [&] { return w.findChildren<HistoryWindow*>(); };
    item->trigger();
    ASSERT_EQ(windows().size(), 1);
    QPointer<HistoryWindow> first = windows()[0];
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->Model().rowCount(), 4);
    trayItem->trigger();
    item->trigger();
    // Compares the window itself and not just the number, so closing it and opening another would
    // not pass.
    EXPECT_EQ(windows(), QList<HistoryWindow*>{first.data()}) << "raised, not opened again";
    first->close();
    // The deletion comes after close() has returned, so the tray is tried only once the first
    // window is really gone.
    ASSERT_TRUE(WaitUntil([&] { return !first; }));
    trayItem->trigger();
    EXPECT_EQ(windows().size(), 1) << "the tray opens it as well";
    EXPECT_TRUE(boxes().isEmpty());
}

// The client ends with its main window, and with it the History window.
TEST(HistoryWindowOpening, ClosingTheMainWindowClosesIt)
{
    // Without the fixture nothing closes the shared history for this test, so it does so itself,
    // before and after.
    History::Close();
    ClientOffice office;
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    w->show();
    ControlByName<QAction>(w.get(), "MessHistory")->trigger();
    QPointer<HistoryWindow> history = w->findChild<HistoryWindow*>();
    ASSERT_TRUE(history && history->isVisible());
    w->close();
    EXPECT_TRUE(WaitUntil([&] { return !history; }));
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
    History::Close();
}

TEST(HistoryWindowOpening, AHistoryOffMissingOrDamagedIsSaid)
{
    // `make` prepares the office before the main window exists, `box` is how the one message box
    // must begin, and `window` tells whether the History window opens all the same.
    struct Case {
        const char* name;
        std::function<void(StoreOffice&)> make;
        const char* box;
        bool window;
    };
    const Case cases[] = {
        {"off",
         [](StoreOffice& o) {
             WritePrivateProfileString("History", "Enabled", "0",
                                       o.state.Settings.ProgramDir + "VantaMsg.ini");
         },
         "The history is turned off on this workstation", false},
        {"in the way", [](StoreOffice& o) { o.env.writeFile("C:\\VANTAMSG\\HISTORY", "a file"); },
         "The history cannot be opened (C:\\VANTAMSG\\HISTORY", false},
        {"damaged",
         [](StoreOffice& o) {
             // The folder is made first so that the file can be put in it. 4096 times "x" is no
             // SQLite database, as one begins with a fixed header.
             o.env.makeDir("C:\\VANTAMSG\\HISTORY");
             o.env.writeFile(History::DatabaseDosPath(), QByteArray(4096, 'x'));
         },
         "The history was damaged", true},
    };
    EnsureApplication();
    for (const Case& c : cases) {
        // Every case has an office of its own, so the history of the one before must be closed or
        // it would be used again.
        History::Close();
        StoreOffice office;
        c.make(office);
        posend w(office.state);
        ControlByName<QAction>(&w, "MessHistory")->trigger();
        EXPECT_EQ(w.findChildren<HistoryWindow*>().size(), c.window ? 1 : 0) << c.name;
        ASSERT_EQ(office.env.ui()->boxes.size(), 1) << c.name;
        EXPECT_TRUE(office.env.ui()->boxes[0].text.startsWith(QLatin1String(c.box)))
            << c.name << ": " << office.env.ui()->boxes[0].text.toStdString();
        // Runs only for the damaged history, the one case with a window: the list is empty, as the
        // damaged file has given way to a new one.
        for (HistoryWindow* h : w.findChildren<HistoryWindow*>())
            EXPECT_EQ(h->Model().rowCount(), 0) << c.name << ": a new history";
    }
    History::Close();
}

}  // namespace
