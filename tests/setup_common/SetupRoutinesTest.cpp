// Directory and copy routines of the setup programs, on real files in a private environment.
#include "TestApplication.h"
#include "TestEnv.h"

#include "platform/drives/DosPath.h"
#include "platform/runtime/RunError.h"
#include "setup_common/DriveListBox.h"
#include "setup_common/CopyInstallFiles.h"
#include "setup_common/DirectoryRoutines.h"
#include "setup_common/SetupMessages.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// CreatePath's failures share this one text whatever the cause: a file in the way, an unmapped
// drive or an empty level.
const QString CreateFailure =
    QStringLiteral("Error While Attempting to Create Directories on Destination Drive.");

}  // namespace

// Success has a side effect that callers can rely on: the last level becomes the current directory
// and its drive the current drive. CurDir is upper-cased before comparing, so the check does not
// depend on the case in which the path is reported.
TEST(CreatePath, CreatesEveryLevelAndEndsThere)
{
    TestEnv env;
    env.mapDrive('H');
    ASSERT_TRUE(CreatePath(QStringLiteral("H:\\OFFICE\\VANTAMSG")).ok());
    EXPECT_TRUE(IsDirectory(QStringLiteral("H:\\OFFICE")));
    EXPECT_TRUE(IsDirectory(QStringLiteral("H:\\OFFICE\\VANTAMSG")));
    EXPECT_EQ(CurDrive(), QLatin1Char('H'));
    EXPECT_EQ(CurDir(QLatin1Char('H')).toUpper(), QStringLiteral("H:\\OFFICE\\VANTAMSG"));
    // Again, on levels that exist now: still true, no message.
    EXPECT_TRUE(CreatePath(QStringLiteral("H:\\OFFICE\\VANTAMSG\\")).ok());
    // Neither the first call nor the repeat with a trailing backslash may show a box, and the
    // mouse pointer must be back to Default afterwards.
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
    EXPECT_EQ(env.ui()->MousePointer(), Pointer::Default);
}

TEST(CreatePath, RootPathIsTrueWithoutCreatingAnything)
{
    TestEnv env;
    const QString host = env.mapDrive('H');
    EXPECT_TRUE(CreatePath(QStringLiteral("H:\\")).ok());
    // Looks at the host directory behind H: directly, so the check does not rest on the DOS path
    // routines under test.
    EXPECT_TRUE(QDir(host).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
}

TEST(CreatePath, FailuresGiveTheMessageAndKeepEarlierLevels)
{
    struct Case {
        const char* path;
        // Null where there is no level to look for, as on the unmapped drive; the check at the end
        // of the loop is then skipped.
        const char* keptLevel;
    };
    const Case cases[] = {
        {"H:\\ONE\\FILE\\THREE", "H:\\ONE"},  // second level exists as an ordinary file
        {"Q:\\VANTAMSG", nullptr},            // no such drive
        {"H:\\ONE\\\\TWO", "H:\\ONE"},        // an empty level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new environment for each case starts the boxes and beeps from nothing, which the exact
        // counts of 1 below depend on.
        TestEnv env;
        env.mapDrive('H');
        // Puts an ordinary file where the first case wants a directory. H:\ONE is therefore there
        // before CreatePath runs, and the later check shows that a failure does not remove it.
        env.writeFile(QStringLiteral("H:\\ONE\\FILE"), "not a directory");
        const Result<void> created = CreatePath(QString::fromLatin1(c.path));
        // An ASSERT, because error() is read next and has a meaning only for a failed result.
        ASSERT_FALSE(created.ok());
        EXPECT_TRUE(env.ui()->boxes.isEmpty()) << "the routine shows nothing itself";
        // CreatePath only returns the error; turning it into a box is a separate step left to the
        // caller. That is why boxes is empty before this call and holds one entry after it.
        ShowInstallationError(created.error());  // as both setups' fronts show it
        ASSERT_EQ(env.ui()->boxes.size(), 1);
        EXPECT_EQ(env.ui()->boxes[0].text, CreateFailure);
        EXPECT_EQ(env.ui()->boxes[0].title, QStringLiteral("Installation Error"));
        EXPECT_EQ(env.ui()->boxes[0].flags, MB::IconExclamation);
        EXPECT_EQ(env.ui()->beeps, 1);
        EXPECT_EQ(env.ui()->MousePointer(), Pointer::Default);
        if (c.keptLevel) {
            EXPECT_TRUE(IsDirectory(QString::fromLatin1(c.keptLevel)));
        }
        EXPECT_FALSE(env.exists(QStringLiteral("H:\\ONE\\FILE\\THREE")));
    }
}

TEST(EnterDirectory, OkOnlyWhenDriveAndDirectoryCanBeReached)
{
    TestEnv env;
    env.mapDrive('H');
    env.makeDir(QStringLiteral("H:\\VANTAMSG"));
    // The drive argument may be a whole drive list entry: from "h: [OFFICE]" the letter counts and
    // the label does no harm. Case does not matter either, since \VantaMsg reaches the directory
    // made as \VANTAMSG.
    EXPECT_TRUE(EnterDirectory(QStringLiteral("h: [OFFICE]"), QStringLiteral("\\VantaMsg")).ok());
    EXPECT_EQ(CurDir(QLatin1Char('H')).toUpper(), QStringLiteral("H:\\VANTAMSG"));
    // Three ways to fail: a missing directory on a good drive, a drive that is not mapped, and an
    // empty drive text. Only a nonzero number is required, so the particular error code is left
    // open.
    EXPECT_NE(EnterDirectory(QStringLiteral("h:"), QStringLiteral("\\NOPE")).error().number, 0);
    EXPECT_NE(EnterDirectory(QStringLiteral("q:"), QStringLiteral("\\VANTAMSG")).error().number, 0);
    EXPECT_NE(EnterDirectory(QString(), QStringLiteral("\\VANTAMSG")).error().number, 0);
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
}

TEST(GetSystemDir, IsTheSystemDirectoryWithBackslash)
{
    TestEnv env;
    // The closing backslash is part of the contract: file names are appended straight to this
    // result, as sys() does below.
    EXPECT_EQ(GetSystemDir(), SystemDir() + QLatin1Char('\\'));
}

TEST(IsSystemLibraryName, OnlyTheLastCharactersCount)
{
    struct Case {
        const char* name;
        bool library;
    };
    // The dot belongs to the ending, so plain "DLL" is no library, and case is ignored, so
    // "vbrun.dll" and "LIBX.SO" both are. An ending further inside the name does not count:
    // "X.DLL.TXT" ends in .TXT and "libx.so.1" in .1.
    const Case cases[] = {
        {"THREED.DLL", true}, {"vbrun.dll", true},  {"libthreed.so", true},
        {"LIBX.SO", true},    {"X.DLL.TXT", false}, {"libx.so.1", false},
        {"DLL", false},       {"README.DL", false}, {"kivora.exe", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSystemLibraryName(QString::fromLatin1(c.name)), c.library) << c.name;
}

// The source kit: ordinary files, libraries, and names that merely contain ".DLL" or ".so".
class CopyInstallFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        env.mapDrive('A');  // C: stays the environment's own, with C:\WINDOWS\SYSTEM
        env.makeDir(QStringLiteral("C:\\VANTAMSG"));
        // The kit has a file for each route: KIVORA.EXE, NOTES.DLL.TXT and libx.so.1 belong in the
        // destination, THREED.DLL and libtools.so in the system directory, and .directory is not
        // copied.
        env.writeFile(QStringLiteral("A:\\KIT\\KIVORA.EXE"), "client");
        env.writeFile(QStringLiteral("A:\\KIT\\THREED.DLL"), "new threed");
        env.writeFile(QStringLiteral("A:\\KIT\\libtools.so"), "new tools");
        env.writeFile(QStringLiteral("A:\\KIT\\NOTES.DLL.TXT"), "notes");
        env.writeFile(QStringLiteral("A:\\KIT\\libx.so.1"), "versioned");
        env.writeFile(QStringLiteral("A:\\KIT\\.directory"), "a desktop's hidden file");
    }
    QString sys(const char* name) const { return GetSystemDir() + QLatin1String(name); }
    TestEnv env;
};

TEST_F(CopyInstallFilesTest, LibrariesGoToTheSystemDirectoryOnlyWhenNotThere)
{
    // Old copies are planted in both places to set the two rules against each other: an existing
    // library in the system directory is kept, while an existing ordinary file in the destination
    // is overwritten.
    env.writeFile(sys("THREED.DLL"), "old threed");
    env.writeFile(QStringLiteral("C:\\VANTAMSG\\KIVORA.EXE"), "old client");
    ASSERT_TRUE(CopyInstallFiles(QStringLiteral("A:\\KIT"), QStringLiteral("C:\\VANTAMSG")).ok());

    EXPECT_EQ(env.readFile(sys("THREED.DLL")), "old threed");  // never replaced
    EXPECT_EQ(env.readFile(sys("libtools.so")), "new tools");
    EXPECT_EQ(env.readFile(QStringLiteral("C:\\VANTAMSG\\KIVORA.EXE")), "client");  // replaced
    EXPECT_EQ(env.readFile(QStringLiteral("C:\\VANTAMSG\\NOTES.DLL.TXT")), "notes");
    EXPECT_EQ(env.readFile(QStringLiteral("C:\\VANTAMSG\\libx.so.1")), "versioned");
    // A library goes to one place only. Even THREED.DLL, which was not copied to the system
    // directory because one was there, must not turn up in the destination instead.
    EXPECT_FALSE(env.exists(QStringLiteral("C:\\VANTAMSG\\THREED.DLL")));
    EXPECT_FALSE(env.exists(QStringLiteral("C:\\VANTAMSG\\libtools.so")));
    EXPECT_FALSE(env.exists(sys("NOTES.DLL.TXT")));
    EXPECT_FALSE(env.exists(QStringLiteral("C:\\VANTAMSG\\.directory"))) << "hidden files stay";

    // A second run leaves the system copies as the first one made them.
    env.writeFile(QStringLiteral("A:\\KIT\\libtools.so"), "newer tools");
    ASSERT_TRUE(
        CopyInstallFiles(QStringLiteral("A:\\KIT\\"), QStringLiteral("C:\\VANTAMSG\\")).ok());
    // The kit now holds "newer tools", but the first run already put libtools.so in the system
    // directory, so it counts as present and keeps "new tools". The trailing backslashes on both
    // paths make no difference.
    EXPECT_EQ(env.readFile(sys("libtools.so")), "new tools");
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
    EXPECT_EQ(env.ui()->MousePointer(), Pointer::Default);
}

TEST_F(CopyInstallFilesTest, EmptySourceIsTrueAndChangesNothing)
{
    env.makeDir(QStringLiteral("A:\\EMPTY"));
    env.writeFile(QStringLiteral("C:\\VANTAMSG\\KEEP.TXT"), "kept");
    EXPECT_TRUE(CopyInstallFiles(QStringLiteral("A:\\EMPTY"), QStringLiteral("C:\\VANTAMSG")).ok());
    // KEEP.TXT as the whole listing shows two things at once: nothing was added, and what was in
    // the destination was not cleared.
    EXPECT_EQ(QDir(env.hostPath(QStringLiteral("C:\\VANTAMSG"))).entryList(QDir::Files),
              QStringList{QStringLiteral("KEEP.TXT")});
}

TEST_F(CopyInstallFilesTest, AFailingCopyFailsAndKeepsTheFilesBefore)
{
    // A directory in the way of one file: the files listed before it are copied, none after.
    env.makeDir(QStringLiteral("C:\\VANTAMSG\\libx.so.1"));
    // The kit has to be taken in name order without regard to case: KIVORA.EXE, libtools.so,
    // libx.so.1, NOTES.DLL.TXT, THREED.DLL. In a case-sensitive order NOTES.DLL.TXT would come
    // before libx.so.1 and already be copied when the failure happens.
    const Result<void> copied =
        CopyInstallFiles(QStringLiteral("A:\\KIT"), QStringLiteral("C:\\VANTAMSG"), nullptr);
    EXPECT_FALSE(copied.ok());
    EXPECT_NE(copied.error().number, 0) << "the run-time error of the file in the way";
    EXPECT_EQ(env.readFile(QStringLiteral("C:\\VANTAMSG\\KIVORA.EXE")), "client");
    EXPECT_TRUE(env.exists(sys("libtools.so")));
    EXPECT_FALSE(env.exists(QStringLiteral("C:\\VANTAMSG\\NOTES.DLL.TXT")));
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
    // The pointer and the progress window have to be restored on the failing path too, not only
    // after a full copy.
    EXPECT_EQ(env.ui()->MousePointer(), Pointer::Default);
    // The progress window is gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("StatusDlg") && w->isVisible());
}

TEST(DriveListBox, ListsDrivesAsLetterColonAndLabel)
{
    App();
    TestEnv env;
    env.mapDrive('H');
    // The environment takes a drive's label from a file named after its letter. The line break
    // written below does not show up in the entry, which is expected as "h: [OFFICE]".
    QFile label(QDir(env.root()).filePath(QStringLiteral("drives/h.label")));
    ASSERT_TRUE(label.open(QIODevice::WriteOnly));
    label.write("OFFICE\n");
    label.close();
    // Must come before the box is constructed, because the box picks its first selection from the
    // current drive.
    ChDrive(QStringLiteral("H:"));
    DriveListBox box;
    QStringList entries;
    for (int i = 0; i < box.count(); ++i)
        entries << box.itemText(i);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("c:"), QStringLiteral("h: [OFFICE]")}));
    EXPECT_EQ(box.drive(), QStringLiteral("h: [OFFICE]"));  // starts at the current drive
    int changes = 0;
    // Connected after construction, so the counter sees only the changes made by setDrive.
    QObject::connect(&box, &DriveListBox::Change, [&] { ++changes; });
    // Only the letter selects: upper-case C with a label that no drive has still finds the entry
    // "c:".
    box.setDrive(QStringLiteral("C: [whatever]"));
    EXPECT_EQ(box.drive().left(2), QStringLiteral("c:"));
    EXPECT_EQ(changes, 1);
    box.setDrive(QStringLiteral("q:"));  // no such drive: unchanged
    EXPECT_EQ(box.drive().left(2), QStringLiteral("c:"));
}
