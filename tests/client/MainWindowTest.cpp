// The main window's load and close: the own user, its status, the receiver list, the pictures.
#include "ClientOffice.h"

#include "client/Delivery.h"
#include "client/ViewerHandoff.h"
#include "TestSeams.h"
#include "common/Utilities.h"
#include "platform/runtime/RunError.h"

#include <QFile>
#include <QTimer>
#include <sys/stat.h>

using namespace platform;

namespace {

// A single-digit hour with a single-digit minute, so the expected "9:05" shows that the minute is
// padded and the hour is not.
const QDateTime Morning(QDate(2026, 12, 19), QTime(9, 5));

TEST(MainWindow, OwnUserInUseWhileOpenAndAssignedAfterClose)
{
    ClientOffice office;
    // The clock is set before the window opens, because loading fills the date and time fields
    // from it.
    SetTestClock(Morning);
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
    EXPECT_EQ(office.record(1).status, UserInUse);
    EXPECT_EQ(office.record(2).status, UserAssigned);
    // One less than the lines of the list box below, which also holds the own user in row 0.
    EXPECT_EQ(office.state.Users.KnownUserCount, 2);
    EXPECT_EQ(
        ControlByName<platform::ListBox>(w.get(), "userlist")->lines(),
        QStringList({FixedField("BROWN", 25), FixedField("Smith", 25), FixedField("Jones", 25)}));
    // The list is filled at load but stays hidden until the To button opens it.
    EXPECT_FALSE(ControlByName<platform::ListBox>(w.get(), "userlist")->isVisibleTo(w.get()));
    EXPECT_EQ(ControlByName<platform::SSPanel>(w.get(), "UserIdPanel")->caption(),
              QStringLiteral("Brown"));
    EXPECT_EQ(ControlByName<platform::SSPanel>(w.get(), "datepanel")->caption(),
              QStringLiteral("19 December 2026"));
    EXPECT_EQ(ControlByName<platform::SSPanel>(w.get(), "clockpanel")->caption(),
              QStringLiteral("9:05"));
    EXPECT_EQ(ControlByName<QLineEdit>(w.get(), "datefield")->text(), QStringLiteral("19-12-2026"));
    EXPECT_EQ(ControlByName<QLineEdit>(w.get(), "timefield")->text(), QStringLiteral("9:05"));
    EXPECT_TRUE(w->messtimer->isActive());
    // Milliseconds: 60000 is one minute between two checks for messages.
    EXPECT_EQ(w->messtimer->interval(), 60000);
    EXPECT_EQ(UserInterface().MousePointer(), Pointer::Default);

    w->show();
    w->close();
    // Closing gives the status back, closes the user list file and stops the timer. The window
    // object itself lives on in w, so its timer can still be looked at afterwards.
    EXPECT_EQ(office.record(1).status, UserAssigned);
    EXPECT_FALSE(office.state.Users.UserListFile.IsOpen());
    EXPECT_FALSE(w->messtimer->isActive());
}

// Exit writes the status before the window closes, and neither that close nor a later one (the
// window's end, a second Exit) writes it again: a status another program sets meanwhile (an
// administrator's tool, the same user signing on elsewhere) stays as it was set.
TEST(MainWindow, ExitResetsTheStatusOnce)
{
    ClientOffice office;
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    w->show();
    // Gets one entry per close event, so the comparison below also shows that Exit closed the
    // window exactly once.
    QList<int16_t> seenAtClose;
    // An event filter sees the close before the window's own handler does. What it reads is
    // therefore the status left by Exit, and what it writes would be overwritten by any reset in
    // that handler.
    struct AtClose : QObject {
        std::function<void()> run;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Close)
                run();
            // False lets the event go on to the window; true would swallow the close and the
            // handler under test would not run.
            return false;
        }
    } atClose;
    atClose.run = [&] {
        seenAtClose << office.record(1).status;
        // A value that differs from what the client writes on closing; with UserAssigned here, a
        // second write could not be told from none.
        office.setStatus(1, UserAdded);  // written by someone else after the client's reset
    };
    w->installEventFilter(&atClose);
    ControlByName<QAction>(w.get(), "MessExit")->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(seenAtClose, QList<int16_t>{UserAssigned}) << "reset before the window closed";
    EXPECT_EQ(office.record(1).status, UserAdded) << "the close wrote the status again";

    ControlByName<QAction>(w.get(), "MessExit")->trigger();
    w->close();
    // Destroys the window before the last look at the record, so a status write during its
    // destruction would show too.
    w.reset();
    EXPECT_EQ(office.record(1).status, UserAdded) << "a later close wrote the status again";
}

// The user list's own failures end the start as the others do: a beep, then the box under
// "Message Error", and nothing written.
TEST(MainWindow, AUserListThatCannotBeLoadedEndsTheStartAfterItsBox)
{
    // Each case spoils a fresh office before the window loads, and names a piece of text that its
    // box must contain.
    const struct {
        const char* what;
        std::function<void(ClientOffice&)> spoil;
        const char* says;
    } cases[] = {
        {"list a folder",
         [](ClientOffice& o) {
             // A folder takes the name of the file, so the path exists but cannot be opened as a
             // list.
             QFile::remove(o.env.hostPath(o.listPath()));
             o.env.makeDir(o.listPath());
         },
         "LUMETA.LMF"},
        {"own record damaged",
         [](ClientOffice& o) {
             // Offset 31 is the status within a record, so offset 25 still lies in the first one,
             // the own user's.
             QByteArray list = o.env.readFile(o.listPath());
             PutInt16(list, 25, 3);  // the own record claims another's place
             o.env.writeFile(o.listPath(), list);
         },
         "Please Consult your system Administrator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientOffice office;
        c.spoil(office);
        office.useSettings();
        // The window is built by hand instead of through openWindow, so the false result of
        // InitMainWindow and the state it leaves can be examined.
        posend w(office.state);
        EXPECT_FALSE(w.InitMainWindow());
        ASSERT_EQ(office.env.ui()->boxes.size(), 1);
        EXPECT_TRUE(office.env.ui()->boxes[0].text.contains(QLatin1String(c.says)))
            << office.env.ui()->boxes[0].text.toStdString();
        EXPECT_EQ(office.env.ui()->boxes[0].title, QStringLiteral("Message Error"));
        // Masked, because the flags may carry other bits beside the icon.
        EXPECT_EQ(office.env.ui()->boxes[0].flags & MB::IconExclamation, MB::IconExclamation);
        // The order counts: the beep comes first, then the box, and nothing else happens in
        // between or after.
        EXPECT_EQ(office.env.ui()->events,
                  QStringList({QStringLiteral("beep"), QStringLiteral("box:Message Error")}));
        // This flag stays false when the list cannot be loaded; it becomes true when the list
        // loads but the own user is not in it, as the next test shows.
        EXPECT_FALSE(w.StartFailed);
        EXPECT_FALSE(office.state.Users.UserListFile.IsOpen());
    }
}

TEST(MainWindow, OwnUserNotFoundEndsWithoutWritingAnyStatus)
{
    // Not in the list at all, or only in a record below status 3.
    for (int16_t ownStatus : {int16_t(-1), UserAdded}) {
        // -1 is a marker of this test for "no record at all" and is not written to the list;
        // UserAdded is written as a real status into the own record.
        QList<OfficeUser> users = ClientOffice::DefaultUsers();
        if (ownStatus < 0)
            users.removeFirst();
        else
            users[0].status = ownStatus;
        ClientOffice office(users);
        // The whole file is kept, so the comparison at the end notices a write to any record, not
        // just to the own one.
        const QByteArray before = office.env.readFile(office.listPath());
        office.useSettings();
        posend w(office.state);
        EXPECT_FALSE(w.InitMainWindow());
        ASSERT_EQ(office.env.ui()->boxes.size(), 1);
        EXPECT_EQ(
            office.env.ui()->boxes[0].text,
            QStringLiteral(
                "Your User Name does not exist - BROWN\rPlease Consult your system Administrator"));
        EXPECT_EQ(office.env.ui()->boxes[0].title, QStringLiteral("Message Error"));
        EXPECT_EQ(office.env.ui()->beeps, 1);
        EXPECT_TRUE(w.StartFailed);
        // The file was opened to search for the user and must be closed again although the start
        // failed.
        EXPECT_FALSE(office.state.Users.UserListFile.IsOpen());
        EXPECT_EQ(office.env.readFile(office.listPath()), before);
        EXPECT_EQ(UserInterface().MousePointer(), Pointer::Default);
    }
}

TEST(MainWindow, UserListThatCannotBeOpenedEndsTheClient)
{
    ClientOffice office;
    office.useSettings();
    // Set after useSettings, so that the load meets this folder, which does not exist.
    office.state.Settings.ServerDir = QStringLiteral("H:\\GONE\\");
    posend w(office.state);
    EXPECT_FALSE(w.InitMainWindow());
    ASSERT_EQ(office.env.ui()->boxes.size(), 1);
    EXPECT_EQ(office.env.ui()->boxes[0].title, QStringLiteral("Message Error"));
    // Just the end of the text is compared: the full path, which tells the administrator where the
    // client looked.
    EXPECT_TRUE(office.env.ui()->boxes[0].text.endsWith(QStringLiteral("H:\\GONE\\LUMETA.LMF")))
        << office.env.ui()->boxes[0].text.toStdString();
    EXPECT_FALSE(office.state.Users.UserListFile.IsOpen());
}

TEST(MainWindow, DamagedListIsLoadedAndOnlyTheOwnStatusChanges)
{
    // Three ordinary users and the two added below make five whole records, followed by a piece of
    // a sixth.
    QList<OfficeUser> users = ClientOffice::DefaultUsers();
    users.append({QStringLiteral("Gone"), UserDeleted, QStringLiteral("Gone0004.LMI")});
    users.append({QString(), UserAssigned, QString()});  // a blank name is no receiver
    ClientOffice office(users);
    QByteArray bytes = office.env.readFile(office.listPath());
    // Records follow each other without gaps, so 3 * UserRecordSize is the start of the fourth,
    // the user "Gone", and 31 is its status.
    PutInt16(bytes, 3 * UserRecordSize + 31, int16_t(-7));  // a status no program writes
    bytes += QByteArray("\x01\x02garbage", 9);              // a cut-off last record
    office.env.writeFile(office.listPath(), bytes);

    auto w = office.openWindow();
    ASSERT_TRUE(w);
    // The same numbers as with the undamaged list: neither the fourth record, nor the blank name,
    // nor the cut-off bytes add a receiver.
    EXPECT_EQ(office.state.Users.KnownUserCount, 2);
    EXPECT_EQ(ControlByName<platform::ListBox>(w.get(), "userlist")->count(), 3);
    // The expected file is the damaged one with the own status changed at offset 31. Comparing all
    // bytes shows that the client leaves the odd status and the tail as they are and repairs
    // nothing.
    QByteArray expected = bytes;
    PutInt16(expected, 31, UserInUse);
    EXPECT_EQ(office.env.readFile(office.listPath()), expected);
    w->close();
    PutInt16(expected, 31, UserAssigned);
    EXPECT_EQ(office.env.readFile(office.listPath()), expected);
}

TEST(MainWindow, TypesSetHeadingColourPictureAndTakenBy)
{
    ClientOffice office;
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    // Information stands last, after Urgent, so its heading, code and colour have to replace those
    // of another type. Telephone before Warning checks that the "taken by" field appears and goes
    // away again.
    const struct {
        int index;
        const char* heading;
        const char* code;
        int colour;
        bool taken;
    } types[] = {
        {1, "Telephone", "tele", 8, true},    {2, "Warning", "warn", 10, false},
        {3, "Reminder", "remi", 13, false},   {4, "Urgent", "urge", 12, false},
        {0, "Information", "info", 9, false},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.heading);
        ControlByName<SSOption>(w.get(), ("MessHeader_" + std::to_string(t.index)).c_str())
            ->click();
        EXPECT_EQ(ControlByName<QLabel>(w.get(), "HeaderLabel")->text(), QLatin1String(t.heading));
        EXPECT_EQ(w->CurrentTypeCode, QLatin1String(t.code));
        // rgb() carries the alpha value in its top byte; the mask removes it, leaving the three
        // colour bytes to compare with QBColorRgb.
        EXPECT_EQ(ControlByName<QLabel>(w.get(), "HeaderLabel")
                          ->palette()
                          .color(QPalette::WindowText)
                          .rgb()
                      & 0xffffff,
                  QBColorRgb(t.colour));
        // isVisibleTo asks whether the field would show if the window did, so the answer does not
        // depend on the window being on screen.
        EXPECT_EQ(ControlByName<QLineEdit>(w.get(), "takenfield")->isVisibleTo(w.get()), t.taken);
        EXPECT_EQ(ControlByName<QLabel>(w.get(), "takenlabel")->isVisibleTo(w.get()), t.taken);
        EXPECT_FALSE(ControlByName<QLabel>(w.get(), "PostHead")->pixmap().isNull());
    }
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
}

TEST(MainWindow, MissingTypePictureIsReportedAndTheWindowKeepsWorking)
{
    ClientOffice office;
    // Two ways to fail, a file that is gone and one that exists but holds no picture; both must
    // lead to the same box.
    Kill(office.programDir + QStringLiteral("MESSTELE.BMP"));
    office.env.writeFile(office.programDir + QStringLiteral("MESSWARN.BMP"), "not a picture");
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    for (int index : {1, 2}) {
        // Cleared in each pass, so the single box expected below is the one this click caused.
        office.env.ui()->clear();
        ControlByName<SSOption>(w.get(), ("MessHeader_" + std::to_string(index)).c_str())->click();
        ASSERT_EQ(office.env.ui()->boxes.size(), 1);
        EXPECT_EQ(
            office.env.ui()->boxes[0].text,
            QStringLiteral("Error loading header Bitmap file\rC:\\VANTAMSG\\")
                + (index == 1 ? QStringLiteral("MESSTELE.BMP") : QStringLiteral("MESSWARN.BMP")));
        EXPECT_EQ(office.env.ui()->boxes[0].title, QStringLiteral("Message Error"));
        // The picture of the type before is taken away, so it cannot stand beside the new heading.
        EXPECT_TRUE(ControlByName<QLabel>(w.get(), "PostHead")->pixmap().isNull());
    }
    // Heading and code follow the choice although the picture failed: after the loop they are
    // those of index 2, the last one clicked.
    EXPECT_EQ(ControlByName<QLabel>(w.get(), "HeaderLabel")->text(), QStringLiteral("Warning"));
    EXPECT_EQ(w->CurrentTypeCode, QStringLiteral("warn"));
}

TEST(MainWindow, StartVantaGivesTheOwnNameFieldAsCommandLine)
{
    ClientOffice office;
    auto w = office.openWindow(QStringLiteral("brown"));
    ASSERT_TRUE(w);
    const QString seen = office.env.scratch() + QStringLiteral("/vanta-args");
    office.env.writeFile(office.programDir + QStringLiteral("VANTA.EXE"),
                         ("#!/bin/sh\nprintf '%s|' \"$@\" > '" + seen + "'\n").toUtf8());
    ::chmod(QFile::encodeName(office.env.hostPath(office.programDir + "VANTA.EXE")).constData(),
            0755);

    // Written in small letters while the file is VANTA.EXE, so the start also has to find it
    // regardless of case.
    office.state.Settings.VantaProgram = QStringLiteral("vanta.exe");
    ControlByName<QAction>(w.get(), "ActVanta")->trigger();
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
    QFile args(seen);
    // The program runs as a process of its own and may write after the trigger has returned, hence
    // the wait, limited to 200 short pauses.
    for (int i = 0; i < 200 && args.size() == 0; ++i)
        ShortPause();
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), FixedField("BROWN", 25) + QLatin1Char('|'));

    // The failing start goes through the toolbar button, where the one above used the menu, so
    // both ways in are covered.
    office.state.Settings.VantaProgram = QStringLiteral("NOVANTA.EXE");
    office.env.ui()->clear();
    ControlByName<platform::SSCommand>(w.get(), "vantastbut")->click();
    ASSERT_EQ(office.env.ui()->boxes.size(), 1);
    EXPECT_EQ(office.env.ui()->boxes[0].text,
              QStringLiteral("While trying to display a message\r") + Error(RunErr::FileNotFound)
                  + QStringLiteral(" encountered.\rC:\\VANTAMSG\\NOVANTA.EXE"));
    EXPECT_EQ(office.env.ui()->boxes[0].title, QStringLiteral("Message Error"));
    EXPECT_EQ(office.env.ui()->events,
              QStringList({QStringLiteral("beep"), QStringLiteral("box:Message Error")}));
}

TEST(MainWindow, HelpContentsOpensTheHelpFileOfTheProgramDirectory)
{
    ClientOffice office;
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    const QString log = office.env.scratch() + QStringLiteral("/help.log");
    // Set just around the trigger, because the environment belongs to the whole process and later
    // tests would inherit it.
    qputenv("VANTAMSG_HELP_LOG", QFile::encodeName(log));
    ControlByName<QAction>(w.get(), "HelpContents")->trigger();
    qunsetenv("VANTAMSG_HELP_LOG");
    QFile f(log);
    // Read without waiting: the line has to be in the log by the time the trigger returns.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("3 C:\\VANTAMSG\\Message.hlp\n"));
}

}
