// Reaching and creating the directories of an installation.
#include "setup_common/DirectoryRoutines.h"

#include "platform/drives/DosPath.h"
#include "platform/runtime/RunError.h"
#include "setup_common/HourglassPointer.h"

#include <exception>

using namespace platform;

namespace {

// Runs one file-service step; 0 on success, else its run-time error number.
template <typename Step> int ErrorOf(Step step)
{
    // An exception that carries no run-time number comes back as PathFileAccess, the number
    // CreatePath tolerates from MkDir, so there the ChDir that follows decides.
    try {
        step();
        return 0;
    } catch (const RunError& e) {
        return e.number();
    } catch (const std::exception&) {
        return RunErr::PathFileAccess;
    }
}

}  // namespace

Result<void> EnterDirectory(const QString& driveSpec, const QString& dir)
{
    // This preset is the result for an empty driveSpec, where no step is tried.
    int err = RunErr::DeviceUnavailable;
    if (!driveSpec.isEmpty()) {
        err = ErrorOf([&] { ChDrive(driveSpec.left(1)); });
        // The drive must be current first, because dir names no drive of its own.
        if (err == 0)
            err = ErrorOf([&] { ChDir(dir); });
    }
    if (err == 0)
        return {};
    return Failure{Error(err), err};
}

Result<void> CreatePath(const QString& path)
{
    HourglassPointer hourglass;
    QString p = path;
    // With a closing backslash each name ends at one, so the search in the loop cannot miss.
    if (!p.endsWith(QLatin1Char('\\')))
        p += QLatin1Char('\\');

    auto created = [&]() -> bool {
        // "C:" has become "C:\" and passes, entering just the root; "C:TEMP" is refused before
        // anything is created.
        if (p.size() < 3 || p.at(1) != QLatin1Char(':') || p.at(2) != QLatin1Char('\\'))
            return false;
        QString current = p.left(2) + QLatin1Char('\\');
        if (ErrorOf([&] { ChDrive(p.left(1)); }) || ErrorOf([&] { ChDir(current); }))
            return false;
        int start = 3;  // the first name follows drive letter, colon and backslash
        // For "C:\A\B\" start goes 3, 5, 7: "A" ends at 4, "B" at 6, and 7 equals the size. The
        // deepest level is left as the current directory; after a failure the levels already made
        // remain.
        while (start < p.size()) {
            const int end = p.indexOf(QLatin1Char('\\'), start);
            const QString name = p.mid(start, end - start);
            if (name.isEmpty())
                return false;  // an empty level, as in "C:\A\\B", cannot be created
            const QString level = current + name;
            const int err = ErrorOf([&] { MkDir(level); });
            if (err != 0 && err != RunErr::PathFileAccess)  // 75: the level exists already
                return false;
            // Entering the level also catches a plain file of that name, which MkDir's tolerated
            // error would let through.
            if (ErrorOf([&] { ChDir(level); }))
                return false;
            current = level + QLatin1Char('\\');
            start = end + 1;
        }
        return true;
    }();

    if (!created)
        return Failure{
            QStringLiteral("Error While Attempting to Create Directories on Destination Drive.")};
    return {};
}

QString DriveEntry(QChar letter)
{
    const QString label = VolumeLabel(letter.toUpper());
    // The letter comes first and in lower case because DriveListBox::setDrive compares an entry's
    // first character with a lower-case letter.
    QString entry = QString(letter.toLower()) + QLatin1Char(':');
    if (!label.isEmpty())
        entry += QStringLiteral(" [") + label + QLatin1Char(']');
    return entry;
}
