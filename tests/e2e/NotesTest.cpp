// Notes that outlive their client and their viewer, and that go only to the viewer started
// for them, with the real programs of a whole office.
#include "NoteItems.h"
#include "Office.h"

#include "common/Constants.h"
#include "common/MessageRecord.h"
#include "platform/runtime/RunError.h"

#include <QDBusReply>
#include <QDir>

using namespace platform;

namespace {

const QString JohnSmith = QStringLiteral("John Smith");

// The wait also ends when the client process stops, so a client that dies at its start fails the
// test at once instead of using up the whole wait. The second check tells the two ends apart: true
// means John is marked in use and his client still runs.
bool SignedOn(const Office& office, const QProcess& client)
{
    return WaitUntil([&] {
               return office.user(Office::John).status == UserInUse
                      || client.state() == QProcess::NotRunning;
           })
           && client.state() == QProcess::Running;
}

// Date and time are fixed, so they don't vary with the clock. The bare "--" ends the options, so a
// text that begins with a dash is still taken as the message.
ProgramRun Send(const Office& office, const QString& text)
{
    return office.kivora(QStringLiteral("ann"),
                         {QStringLiteral("--send"), QStringLiteral("--to"), JohnSmith,
                          QStringLiteral("--date"), QStringLiteral("19-12-2026"),
                          QStringLiteral("--time"), QStringLiteral("9:05"), QStringLiteral("--"),
                          text});
}

// Repeats the request until one run exits with 0 or the wait gives up. The wait's own result is
// dropped: the last run is returned either way, so callers must check its status.
ProgramRun FetchNow(const Office& office)
{
    ProgramRun fetch;
    WaitUntil([&] {
        fetch = office.kivora(QStringLiteral("john"), {QStringLiteral("--get-messages")});
        return fetch.status == 0;
    });
    return fetch;
}

QStringList JournalEntries(const Office& office)
{
    return QDir(office.installed(QStringLiteral("john"), QStringLiteral("NOTES")))
        .entryList({"*.NOT"}, QDir::Files);
}

// A viewer may not have its topic up yet, or may go between the two calls. Both a silent topic and
// a RunError count as "not yet" and are tried again until the wait ends.
bool NoteShows(const QString& topic, const QString& text)
{
    return WaitUntil([&] {
        try {
            return DdeLink::TopicAnswers(QStringLiteral("Lumeta"), topic)
                   && RequestNoteItem(topic, QStringLiteral("messbox")) == text;
        } catch (const RunError&) {
            return false;
        }
    });
}

// Asks the session bus which process owns the topic's name. Callers must check for 0 before they
// signal the result, since kill with pid 0 would reach the test's own process group.
pid_t ViewerOf(const QString& topic)
{
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
        DdeBusName(QStringLiteral("Lumeta"), topic));
    return pid.isValid() ? pid_t(pid.value()) : 0;
}

}  // namespace

TEST(OfficeNotes, ATerminatedClientSignsOffAndItsNotesComeBackAfterTheSession)
{
    EnsureCoreApplication();
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    QProcess& client = office.startClient(QStringLiteral("john"));
    ASSERT_TRUE(SignedOn(office, client));
    ASSERT_EQ(Send(office, QStringLiteral("Lunch at one?")).status, 0);
    ASSERT_EQ(FetchNow(office).status, 0);
    ASSERT_TRUE(NoteShows(QStringLiteral("message1"), QStringLiteral("Lunch at one?")));
    ASSERT_TRUE(WaitUntil([&] { return office.user(Office::John).readCount == 1; }));
    EXPECT_EQ(JournalEntries(office).size(), 1);

    // The session ends: the client and the note get SIGTERM, as at a logout.
    ::kill(pid_t(client.processId()), SIGTERM);
    ASSERT_TRUE(client.waitForFinished(30000));
    // A process killed by the signal itself would report CrashExit, so this shows that the client
    // handled SIGTERM and ended by itself.
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_EQ(office.user(Office::John).status, UserAssigned) << "signed off as Exit does";
    const pid_t viewer = ViewerOf(QStringLiteral("message1"));
    ASSERT_GT(viewer, 0);
    ::kill(viewer, SIGTERM);
    // The old viewer must be off the bus before the next client starts, or it could answer for
    // message1 and pass for the note shown again.
    ASSERT_TRUE(WaitUntil([] {
        return !DdeLink::TopicAnswers(QStringLiteral("Lumeta"), QStringLiteral("message1"));
    }));
    EXPECT_EQ(JournalEntries(office).size(), 1) << "notes that close with the session are kept";

    // The next session's client shows the note again, under its number, once.
    QProcess& again = office.startClient(QStringLiteral("john"));
    ASSERT_TRUE(SignedOn(office, again));
    EXPECT_TRUE(NoteShows(QStringLiteral("message1"), QStringLiteral("Lunch at one?")));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("message1"), QStringLiteral("FromField")),
              QStringLiteral("Ann Brown"));
    // Still 1, as before the restart: showing a journalled note again does not count as a second
    // read.
    EXPECT_EQ(office.user(Office::John).readCount, 1);
    EXPECT_EQ(JournalEntries(office).size(), 1);
}

TEST(OfficeNotes, ALateViewerGetsItsOwnNoteAndAnOlderEmptyOneNone)
{
    EnsureCoreApplication();
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    // The first viewer the client starts takes 3 s to come up; the others start at once.
    const QString exe = office.installed(QStringLiteral("john"), QStringLiteral("lumeta.exe"));
    const QString real = office.installed(QStringLiteral("john"), QStringLiteral("lumeta.real"));
    const QString first = office.installed(QStringLiteral("john"), QStringLiteral("first-start"));
    ASSERT_TRUE(QFile::rename(exe, real));
    QFile script(exe);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // mkdir succeeds for one caller only, so the first start sleeps 3 s and later ones go straight
    // on. With exec the viewer keeps the process id that the client started.
    script.write("#!/bin/sh\nif mkdir '" + QFile::encodeName(first)
                 + "' 2>/dev/null; then sleep 3; fi\nexec '" + QFile::encodeName(real)
                 + "' \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // An older viewer waits empty on "vesk", as after a failed hand-off of an older client.
    QProcess older;
    older.setProcessEnvironment(office.environment(QStringLiteral("john")));
    // Started from the renamed program, not through the script, which would use up the one slow
    // start meant for the client's first viewer.
    older.start(real, {QStringLiteral("C:\\VANTAMSG\\ 9 0 0")});
    ASSERT_TRUE(WaitUntil(
        [] { return DdeLink::TopicAnswers(QStringLiteral("Lumeta"), QStringLiteral("vesk")); }));

    QProcess& client = office.startClient(QStringLiteral("john"));
    ASSERT_TRUE(SignedOn(office, client));
    ASSERT_EQ(Send(office, QStringLiteral("first")).status, 0);
    ASSERT_EQ(Send(office, QStringLiteral("second")).status, 0);
    ASSERT_EQ(FetchNow(office).status, 0);

    // The slow viewer belongs to the first note, so the second note's viewer can be up before it.
    // Each text must still be found under its own number.
    EXPECT_TRUE(NoteShows(QStringLiteral("message1"), QStringLiteral("first")));
    EXPECT_TRUE(NoteShows(QStringLiteral("message2"), QStringLiteral("second")));
    ASSERT_TRUE(WaitUntil([&] { return office.user(Office::John).readCount == 2; }));
    EXPECT_EQ(RequestNoteItem(QStringLiteral("vesk"), QStringLiteral("messbox")), QString())
        << "the older viewer got nothing";
    EXPECT_EQ(JournalEntries(office).size(), 2);
    older.kill();
    older.waitForFinished();
}
