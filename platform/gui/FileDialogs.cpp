/*
 * Asks for a save path, proposes a starting one, and writes bytes to the path chosen.
 * SaveChosenFile checks the path first, fills a hidden temporary file beside the target, then
 * renames it over the target. The first failure is kept in one variable, which skips the later
 * steps and leads to one cleanup and throw at the end.
 */
#include "platform/gui/FileDialogs.h"

#include "platform/gui/SessionEnd.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter)
{
    if (const Seams* seams = InstalledSeams(); seams && seams->saveFileName)
        return seams->saveFileName(caption, suggested, filter);
    // Once the session ends nobody answers, as with the message boxes: nothing is saved.
    if (SessionEnd::Ending())
        return QString();
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    // The dialog runs its own event loop, so the session may begin to end while it is open; a path
    // chosen then is dropped.
    return SessionEnd::Ending() ? QString() : chosen;
}

QString SuggestedSavePath(const QString& fileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileName);
}

void SaveChosenFile(const QString& hostPath, const QByteArray& bytes)
{
    const QFileInfo chosen(hostPath);
    if (hostPath.isEmpty() || chosen.isDir())
        throw RunError(RunErr::PathFileAccess, hostPath);
    if (!QFileInfo(chosen.absolutePath()).isDir())
        throw RunError(RunErr::PathNotFound, hostPath);
    // Beside the file, so that the rename stays on its file system.
    const QByteArray target = QFile::encodeName(chosen.absoluteFilePath());
    // For /tmp/a.csv and process 412 this gives /tmp/.a.csv.412.part. Only the last literal goes
    // through arg, so a "%1" in the file's own name stays as it is.
    const QByteArray temp =
        QFile::encodeName(chosen.absolutePath() + QStringLiteral("/.") + chosen.fileName()
                          + QStringLiteral(".%1.part").arg(::getpid()));
    const int fd =
        ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        ThrowHostError(errno, hostPath);
    int error = 0;
    // A write may take fewer bytes than asked: of 10 bytes it may take 6, and the next pass asks
    // for the other 4. Empty bytes skip the loop and give an empty file.
    for (qsizetype done = 0; error == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a full disk, else the loop would never end.
        if (n <= 0)
            error = n == 0 ? ENOSPC : errno;
        else
            done += n;
    }
    // A file replaced keeps its mode; a new one gets the desktop's usual (0666 less the umask).
    struct stat old {};
    if (error == 0 && ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // Runs after a failure too, so the descriptor is not leaked; an earlier error is kept over
    // this one.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        ThrowHostError(error, hostPath);
    }
}

}  // namespace platform
