/*
 * Checks DOS paths and files, spaces out retries and words the error messages. IsValidPath
 * completes a path step by step and then tests each directory name. RetryPauseMicros works out the
 * waits that PauseBeforeRetry sleeps and that RetryStep in the header spends on a held lock. The
 * message texts are built by functions of their own, and the Show functions only beep and display
 * them.
 */
#include "common/Utilities.h"
#include "common/Constants.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"

#include <chrono>
#include <initializer_list>
#include <thread>

using namespace platform;

const char* const LegalNameCharacters = "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`{}~.";

namespace {
const QChar Backslash = QLatin1Char('\\');

bool OneOf(int n, std::initializer_list<int> numbers)
{
    for (int k : numbers)
        if (n == k)
            return true;
    return false;
}

// The 8.3 rule for one directory name (legal characters, at most eight, "." and at most three).
bool IsValidDirName(const QString& name)
{
    const QLatin1String legal(LegalNameCharacters);
    for (QChar c : name) {
        // Only a to z are folded: a general toUpper would also turn some other letters, such as
        // the dotless i, into legal ones.
        const QChar upper = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? c.toUpper() : c;
        if (!legal.contains(upper))
            return false;
    }
    const qsizetype len = name.size();
    const qsizetype dot = name.indexOf(QLatin1Char('.')) + 1;  // 1-based, 0 when none
    if (dot == 0)
        return len <= 8;
    // As `dot` is 1-based, above 9 means more than eight characters before it, and the length may
    // exceed it by three: "ABCDEFGH.TXT" has dot 9 and length 12 and passes.
    if (dot > 9 || len > dot + 3)
        return false;
    // The search starts just behind the first dot, so a second one refuses the name.
    return name.indexOf(QLatin1Char('.'), dot) < 0;
}
}

bool IsValidPath(QString& path, const QString& drive)
{
    // The caller's text is changed from here on, and stays changed when a later test returns
    // false.
    path = Trim(path);

    if (!drive.endsWith(QLatin1Char(':')) || drive.size() != 2) {
        MsgBox(QStringLiteral("Bad default drive parameter specified in IsValidPath Function.  "
                              "You passed,  \"")
                   + drive
                   + QStringLiteral("\".  Must be one drive letter and \":\".  "
                                    "For example, \"C:\", \"D:\"..."),
               MB::OK | MB::IconInformation, QStringLiteral("Setup Kit Error"));
        return false;
    }

    // A path from the root takes the default drive: "\DATA" with "C:" becomes "C:\DATA".
    if (path.startsWith(Backslash))
        path = drive + path;

    // Only whether Dir raises an error matters; what it finds is ignored, so finding nothing is no
    // reason to refuse the path.
    try {
        Dir(path, DirKind::Any);
    } catch (const RunError&) {
        return false;
    }

    if (path.contains(QLatin1Char('*')) || path.contains(QLatin1Char('?'))
        || path.contains(QLatin1Char(' ')))
        return false;
    if (path.size() < 2 || path.at(1) != QLatin1Char(':'))
        return false;
    // "C:DATA" becomes "C:\DATA"; a bare "C:" gets its backslash further down.
    if (path.size() > 2 && path.at(2) != Backslash)
        path = path.left(2) + Backslash + path.mid(2);

    try {
        ChDrive(path.left(1));
    } catch (const RunError&) {
        return false;
    }

    if (!path.endsWith(Backslash))
        path += Backslash;
    // The root alone has no names to check, and its length would give the split below a count of
    // -1.
    if (path.size() == 3 && path.endsWith(QStringLiteral(":\\")))
        return true;
    // This must come before the names are checked: a doubled backslash yields an empty name, which
    // IsValidDirName would accept.
    if (path.contains(QStringLiteral("\\\\")))
        return false;

    // The names between the backslashes, from the one at position 3 to the final one.
    const QStringList names = path.mid(3, path.size() - 4).split(Backslash);
    for (const QString& name : names)
        if (!IsValidDirName(name))
            return false;
    return true;
}

bool FileExists(const QString& path)
{
    // A directory opens on this host, but it is no file.
    if (IsDirectory(path))
        return false;
    // Opening is the test, so a file that is there but cannot be opened for input counts as
    // missing.
    try {
        SequentialFile f;
        f.Open(path, SequentialFile::Input);
        f.Close();
        return true;
    } catch (const RunError&) {
        return false;
    }
}

QString StripTrailing(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QChar(0)))
        --n;
    return text.left(n);
}

namespace {
constexpr long ShortPauseMicros = 20000;
constexpr long FirstRetryMicros = 500;
}

void ShortPause()
{
    // Long enough for another workstation to finish with a record it holds locked.
    std::this_thread::sleep_for(std::chrono::microseconds(ShortPauseMicros));
}

long RetryPauseMicros(int retry, int limit)
{
    // Outside 1 to `limit` there is no pause; RetryStep takes a wait of 0 as a try without
    // LockPatience.
    if (retry < 1 || retry > limit)
        return 0;
    auto pause = [](int k) {
        long p = FirstRetryMicros;
        // Doubling stops once the cap is reached, so a large k cannot overflow: retries 1 to 6
        // give 500 to 16000, and from the seventh on it is 20000.
        for (int i = 1; i < k && p < ShortPauseMicros; ++i)
            p *= 2;
        return std::min(p, ShortPauseMicros);
    };
    if (retry < limit)
        return pause(retry);
    // The last retry makes up for the short early ones. With limit 3 the first two take 500 +
    // 1000, so the last waits 60000 - 1500 = 58500 microseconds.
    long before = 0;
    for (int k = 1; k < limit; ++k)
        before += pause(k);
    return long(limit) * ShortPauseMicros - before;
}

void PauseBeforeRetry(int retry, int limit)
{
    std::this_thread::sleep_for(std::chrono::microseconds(RetryPauseMicros(retry, limit)));
}

QString FileErrorText(int errorNumber, const QString& fileName)
{
    QString text = Error(errorNumber);
    // For these numbers the file name follows on a line of its own; a refused lock gets its name
    // only through LockSupportNote.
    if (OneOf(errorNumber, {52, 53, 64, 75, 76}))
        text += CR + fileName;
    if (errorNumber == RunErr::PermissionDenied)
        text += LockSupportNote(fileName);
    return text;
}

void ShowFileErrorMessage(int errorNumber, const QString& fileName, const QString& title)
{
    Beep();
    MsgBox(FileErrorText(errorNumber, fileName), MB::OK | MB::IconExclamation, title);
}

QString UnmappedDriveNote(const QString& path)
{
    const QString p = Trim(path);
    if (p.size() < 2 || p.at(1) != QLatin1Char(':'))
        return {};
    // The range test comes before DriveExists, so only A to Z are looked up.
    const QChar letter = p.at(0).toUpper();
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z') || DriveExists(letter))
        return {};
    return QLatin1String(CR)
           + QStringLiteral("Drive %1: is not mapped (msgdrive map %2: DIR)")
                 .arg(letter, letter.toLower());
}

QString LockSupportNote(const QString& file)
{
    // An empty name ends the test before LocksUnsupported is asked; ShareMessageText relies on
    // this when called without a file.
    if (file.isEmpty() || !LocksUnsupported(file))
        return {};
    return CR + QStringLiteral("The share holding ") + file
           + QStringLiteral(" does not support record locks: NFS needs lockd or version 4,"
                            " SMB must not be mounted with nobrl.");
}

QString ShareMessageText(const QString& file)
{
    return QStringLiteral("You must run SHARE.EXE before running this application.")
           + QStringLiteral(" Please Exit the application and Exit Windows and run SHARE.EXE.")
           + QStringLiteral(" Do not shell to DOS and run SHARE.EXE or you may not be able")
           + QStringLiteral(" to run other programs until you reboot.") + LockSupportNote(file);
}

void ShowShareMessage(const QString& title, const QString& file)
{
    Beep();
    MsgBox(ShareMessageText(file), MB::OK | MB::IconExclamation, title);
}

QString StartErrorText(int errorNumber, const QString& programPath)
{
    QString text = QStringLiteral("While trying to display a message") + CR + Error(errorNumber)
                   + QStringLiteral(" encountered.") + CR;
    // Only one hint is added, and other numbers end after the error line.
    if (errorNumber == RunErr::OutOfMemory)
        text += QStringLiteral("Please close one or more applications.");
    else if (OneOf(errorNumber, {52, 53, 64, 76}))
        text += programPath;
    return text;
}

void ShowStartErrorMessage(int errorNumber, const QString& programPath, const QString& title)
{
    Beep();
    MsgBox(StartErrorText(errorNumber, programPath), MB::OK | MB::IconExclamation, title);
}
