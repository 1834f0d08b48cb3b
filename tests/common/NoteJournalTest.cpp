/*
 * Runs the note journal against a scratch folder and checks both what its calls return and which
 * files they leave behind. An entry is added, which gives it its name; it may then be held by a
 * viewer, updated, closed or removed, and a scan lists the entries that still read. The tests
 * follow that path and also disturb it, with damaged files, a link, a blocked folder and a late
 * update. Disk order is watched through a hook on each sync, and the file writer is also tried on
 * its own.
 */
#include "common/NoteJournal.h"
#include "platform/files/AtomicFile.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/RunError.h"
#include "FileSteps.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The name stays unset here: Journal::Add fills it in, and the tests read it back from the same
// object.
NoteEntry Sample()
{
    NoteEntry e;
    e.noteNumber = 7;
    // The line break and the non-ASCII letter make ExpectSame fail if storing an entry loses
    // either of them.
    e.record = QStringLiteral(
        "tele@@BROWN@@SMITH@@0123@@45@@19 December 2026@@18:18@@Ann@@Call back\r\nsoon ä@@");
    e.source = {1, QStringLiteral("SMIT0001.LMI"), 5, 4, true};
    e.notify = false;
    e.viewer = 4711;
    e.alarm = {-1, -1, 10, 15, -1, 5, 2, 0, 3, 1};
    return e;
}

// Leaves the name out, so an entry can be compared with one that differs only in what Add called
// it. EXPECT rather than ASSERT lets one run report every field that differs.
void ExpectSame(const NoteEntry& a, const NoteEntry& b)
{
    EXPECT_EQ(a.noteNumber, b.noteNumber);
    EXPECT_EQ(a.record, b.record);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.notify, b.notify);
    EXPECT_EQ(a.viewer, b.viewer);
    EXPECT_EQ(a.alarm, b.alarm);
}

class JournalTest : public ::testing::Test {
protected:
    // Journal::Dir() is a DOS path; QDir and QFileInfo need the host's path for the same folder.
    QString hostDir() const { return env.hostPath(Journal::Dir()); }
    // Googletest builds a new fixture for each test, so each one starts with its own environment.
    TestEnv env;
};

TEST_F(JournalTest, EntriesKeepEveryFieldAndGetNamesNoEntryHas)
{
    NoteEntry a = Sample(), b = Sample();
    Journal::Add(a);
    // A different note number tells the two entries apart, so the checks on the scan below also
    // prove that it lists them in the order they were added.
    b.noteNumber = 8;
    Journal::Add(b);
    EXPECT_NE(a.name, b.name);
    const JournalScan scan = Journal::Scan();
    ASSERT_EQ(scan.entries.size(), 2);
    EXPECT_TRUE(scan.keptAside.isEmpty());
    ExpectSame(scan.entries[0], a);
    ExpectSame(scan.entries[1], b);

    // Sample sets this value to -1, so reading back 0 proves that Update reached the disk.
    a.alarm[0] = 0;
    Journal::Update(a);
    ExpectSame(*Journal::Read(a.name), a);
    Journal::Remove(a.name);
    Journal::Remove(a.name);  // gone already: no error
    ASSERT_EQ(Journal::Scan().entries.size(), 1);
    // Leftovers of a replaced entry never stay beside it.
    EXPECT_EQ(QDir(hostDir()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(JournalTest, AClosedEntryKeepsItsLastStateAndItsNameUntilTheHistoryTookItIn)
{
    NoteEntry a = Sample();
    Journal::Add(a);
    NoteHold hold;
    // 4711 is already the viewer in Sample. Taking the entry writes the viewer's id into it, so
    // with another number the comparison with a at the end of the closed part would fail.
    ASSERT_EQ(hold.TakeEntry(a.name, 4711).outcome, NoteTake::Held);
    // Closed while the hold is still in place, as a viewer does it; the hold goes afterwards.
    Journal::Close(a.name);
    Journal::Close(a.name);  // closed already: no error
    hold.Release();
    EXPECT_FALSE(Journal::Exists(a.name));
    EXPECT_EQ(Journal::Count(), 0) << "no open note";
    EXPECT_TRUE(Journal::Scan().entries.isEmpty());
    // The temporary NoteHold ends with this statement, so nothing stays held for the steps that
    // follow.
    EXPECT_EQ(NoteHold().TakeEntry(a.name, 4712).outcome, NoteTake::Closed) << "never shown again";
    EXPECT_EQ(Journal::ClosedNames(), QStringList{a.name});
    ExpectSame(*Journal::ReadClosed(a.name), a);

    // Added while the closed entry still exists, since that is the moment when its name could be
    // given out twice.
    NoteEntry b = Sample();
    Journal::Add(b);
    EXPECT_NE(b.name, a.name) << "a closed entry's name is not given again while it is there";
    Journal::RemoveClosed(a.name);
    Journal::RemoveClosed(a.name);  // gone already: no error
    EXPECT_TRUE(Journal::ClosedNames().isEmpty());
    // QDir::Hidden is included so that a leftover with a hidden name would show up too. Neither
    // the closed entry nor its lock partner may remain.
    EXPECT_EQ(QDir(hostDir()).entryList(QDir::Files | QDir::Hidden),
              QStringList{b.name + QStringLiteral(".NOT")});
}

TEST_F(JournalTest, DamagedFilesAreKeptAsideOnceAndTheRestStillReads)
{
    NoteEntry good = Sample();
    Journal::Add(good);
    // A well-formed entry as bytes. Three of the cases below spoil one spot in a copy of it, so
    // each refusal has a single cause.
    const QByteArray whole = Journal::Format(Sample());
    // The length of 11 must be given because the first byte is zero: built from the pointer alone,
    // the array would be empty and repeat the empty case.
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"00000101", whole.left(whole.size() - 3)},                       // cut
        {"00000102", QByteArray("\x00\xff\x13\x37 binary", 11)},          // binary
        {"00000103", QByteArray(whole).replace("note 1\n", "note 9\n")},  // other version
        {"00000104", QByteArray()},                                       // empty
        {"00000105", QByteArray(whole).replace("note=7", "note=x")},      // bad field
    };
    for (const auto& d : damaged)
        env.writeFile(Journal::EntryPath(QString::fromLatin1(d.name)), d.bytes);

    const JournalScan first = Journal::Scan();
    ASSERT_EQ(first.entries.size(), 1);
    ExpectSame(first.entries[0], good);
    ASSERT_EQ(first.keptAside.size(), int(std::size(damaged)));
    // Pairs the files by index, which works because the names in the table ascend and the scan
    // reports them in that order.
    for (int i = 0; i < first.keptAside.size(); ++i) {
        EXPECT_TRUE(first.keptAside[i].startsWith(Journal::Dir() + QStringLiteral("\\DAMAGED\\")));
        EXPECT_EQ(env.readFile(first.keptAside[i]), damaged[i].bytes) << "kept byte for byte";
    }
    // The first scan moved the bad files out of the way, so this one meets the good entry alone.
    const JournalScan second = Journal::Scan();
    EXPECT_EQ(second.entries.size(), 1);
    EXPECT_TRUE(second.keptAside.isEmpty()) << "reported once";
}

TEST_F(JournalTest, AnUnwritableFolderRefusesTheEntryAndLeavesNothing)
{
    env.makeDir(QStringLiteral("C:\\VANTAMSG"));
    // A plain file takes the folder's place, so the folder can't be created and Add has to fail.
    env.writeFile(Journal::Dir(), "a file where the folder belongs");
    NoteEntry e = Sample();
    EXPECT_THROW(Journal::Add(e), RunError);
    EXPECT_EQ(env.readFile(Journal::Dir()), QByteArray("a file where the folder belongs"));
    // Scanning without a folder gives an empty result and doesn't throw.
    EXPECT_TRUE(Journal::Scan().entries.isEmpty());
}

TEST_F(JournalTest, AHeldEntryIsShownUntilItsHolderLetsGo)
{
    NoteEntry e = Sample();
    Journal::Add(e);
    EXPECT_FALSE(Journal::IsShown(e.name));
    {
        NoteHold hold;
        hold.Take(e.name);
        EXPECT_TRUE(Journal::IsShown(e.name));
        // The second hold is in the same process, so the refusal can't depend on the holder being
        // another program.
        NoteHold second;
        EXPECT_THROW(second.Take(e.name), RunError) << "one viewer per note";
    }
    // No Release was called: the end of the block destroyed the hold, and that alone let the entry
    // go.
    EXPECT_FALSE(Journal::IsShown(e.name));
}

// An entry reaches the disk under a name of its own before it takes the entry's name, and the
// folder after, so a power cut leaves the old entry or the new one, never a part or none.
TEST_F(JournalTest, AnEntryIsSyncedBeforeItsRenameAndTheFolderAfter)
{
    NoteEntry e = Sample();
    FileSteps steps;
    QString entryPath;
    QStringList held;  // what the entry's name held at each sync
    // Runs at each sync, before the write goes on, and so sees what a power cut at that moment
    // would leave.
    steps.atSync = [&](const QString& dosPath) {
        // Add picks the name, so the path has to be caught here. The folder's sync comes later
        // with another path and still uses the one remembered.
        if (dosPath.endsWith(QStringLiteral(".NOT")))
            entryPath = dosPath;
        held << (!entryPath.isEmpty() && QFile::exists(env.hostPath(entryPath))
                     ? QString::fromUtf8(env.readFile(entryPath))
                     : QStringLiteral("nothing"));
        return 0;
    };
    Journal::Add(e);
    const QString name = e.name + QStringLiteral(".NOT");
    // FileSteps lists the steps in the order they happened: first the file, then the folder that
    // holds its name.
    EXPECT_EQ(steps.steps, QStringList({"sync " + name, "sync NOTES"}));
    // At the first sync the entry's name does not exist yet; at the second it holds the whole
    // entry. The rename therefore took place between the two.
    EXPECT_EQ(held, QStringList({"nothing", QString::fromUtf8(Journal::Format(e))}));

    // A changed entry: the old one stands while the new one is synced.
    const QString before = held.last();
    steps.steps.clear();
    held.clear();
    // Changes the stored text, so that the old and the new state can be told apart in held.
    e.viewer = 4712;
    Journal::Update(e);
    EXPECT_EQ(steps.steps, QStringList({"sync " + name, "sync NOTES"}));
    EXPECT_EQ(held, QStringList({before, QString::fromUtf8(Journal::Format(e))}));
}

TEST(AtomicFileTest, ReplacesWholeFilesAndRefusesLinksAndFolders)
{
    TestEnv env;
    env.makeDir(QStringLiteral("C:\\T"));
    platform::WriteFileAtomically(QStringLiteral("C:\\T\\A.TXT"), "one");
    // The same file spelled in lower case: it must be replaced, not joined by a second file on a
    // host that tells case apart.
    platform::WriteFileAtomically(QStringLiteral("c:\\t\\a.txt"), "two");
    EXPECT_EQ(env.readFile(QStringLiteral("C:\\T\\A.TXT")), QByteArray("two"));
    // The link points to a file that doesn't exist. A writer that followed it would create that
    // file, which the check after the throw would notice.
    QFile::link(env.scratch() + QStringLiteral("/outside"),
                env.hostPath(QStringLiteral("C:\\T\\L.TXT")));
    EXPECT_THROW(platform::WriteFileAtomically(QStringLiteral("C:\\T\\L.TXT"), "x"), RunError);
    EXPECT_FALSE(QFile::exists(env.scratch() + QStringLiteral("/outside")));
    EXPECT_THROW(platform::WriteFileAtomically(QStringLiteral("C:\\T"), "x"), RunError);
    // Caught by hand because the error number matters here, which EXPECT_THROW can't check.
    try {
        platform::WriteFileAtomically(QStringLiteral("C:\\NOWHERE\\A.TXT"), "x");
        ADD_FAILURE() << "written into a missing folder";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), RunErr::PathNotFound);
    }
    platform::RenameFile(QStringLiteral("C:\\T\\A.TXT"), QStringLiteral("C:\\T\\B.TXT"));
    EXPECT_EQ(env.readFile(QStringLiteral("C:\\T\\B.TXT")), QByteArray("two"));
    // The first rename used up A.TXT. It is written again so that the next rename has a source and
    // can fail only because B.TXT is taken.
    platform::WriteFileAtomically(QStringLiteral("C:\\T\\A.TXT"), "new");
    EXPECT_THROW(
        platform::RenameFile(QStringLiteral("C:\\T\\A.TXT"), QStringLiteral("C:\\T\\B.TXT")),
        RunError)
        << "replaces none";
    EXPECT_EQ(env.readFile(QStringLiteral("C:\\T\\B.TXT")), QByteArray("two"));
}

}  // namespace

// What a journal can hold besides sound entries: a link where an entry belongs is put aside
// like any damaged entry (the file it points to untouched), and partners left without their
// entry go while nobody holds them.
TEST_F(JournalTest, LinksArePutAsideAndPartnersWithoutEntriesRemoved)
{
    NoteEntry kept = Sample();
    Journal::Add(kept);
    const QString outside = env.scratch() + QStringLiteral("/outside.txt");
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("not a note");
    // Closing flushes the text to disk before the scan, so the later comparison sees the full
    // content.
    target.close();
    ASSERT_TRUE(QFile::link(outside, env.hostPath(Journal::EntryPath("00000050"))));
    env.writeFile(Journal::LockPath("00000051"), "");  // its entry was put aside or closed
    env.writeFile(Journal::LockPath("00000052"), "");
    NoteHold closing;  // a viewer half-way through its close still holds this one
    // Take works on a name alone: 00000052 has a lock file but no entry.
    closing.Take("00000052");

    const JournalScan scan = Journal::Scan();
    ASSERT_EQ(scan.entries.size(), 1);
    ASSERT_EQ(scan.keptAside.size(), 1);
    EXPECT_TRUE(scan.keptAside[0].startsWith(Journal::Dir() + QStringLiteral("\\DAMAGED\\")));
    // The link itself was moved, not a copy of what it points to, hence the check with isSymLink.
    EXPECT_TRUE(QFileInfo(hostDir() + QStringLiteral("/DAMAGED/00000050.000")).isSymLink());
    EXPECT_FALSE(QFileInfo(hostDir() + QStringLiteral("/00000050.NOT")).isSymLink());
    QFile again(outside);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("not a note"));
    EXPECT_FALSE(QFileInfo::exists(env.hostPath(Journal::LockPath("00000051"))));
    EXPECT_TRUE(QFileInfo::exists(env.hostPath(Journal::LockPath("00000052")))) << "held";
    EXPECT_TRUE(Journal::Scan().keptAside.isEmpty()) << "reported once";

    // An entry removed by its closing viewer is never written again by a late update.
    NoteHold viewer;
    ASSERT_EQ(viewer.TakeEntry(kept.name, 99).outcome, NoteTake::Held);
    EXPECT_EQ(Journal::Read(kept.name)->viewer, 99) << "the viewer's id written under its hold";
    // A copy from before the removal, as a slow writer would still have it in memory.
    const NoteEntry stale = *Journal::Read(kept.name);
    Journal::Remove(kept.name);
    viewer.Release();
    EXPECT_THROW(Journal::Update(stale), RunError);
    EXPECT_FALSE(Journal::Exists(kept.name));
    // The one file left is the partner that closing still holds; the lock of the removed entry
    // went as well.
    EXPECT_EQ(QDir(hostDir()).entryList(QDir::Files | QDir::Hidden), QStringList({"00000052.LCK"}))
        << "nothing left of the update";

    // A viewer named an entry that is gone takes nothing and leaves no partner.
    EXPECT_EQ(viewer.TakeEntry(kept.name, 99).outcome, NoteTake::Closed);
    EXPECT_FALSE(viewer.Held());
    EXPECT_FALSE(QFileInfo::exists(env.hostPath(Journal::LockPath(kept.name))));
}
