// The history database on the real SQLite: what the client's hooks write, the file's mode and
// journal, a damaged file, KeepDays and Enabled, Clear, and a process killed at each write.
#include "CategoryWarnings.h"
#include "HistoryFixture.h"

#include "platform/drives/DosPath.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Made when used: the record's separator is another file's constant.
QString Ring() { return Record(QStringLiteral("Brown"), QStringLiteral("Ring Brown at six")); }
QString Lunch() { return Record(QStringLiteral("Jones"), QStringLiteral("Lunch at one"), "remi"); }

TEST(HistoryFollowsJournal, EntersOpenNotesOnceThenTheirAlarmAndClosing)
{
    HistoryEnv h;
    const NoteEntry ring = h.journal(Ring(), 3);
    History::FollowJournal(h.settings);
    History::FollowJournal(h.settings);
    QList<HistoryEntry> all = h.entries();
    ASSERT_EQ(all.size(), 1) << "entered once";
    EXPECT_FALSE(all[0].outgoing);
    EXPECT_EQ(all[0].fields.text, QStringLiteral("Ring Brown at six"));
    EXPECT_EQ(all[0].fields.from, QStringLiteral("Brown"));
    EXPECT_EQ(all[0].fields.to, QStringLiteral("SMITH"));
    EXPECT_EQ(all[0].fields.date, QStringLiteral("02-01-2027"));
    EXPECT_EQ(all[0].closedAt, 0);
    EXPECT_FALSE(all[0].alarmSet);

    NoteEntry alarmed = *Journal::Read(ring.name);
    alarmed.alarm[0] = -1;
    Journal::Update(alarmed);
    h.journal(Lunch(), 4);
    History::FollowJournal(h.settings);
    all = h.entries();
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const HistoryEntry& e) {
        return e.fields.text.startsWith(QStringLiteral("Ring")) && e.alarmSet;
    }));

    SetTestClock(QDateTime(QDate(2027, 1, 2), QTime(10, 0)));
    Journal::Remove(ring.name);
    History::FollowJournal(h.settings);
    all = h.entries();
    ASSERT_EQ(all.size(), 2) << "closing a note keeps its entry";
    for (const HistoryEntry& e : all) {
        if (e.fields.text.startsWith(QStringLiteral("Ring")))
            EXPECT_EQ(e.closedAt, QDateTime(QDate(2027, 1, 2), QTime(10, 0)).toMSecsSinceEpoch());
        else
            EXPECT_EQ(e.closedAt, 0) << "still open";
    }

    // The journal's name used again for another message is another entry.
    NoteEntry again;
    again.name = ring.name;
    again.noteNumber = 9;
    again.record = Ring();
    again.source = {1, QStringLiteral("SMIT0001.LMI"), 9, 8, false};
    QFile(h.env.hostPath(Journal::EntryPath(ring.name)))
        .open(QIODevice::WriteOnly);  // Add picks a free name; this one is taken on purpose
    Journal::Update(again);
    History::FollowJournal(h.settings);
    EXPECT_EQ(h.entries().size(), 3);
}

// A viewer keeps the alarm in its entry when it is set and leaves the entry as its closed
// entry: an alarm set right before the close is entered, even by a follow that comes only
// once the history can be written again.
TEST(HistoryFollowsJournal, TakesTheAlarmOfANoteClosedRightAfterItWasSet)
{
    for (const bool lockedAtClose : {false, true}) {
        const std::string name = lockedAtClose ? "locked at the close" : "at the close";
        HistoryEnv h;
        const NoteEntry ring = h.journal(Ring(), 1);
        const NoteEntry lunch = h.journal(Lunch(), 2);
        History::FollowJournal(h.settings);
        NoteEntry alarmed = *Journal::Read(ring.name);
        alarmed.alarm[0] = -1;
        Journal::Update(alarmed);
        Journal::Close(ring.name);
        Journal::Close(lunch.name);
        ASSERT_EQ(Journal::ClosedNames().size(), 2) << name;

        sqlite3* other = nullptr;
        if (lockedAtClose) {
            History::Close();
            ASSERT_EQ(sqlite3_open(QFile::encodeName(h.databaseHost()).constData(), &other),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            History::FollowJournal(h.settings);  // nothing written
            EXPECT_EQ(Journal::ClosedNames().size(), 2) << name << ": kept for a later follow";
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        const QDateTime closed(QDate(2027, 1, 2), QTime(10, 0));
        SetTestClock(closed);
        History::FollowJournal(h.settings);
        const QList<HistoryEntry> all = h.entries();
        ASSERT_EQ(all.size(), 2) << name;
        for (const HistoryEntry& e : all) {
            EXPECT_EQ(e.closedAt, closed.toMSecsSinceEpoch()) << name;
            EXPECT_EQ(e.alarmSet, e.fields.text.startsWith(QStringLiteral("Ring"))) << name;
        }
        EXPECT_TRUE(Journal::ClosedNames().isEmpty()) << name << ": taken in, removed";
    }
}

// A note closed during the very fetch that took it has a closed entry before the history
// followed the journal; a closed entry the history took in already (the client ended before
// removing it) is that note again.
TEST(HistoryFollowsJournal, EntersANoteClosedBeforeItWasFollowedOnce)
{
    HistoryEnv h;
    const QDateTime closed(QDate(2027, 1, 2), QTime(10, 0));
    SetTestClock(closed);
    const NoteEntry ring = h.journal(Ring(), 1);
    const NoteEntry lunch = h.journal(Lunch(), 2);
    NoteEntry alarmed = *Journal::Read(ring.name);
    alarmed.alarm[0] = -1;
    Journal::Update(alarmed);
    Journal::Close(ring.name);
    Journal::Close(lunch.name);
    const QString kept = h.env.hostPath(QStringLiteral("C:\\VANTAMSG\\RING.END"));
    ASSERT_TRUE(QFile::copy(h.env.hostPath(Journal::ClosedPath(ring.name)), kept));

    History::FollowJournal(h.settings);
    QList<HistoryEntry> all = h.entries();
    ASSERT_EQ(all.size(), 2) << "each closed note entered";
    for (const HistoryEntry& e : all) {
        EXPECT_FALSE(e.outgoing);
        EXPECT_EQ(e.closedAt, closed.toMSecsSinceEpoch());
        EXPECT_EQ(e.alarmSet, e.fields.text.startsWith(QStringLiteral("Ring")));
    }
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const HistoryEntry& e) {
        return e.fields.text == QStringLiteral("Lunch at one")
               && e.fields.from == QStringLiteral("Jones");
    }));
    EXPECT_TRUE(Journal::ClosedNames().isEmpty()) << "taken in, removed";

    // The closed entry back, as a client ended right after entering it leaves it.
    ASSERT_TRUE(QFile::rename(kept, h.env.hostPath(Journal::ClosedPath(ring.name))));
    SetTestClock(closed.addSecs(60));
    History::FollowJournal(h.settings);
    History::FollowJournal(h.settings);
    all = h.entries();
    EXPECT_EQ(all.size(), 2) << "a note the history holds closed is not entered again";
    for (const HistoryEntry& e : all)
        EXPECT_EQ(e.closedAt, closed.toMSecsSinceEpoch()) << "its closing time kept";
    EXPECT_TRUE(Journal::ClosedNames().isEmpty());
}

TEST(HistoryFile, IsTheOwnersAloneAndKeepsAWriteAheadLog)
{
    HistoryEnv h;
    ::umask(022);
    h.journal(Ring(), 1);
    History::FollowJournal(h.settings);
    const QString path = h.databaseHost();
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/history.db")));
    EXPECT_TRUE(path.contains(QStringLiteral("/HISTORY/")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);
    const QString wal = path + QStringLiteral("-wal");
    if (QFileInfo::exists(wal)) {
        ASSERT_EQ(::stat(QFile::encodeName(wal).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST(HistorySettings, EnabledZeroKeepsNothing)
{
    HistoryEnv h;
    h.setHistoryKey(QStringLiteral("Enabled"), QStringLiteral("0"));
    h.journal(Ring(), 1);
    History::FollowJournal(h.settings);
    History::RecordSent(h.settings, Ring(), {2, "SMITH", "SMIT0002.LMI", 1, 0});
    EXPECT_FALSE(platform::PathExists(History::DatabaseDosPath()));
    Journal::Close(h.journal(Lunch(), 2).name);
    History::FollowJournal(h.settings);
    EXPECT_TRUE(Journal::ClosedNames().isEmpty()) << "no closed entry waits for a history";
}

TEST(HistorySettings, KeepDaysDropsOlderEntriesButNotOpenNotes)
{
    struct Case {
        const char* keepDays;  // nullptr: no key
        int kept;              // of the three sent entries: 400, 100 and 1 day old
    } cases[] = {{nullptr, 2}, {"30", 1}, {"0", 3}, {"1000", 3}, {"bogus", 2}};
    for (const Case& c : cases) {
        HistoryEnv h;
        if (c.keepDays)
            h.setHistoryKey(QStringLiteral("KeepDays"), QLatin1String(c.keepDays));
        const QDateTime now(QDate(2027, 1, 2), QTime(12, 0));
        for (int days : {400, 100, 1}) {
            SetTestClock(now.addDays(-days));
            History::RecordSent(h.settings, Ring(), {2, "SMITH", "SMIT0002.LMI", 1, 0});
        }
        SetTestClock(now.addDays(-500));
        h.journal(Lunch(), 1);
        History::FollowJournal(h.settings);  // an open note from long ago
        History::Close();                    // the client's next start prunes
        SetTestClock(now);
        History::FollowJournal(h.settings);
        const QList<HistoryEntry> all = h.entries();
        const auto sent =
            std::count_if(all.begin(), all.end(), [](const HistoryEntry& e) { return e.outgoing; });
        EXPECT_EQ(sent, c.kept) << "KeepDays=" << (c.keepDays ? c.keepDays : "(none)");
        EXPECT_EQ(all.size() - sent, 1) << "the open note stays";
    }
}

TEST(HistoryClear, ClearsAllButTheNotesStillOpen)
{
    HistoryEnv h;
    const NoteEntry closed = h.journal(Ring(), 1);
    h.journal(Lunch(), 2);
    History::RecordSent(h.settings, Ring(), {2, "SMITH", "SMIT0002.LMI", 1, 0});
    History::FollowJournal(h.settings);
    Journal::Remove(closed.name);
    History::FollowJournal(h.settings);
    ASSERT_EQ(h.entries().size(), 3);
    const Result<void> cleared = History::ClearHistory(h.settings);
    ASSERT_TRUE(cleared.ok()) << cleared.error().text.toStdString();
    const QList<HistoryEntry> left = h.entries();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].fields.text, QStringLiteral("Lunch at one"));
    History::FollowJournal(h.settings);
    EXPECT_EQ(h.entries().size(), 1) << "not entered again";
    // Nothing of what was cleared is left in the file.
    QFile db(h.databaseHost());
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    QByteArray bytes = db.readAll();
    QFile wal(h.databaseHost() + QStringLiteral("-wal"));
    if (wal.open(QIODevice::ReadOnly))
        bytes += wal.readAll();
    EXPECT_FALSE(bytes.contains("Ring Brown at six"));
}

// Bytes that are no history: each is moved aside under a name with the date, reported once,
// and a new history is started; the notes go on.
TEST(HistoryDamage, ADamagedFileIsMovedAsideAndANewOneStarted)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> spoil;
    } cases[] = {
        {"garbage",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(QByteArray(5000, '\x5a'));
         }},
        {"cut short",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             f.resize(f.size() / 2 > 1024 ? 1024 : 100);
         }},
        {"another program's database",
         [](const QString& p) {
             QFile::remove(p);
             sqlite3* db = nullptr;
             sqlite3_open(QFile::encodeName(p).constData(), &db);
             sqlite3_exec(db, "CREATE TABLE entry(x); CREATE TABLE other(y)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
        // Header versions no SQLite writes (found by the fuzz target): the file refuses every
        // write, though the folder and the file may be written.
        {"a header that forbids writing",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             f.seek(18);
             f.write(QByteArray("\x01\x03", 2));
         }},
        {"a header of an unknown read version",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             f.seek(18);
             f.write(QByteArray("\x5b\x01", 2));
         }},
        {"pages overwritten",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             const qint64 size = f.size();
             for (qint64 at = 4096; at < size; at += 4096) {
                 f.seek(at + 8);
                 f.write(QByteArray(200, '\xff'));
             }
         }},
    };
    for (const Case& c : cases) {
        HistoryEnv h;
        SetTestClock(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
        for (int k = 1; k <= 30; ++k)
            History::RecordSent(h.settings,
                                Record("Brown", QStringLiteral("message %1 ").arg(k).repeated(20)),
                                {2, "SMITH", "SMIT0002.LMI", int16_t(k), 0});
        History::Close();
        // Checkpointed into the main file, so that spoiling it reaches every page.
        {
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(h.databaseHost()).constData(), &db);
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr,
                         nullptr, nullptr);
            sqlite3_close(db);
        }
        c.spoil(h.databaseHost());

        h.journal(Ring(), 1);
        History::FollowJournal(h.settings);
        platform::RandomFile none;  // no receivers waited for: nothing read
        History::AfterFetch(h.settings, none);
        const QString notice = History::TakeDamageNotice();
        EXPECT_TRUE(notice.contains(QStringLiteral("history-2027-01-02.damaged")))
            << c.name << ": " << notice.toStdString();
        EXPECT_TRUE(History::TakeDamageNotice().isEmpty()) << c.name << ": reported once";
        EXPECT_TRUE(QFileInfo::exists(
            h.env.hostPath(QStringLiteral("C:\\VANTAMSG\\HISTORY\\history-2027-01-02.damaged"))))
            << c.name;
        const QList<HistoryEntry> all = h.entries();
        ASSERT_EQ(all.size(), 1) << c.name << ": the new history holds the open note";
        EXPECT_EQ(all[0].fields.text, QStringLiteral("Ring Brown at six"));
    }
}

TEST(HistoryDamage, ALockedHistoryStopsNothingAndCatchesUpLater)
{
    HistoryEnv h;
    h.journal(Ring(), 1);
    History::FollowJournal(h.settings);
    History::Close();
    // Another process holds the file's write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(h.databaseHost()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    h.journal(Lunch(), 2);
    History::FollowJournal(h.settings);  // returns after its short wait, nothing written
    History::RecordSent(h.settings, Lunch(), {2, "SMITH", "SMIT0002.LMI", 1, 0});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(h.entries().size(), 1);
    platform::RandomFile none;
    History::AfterFetch(h.settings, none);
    const QList<HistoryEntry> all = h.entries();
    EXPECT_EQ(all.size(), 3) << "the note from the journal and the send kept meanwhile";
    EXPECT_TRUE(History::TakeDamageNotice().isEmpty()) << "a lock is no damage";
}

// A history that cannot be written says so once in a run, however often it is tried, and
// once more in the next run.
TEST(HistoryDamage, AHistoryThatCannotBeWrittenIsLoggedOncePerRun)
{
    HistoryEnv h;
    h.env.writeFile(QStringLiteral("C:\\VANTAMSG\\HISTORY"), "in the way");
    CategoryWarnings log("vantamsg.history");
    const auto tryTwice = [&](int16_t slot) {
        h.journal(Ring(), slot);
        History::FollowJournal(h.settings);
        History::RecordSent(h.settings, Lunch(), {2, "SMITH", "SMIT0002.LMI", slot, 0});
        History::FollowJournal(h.settings);
    };
    tryTwice(1);
    tryTwice(2);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("the history cannot be written (")))
        << log.lines()[0].toStdString();
    History::Close();  // the run's end
    tryTwice(3);
    EXPECT_EQ(log.lines().size(), 2) << "the next run says it again";
    EXPECT_TRUE(History::TakeDamageNotice().isEmpty()) << "a file in the way is no damage";
}

// A workstation that only sends from the command line: each run a new process, the file open
// in no other one. The log is copied into the file as it grows, so that no run has to read
// a long log again, and every entry is there.
TEST(HistoryFile, RunsThatOnlySendKeepTheLogShort)
{
    HistoryEnv h;
    constexpr int Runs = 150;
    for (int k = 1; k <= Runs; ++k) {
        History::RecordSent(h.settings,
                            Record("Brown", QStringLiteral("message %1 ").arg(k).repeated(5)),
                            {2, "SMITH", "SMIT0002.LMI", int16_t(k % 1000), 0});
        History::Close();  // the run's end
    }
    const qint64 frame = 4096 + 24;
    const qint64 log = QFileInfo(h.databaseHost() + QStringLiteral("-wal")).size();
    EXPECT_LT(log, 200 * frame) << log / frame << " pages in the log after " << Runs << " runs";
    EXPECT_EQ(h.entries().size(), Runs);
}

// The client killed at each step of each kind of write: the file opens, and after the next
// start every entry is there once.
TEST(HistoryKill, AtEachWriteTheFileOpensAndNoEntryIsTwice)
{
    const char* steps[] = {"schema", "begin", "written", "commit-before", "commit-after"};
    // "closed-unentered": closed (with an alarm) before the history followed the journal;
    // "pruned": the daily pruning, the first write of a run that keeps days. The others keep
    // all, so that their kill lands on the write named.
    const char* writes[] = {"received",         "closed", "alarm-closed",
                            "closed-unentered", "sent",   "pruned"};
    for (const char* write : writes) {
        for (const char* step : steps) {
            HistoryEnv h;
            const bool fresh = QLatin1String(step) == QLatin1String("schema");
            const bool unentered = QLatin1String(write) == QLatin1String("closed-unentered");
            // A write that enters the note finds it new in the journal.
            const bool entersNote = QLatin1String(write) == QLatin1String("received") || unentered;
            if (fresh && !entersNote)
                continue;  // only the first write makes the schema
            if (QLatin1String(write) != QLatin1String("pruned"))
                h.setHistoryKey(QStringLiteral("KeepDays"), QStringLiteral("0"));
            NoteEntry ring;
            if (!entersNote)
                ring = h.journal(Ring(), 1);
            if (!fresh) {
                History::FollowJournal(h.settings);  // the file exists before the write
                History::Close();
            }
            if (entersNote)
                ring = h.journal(Ring(), 1);
            const bool alarm = QLatin1String(write) == QLatin1String("alarm-closed") || unentered;
            const bool closed = QLatin1String(write).endsWith(QLatin1String("closed")) || unentered;
            if (alarm) {
                NoteEntry alarmed = *Journal::Read(ring.name);
                alarmed.alarm[0] = -1;
                Journal::Update(alarmed);
            }
            if (closed)
                Journal::Close(ring.name);  // as the viewer closes it
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                platform::SeamChange steps(&platform::Seams::step, [step](const char* at) {
                    if (QLatin1String(at) == QLatin1String(step))
                        ::_exit(9);
                });
                if (QLatin1String(write) == QLatin1String("sent"))
                    History::RecordSent(h.settings,
                                        {{Lunch(), {2, "SMITH", "SMIT0002.LMI", 1, 0}},
                                         {Lunch(), {3, "JONES", "JONE0003.LMI", 1, 0}}});
                else
                    History::FollowJournal(h.settings);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            const std::string where = std::string(write) + " at " + step;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << where << ": not reached";

            HistoryStore check;
            ASSERT_TRUE(check.Open(h.databaseHost()).ok()) << where;
            check.Close();
            History::FollowJournal(h.settings);  // the next start
            History::FollowJournal(h.settings);
            const QList<HistoryEntry> all = h.entries();
            const auto received = std::count_if(all.begin(), all.end(),
                                                [](const HistoryEntry& e) { return !e.outgoing; });
            EXPECT_EQ(received, 1) << where;
            if (closed) {
                EXPECT_NE(all.value(0).closedAt, 0) << where;
                EXPECT_TRUE(Journal::ClosedNames().isEmpty()) << where;
            }
            if (alarm) {
                EXPECT_TRUE(all.value(0).alarmSet) << where;
            }
            if (QLatin1String(write) == QLatin1String("sent")) {
                const auto sent = all.size() - received;
                EXPECT_TRUE(sent == 0 || sent == 2)
                    << where << ": " << sent << " entries; a send's receivers all or none, once";
            }
        }
    }
}

}  // namespace
