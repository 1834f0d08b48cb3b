/*
 * Tests the shared helpers for retries, DOS paths, text, message boxes and window placement. Most
 * cases are tables of inputs and expected results run through one loop. TestEnv stands in for the
 * drives and the user interface, recording boxes and beeps, so the tests can read what a user
 * would have seen. Retries are tested from two sides: how often a step is called, also against a
 * lock held by another process, and how long the pauses between calls are.
 */
#include "common/Utilities.h"
#include "common/gui/WindowPlacement.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/Windows.h"
#include "LockHolder.h"
#include "TestApplication.h"
#include "TestEnv.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace {

// One call of IsValidPath. drive is the default for a path that names none, and result is null
// where valid is false, so it may be read only for valid cases.
struct PathCase {
    const char* path;
    const char* drive;
    bool valid;
    const char* result;  // the path as the call leaves it (valid cases)
};

// A step that fails `failures` times with `error` and then succeeds: RetryStep tries it once and
// repeats it up to `limit` times, only on 70 when asked to, and keeps the last error.
TEST(RetryStep, TriesOnceAndThenAtMostTheLimitMore)
{
    // The calls expected are the smaller of failures + 1 and limit + 1, except that onlyLockErrors
    // stops at the first error other than 70. With limit 3 and 3 failures the fourth call
    // succeeds; with limit 0 and 1 failure there is no second call.
    struct Case {
        int limit;
        bool onlyLockErrors;
        int error;
        int failures;  // before the step succeeds; 1000: never
        bool succeeds;
        int calls;
    };
    const Case cases[] = {
        {0, false, RunErr::PermissionDenied, 1000, false, 1},
        {1, false, RunErr::PermissionDenied, 1000, false, 2},
        {3, false, RunErr::PermissionDenied, 1000, false, 4},
        {50, false, RunErr::PermissionDenied, 1000, false, 51},
        {3, false, 53, 1000, false, 4},
        {3, true, RunErr::PermissionDenied, 1000, false, 4},
        {3, true, 53, 1000, false, 1},  // only locks are waited for
        {3, false, RunErr::PermissionDenied, 0, true, 1},
        {3, false, RunErr::PermissionDenied, 3, true, 4},  // the last retry succeeds
        {0, false, RunErr::PermissionDenied, 1, false, 1},
    };
    for (const Case& c : cases) {
        // The loop runs many cases through the same checks; this puts the case's values into a
        // failure message.
        SCOPED_TRACE(testing::Message()
                     << "limit " << c.limit << (c.onlyLockErrors ? ", locks only" : "")
                     << ", error " << c.error << ", failures " << c.failures);
        int calls = 0;
        const Result<void> done = RetryStep(
            [&] {
                // Counts first and then compares, so 3 failures throw on calls 1 to 3 and call 4
                // returns.
                if (++calls <= c.failures)
                    throw RunError(c.error, QStringLiteral("X"));
            },
            c.limit, c.onlyLockErrors);
        EXPECT_EQ(done.ok(), c.succeeds);
        EXPECT_EQ(calls, c.calls);
        if (!done.ok()) {
            // The result has to carry both the number and the text of the error that was thrown,
            // not just the fact of failure.
            EXPECT_EQ(done.error().number, c.error);
            EXPECT_EQ(done.error().text, RunError(c.error, QStringLiteral("X")).text());
        }
    }
}

// A record that another process holds for good: each retry waits for it through its pause,
// and the step gives up after as many tries as the limit allows, with 70; once let go, the
// first try takes it.
TEST(RetryStep, ARecordHeldElsewhereForGoodGivesUpAfterTheSameTries)
{
    TestEnv env;
    env.mapDrive('H');
    const QString list = QStringLiteral("H:\\VANTAMSG\\USERS.LMF");
    // Three records of 45 bytes, so the record that both sides lock lies within the file.
    env.writeFile(list, QByteArray(45 * 3, 'u'));
    LockHolder holder([&] {
        // Static, so that the file stays open and the record locked after this function has
        // returned; a local one would be closed at once.
        static RandomFile held;
        held.Open(list, 45);
        held.Lock(2);
    });
    // Without a working holder the lock would succeed, and the checks below would fail for the
    // wrong reason.
    ASSERT_TRUE(holder.ok());
    RandomFile file;
    file.Open(list, 45);
    int calls = 0;
    auto lockWithRetries = [&](int limit) {
        // Reset on each run, so that calls counts the tries of the latest limit only.
        calls = 0;
        return RetryStep(
            [&] {
                ++calls;
                file.Lock(2);
            },
            limit, false);
    };
    for (int limit : {0, 1, 3}) {
        const Result<void> locked = lockWithRetries(limit);
        ASSERT_FALSE(locked.ok());
        EXPECT_EQ(calls, limit + 1) << limit;
        EXPECT_EQ(locked.error().number, RunErr::PermissionDenied) << limit;
    }
    holder.release();
    // Uses the same open file as the failed runs, so giving up must leave it fit for another try.
    EXPECT_TRUE(lockWithRetries(3).ok());
    EXPECT_EQ(calls, 1);
}

TEST(IsValidPath, NormalisesAcceptedAndRejectsBadPaths)
{
    TestEnv env;
    // H: is mapped and Q: is not, which is why Q: fails below both in the path and as the default
    // drive.
    env.mapDrive('H');
    env.makeDir(QStringLiteral("H:\\A1.TXT\\B_C"));
    // An accepted path comes back with a drive, a leading and a closing backslash, without outer
    // blanks and with its case kept: "C:MSGDIR" becomes "C:\MSGDIR\". Names are limited to eight
    // characters and three after a single dot. A path that starts with neither a drive nor a
    // backslash is refused.
    const PathCase cases[] = {
        {"c:\\msg", "C:", true, "c:\\msg\\"},
        {"\\MSGDIR", "C:", true, "C:\\MSGDIR\\"},
        {"C:", "C:", true, "C:\\"},
        {"C:\\", "C:", true, "C:\\"},
        {"C:MSGDIR", "C:", true, "C:\\MSGDIR\\"},
        {"  H:\\VANTAMSG\\  ", "C:", true, "H:\\VANTAMSG\\"},
        {"H:\\A1.TXT\\B_C\\{X}~", "C:", true, "H:\\A1.TXT\\B_C\\{X}~\\"},
        {"C:\\EIGHTCHR.ABC", "C:", true, "C:\\EIGHTCHR.ABC\\"},
        {"MSGDIR\\SUB", "C:", false, nullptr},
        {"C:\\MY DIR", "C:", false, nullptr},
        {"C:\\LONGNAME9", "C:", false, nullptr},
        {"C:\\NAME.TEXT", "C:", false, nullptr},
        {"C:\\NINECHARS.TX", "C:", false, nullptr},
        {"C:\\A.B.C", "C:", false, nullptr},
        {"C:\\A\\\\B", "C:", false, nullptr},
        {"C:\\A+B", "C:", false, nullptr},
        {"C:\\A*", "C:", false, nullptr},
        {"C:\\A?", "C:", false, nullptr},
        {"Q:\\MSG", "C:", false, nullptr},
        {"\\MSG", "Q:", false, nullptr},
    };
    for (const PathCase& c : cases) {
        // IsValidPath rewrites its argument, so each case works on a fresh string.
        QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(IsValidPath(path, QString::fromLatin1(c.drive)), c.valid) << c.path;
        if (c.valid) {
            EXPECT_EQ(path, QString::fromLatin1(c.result)) << c.path;
        }
    }
    // A bad path only returns false. A box is shown for a bad default drive, which the caller got
    // wrong and not the user.
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
}

TEST(IsValidPath, MakesThePathsDriveCurrent)
{
    TestEnv env;
    env.mapDrive('H');
    // The default passed below is C:, so ending on H: shows that the path's own drive wins.
    QString path = QStringLiteral("H:\\DATA");
    ASSERT_TRUE(IsValidPath(path, QStringLiteral("C:")));
    EXPECT_EQ(CurDrive().toUpper(), QLatin1Char('H'));
}

TEST(IsValidPath, BadDriveArgumentShowsSetupKitError)
{
    TestEnv env;
    for (const char* drive : {"C", "C: [SYSTEM]", "CC"}) {
        // The boxes add up over the loop; clearing them lets each round expect exactly one.
        env.ui()->clear();
        QString path = QStringLiteral("  \\MSG  ");
        EXPECT_FALSE(IsValidPath(path, QString::fromLatin1(drive)));
        EXPECT_EQ(path, QStringLiteral("\\MSG")) << "only the blanks are removed";
        ASSERT_EQ(env.ui()->boxes.size(), 1);
        const RecordingUi::Box& box = env.ui()->boxes.first();
        EXPECT_EQ(box.text, QStringLiteral("Bad default drive parameter specified in IsValidPath "
                                           "Function.  You passed,  \"")
                                + QString::fromLatin1(drive)
                                + QStringLiteral("\".  Must be one drive letter and \":\".  For "
                                                 "example, \"C:\", \"D:\"..."));
        EXPECT_EQ(box.title, QStringLiteral("Setup Kit Error"));
        // Masked because the flags may hold other bits, such as those for the buttons.
        EXPECT_EQ(box.flags & MB::IconInformation, MB::IconInformation);
    }
}

TEST(FileExists, OnlyForFilesThatOpen)
{
    TestEnv env;
    env.writeFile(QStringLiteral("C:\\MSG\\A.TXT"), "x");
    EXPECT_TRUE(FileExists(QStringLiteral("C:\\MSG\\A.TXT")));
    EXPECT_TRUE(FileExists(QStringLiteral("c:\\msg\\a.txt")));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\MSG\\B.TXT")));
    // A folder exists but can't be opened as a file, so it counts as missing, with or without the
    // closing backslash.
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\MSG")));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\MSG\\")));
    // An unmapped drive gives false here, not an error for the caller to handle.
    EXPECT_FALSE(FileExists(QStringLiteral("Q:\\A.TXT")));
    EXPECT_FALSE(FileExists(QString()));
}

TEST(StripTrailing, CutsBlanksAndNuls)
{
    // Three letters, a zero character and 124 blanks make 128 characters, so both kinds of filler
    // have to be cut in one go.
    const QString profileBuffer = QStringLiteral("abc") + QChar(0) + QString(124, QLatin1Char(' '));
    // Only blanks and zero characters are cut, and only at the end. In "  a b \t " the last blank
    // goes, and the tab then stops the cutting, so the blank before it stays.
    const QString cases[][2] = {
        {profileBuffer, QStringLiteral("abc")},
        {QString(128, QLatin1Char(' ')), QString()},
        {QString(), QString()},
        {QStringLiteral("  a b \t "), QStringLiteral("  a b \t")},
        {QString(3, QChar(0)), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripTrailing(c[0]), c[1]);
}

TEST(MessageRoutines, FileErrorAddsTheNameForPathErrorsOnly)
{
    TestEnv env;
    const QString file = QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF");
    for (int n : {52, 53, 64, 75, 76, 70, 61}) {
        env.ui()->clear();
        ShowFileErrorMessage(n, file, QStringLiteral("Message Error"));
        // 70 and 61 are the two numbers in the list whose message stands without the file name.
        const bool withName = n != 70 && n != 61;
        ASSERT_EQ(env.ui()->boxes.size(), 1);
        EXPECT_EQ(env.ui()->boxes[0].text,
                  withName ? Error(n) + QStringLiteral("\r") + file : Error(n));
        EXPECT_EQ(env.ui()->boxes[0].title, QStringLiteral("Message Error"));
        EXPECT_EQ(env.ui()->boxes[0].flags & MB::IconExclamation, MB::IconExclamation);
        // The events are kept in order: the beep has to sound before the box opens, since the box
        // waits for the user.
        EXPECT_EQ(env.ui()->events,
                  QStringList({QStringLiteral("beep"), QStringLiteral("box:Message Error")}));
    }
}

TEST(MessageRoutines, ShareMessage)
{
    TestEnv env;
    ShowShareMessage(QStringLiteral("Peluda"));
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(env.ui()->boxes[0].text,
              QStringLiteral("You must run SHARE.EXE before running this application. Please Exit "
                             "the application and Exit Windows and run SHARE.EXE. Do not shell to "
                             "DOS and run SHARE.EXE or you may not be able to run other programs "
                             "until you reboot."));
    EXPECT_EQ(env.ui()->boxes[0].title, QStringLiteral("Peluda"));
    EXPECT_EQ(env.ui()->beeps, 1);
}

TEST(MessageRoutines, StartErrorAdvisesOrNamesTheProgram)
{
    TestEnv env;
    const QString prog = QStringLiteral("C:\\VANTAMSG\\lumeta.exe");
    // Three endings: advice for 7, the program's path for 52, 53, 64 and 76, and nothing for 75
    // and 70. Here 75 goes without a name, although ShowFileErrorMessage adds one for it.
    const struct {
        int n;
        QString tail;
    } cases[] = {
        {7, QStringLiteral("Please close one or more applications.")},
        {53, prog},
        {52, prog},
        {64, prog},
        {76, prog},
        {75, QString()},
        {70, QString()},
    };
    for (const auto& c : cases) {
        env.ui()->clear();
        ShowStartErrorMessage(c.n, prog, QStringLiteral("Message Error"));
        ASSERT_EQ(env.ui()->boxes.size(), 1);
        EXPECT_EQ(env.ui()->boxes[0].text, QStringLiteral("While trying to display a message\r")
                                               + Error(c.n) + QStringLiteral(" encountered.\r")
                                               + c.tail);
        EXPECT_EQ(env.ui()->beeps, 1);
    }
}

TEST(WindowPlacement, CentreOnScreenEndsWithTheDefaultPointer)
{
    // Qt needs its application object before the first QWidget is built.
    App();
    TestEnv env;
    QWidget w;
    SetWindowTwips(&w, QRect(0, 0, 3000, 1500));
    // Set to something other than the default first, or the pointer check would pass even if
    // nothing reset it.
    env.ui()->SetMousePointer(Pointer::Hourglass);
    CentreOnScreen(&w);
    EXPECT_EQ(env.ui()->MousePointer(), Pointer::Default);
    const QRect r = WindowTwips(&w);
    // The screen is 9600 by 7200 twips, so the window lands at 4800 - 1500 = 3300 and 3600 - 750 =
    // 2850.
    EXPECT_EQ(r.left(), 9600 / 2 - 3000 / 2);
    EXPECT_EQ(r.top(), 7200 / 2 - 1500 / 2);
}

TEST(WindowPlacement, CentreOverKeepsTheDialogOnTheScreen)
{
    App();
    TestEnv env;
    const QRect screen = env.ui()->screen;
    QWidget parent, child, big;
    SetWindowTwips(&parent, QRect(1500, 1500, 6000, 4500));
    SetWindowTwips(&child, QRect(0, 0, 3000, 1500));
    // Larger than the screen both ways, for the last case, where no position can show the whole
    // window.
    SetWindowTwips(&big, QRect(0, 0, screen.width() + 3000, screen.height() + 1500));
    CentreOver(&parent, &child);
    // The parent's centre is at 1500 + 3000 = 4500 across and 1500 + 2250 = 3750 down. Taking off
    // half the child, 1500 and 750, gives 3000 for both.
    EXPECT_EQ(WindowTwips(&child).topLeft(), QPoint(3000, 3000));
    // Over a note near each edge of the screen: moved back until it is whole on the screen.
    SetWindowTwips(&parent, QRect(-2000, screen.height() - 500, 2000, 1000));
    CentreOver(&parent, &child);
    // Centred, the child would start at -2500 across and 750 above the lower edge. It is moved to
    // 0 and up until its height of 1500 fits.
    EXPECT_EQ(WindowTwips(&child).topLeft(), QPoint(0, screen.height() - 1500));
    SetWindowTwips(&parent, QRect(screen.width() - 500, -3000, 3000, 1000));
    CentreOver(&parent, &child);
    // The opposite corner: 500 short of the right edge and at -3250 down before it is moved back.
    EXPECT_EQ(WindowTwips(&child).topLeft(), QPoint(screen.width() - 3000, 0));
    // Larger than the screen: its top left corner stays visible.
    CentreOver(&parent, &big);
    EXPECT_EQ(WindowTwips(&big).topLeft(), QPoint(0, 0));
}

// A step refused for microseconds is retried at once; one refused for good gives up after
// `limit` ShortPauses in all, as it always did.
TEST(RetryPauses, StartShortDoubleAndKeepTheWholePatience)
{
    // Pauses double from 500 up to a ceiling of 20000, and the last one takes whatever is left of
    // limit times 20000. For limit 3 that is 60000 - 500 - 1000 = 58500; for limit 8 the first
    // seven add up to 51500, which leaves 108500.
    const struct {
        int limit;
        std::vector<long> pauses;  // microseconds before retry 1, 2, ...
    } cases[] = {
        {1, {20000}},
        {2, {500, 39500}},
        {3, {500, 1000, 58500}},
        {8, {500, 1000, 2000, 4000, 8000, 16000, 20000, 108500}},
    };
    for (const auto& c : cases) {
        std::vector<long> got;
        for (int k = 1; k <= c.limit; ++k)
            got.push_back(RetryPauseMicros(k, c.limit));
        EXPECT_EQ(got, c.pauses) << c.limit;
    }
    // 5, 6 and 7 surround the point where doubling meets the ceiling: the sixth pause would be
    // 16000, the seventh 32000.
    for (int limit : {0, 1, 5, 6, 7, 50, 500}) {
        long total = 0;
        for (int k = 1; k <= limit; ++k) {
            const long p = RetryPauseMicros(k, limit);
            EXPECT_GE(p, 500) << k << " of " << limit;
            // The last pause is exempt, because it holds the remainder and may be far longer than
            // 20000.
            if (k < limit) {
                EXPECT_LE(p, 20000) << k << " of " << limit;
            }
            total += p;
        }
        // The total must not depend on how the pauses are divided; with limit 0 the loop doesn't
        // run and both sides are 0.
        EXPECT_EQ(total, 20000L * limit) << limit;
    }
    // Retries count from 1 to the limit; a number on either side of that range gets no pause.
    EXPECT_EQ(RetryPauseMicros(0, 5), 0);
    EXPECT_EQ(RetryPauseMicros(6, 5), 0);
}

}  // namespace
