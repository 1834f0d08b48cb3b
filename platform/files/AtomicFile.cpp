#include "platform/files/AtomicFile.h"

#include "platform/drives/DriveFiles.h"
#include "platform/files/FileAccess.h"
#include "platform/files/HostFile.h"
#include "platform/runtime/RunError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// Host errno of a step; 0 for the generic failure of a short write.
int Failed() { return errno != 0 ? errno : EIO; }
}

namespace {
// Puts the written temporary file in the entry's place. Over an existing file only, the two are
// exchanged in one step (the old one then goes with the temporary name); a file system without
// the exchange gets the check and the rename, the closest it offers.
int Install(int dir, const QByteArray& temp, const QByteArray& name, bool onlyOverExisting)
{
    if (onlyOverExisting) {
        if (::renameat2(dir, temp.constData(), dir, name.constData(), RENAME_EXCHANGE) == 0) {
            ::unlinkat(dir, temp.constData(), 0);
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS)
            return Failed();
        struct stat there {};
        if (::fstatat(dir, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
            return Failed();
    }
    return ::renameat(dir, temp.constData(), dir, name.constData()) == 0 ? 0 : Failed();
}
}  // namespace

int ReplaceFileAt(const DosEntry& at, const QByteArray& bytes, const struct stat* old,
                  bool syncDirectory, bool onlyOverExisting)
{
    static std::atomic<unsigned> counter{0};
    const int dir = at.dir.get();
    QByteArray temp;
    HostFd fd;
    for (int attempt = 0; attempt < 20 && fd.get() < 0; ++attempt) {
        temp = '.' + at.name + QStringLiteral(".%1.%2").arg(::getpid()).arg(counter++).toLatin1();
        fd = HostFd(::openat(dir, temp.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0 && errno != EEXIST)
            return Failed();
    }
    if (fd.get() < 0)
        return EEXIST;
    int error = 0;
    for (qsizetype done = 0; error == 0 && done < bytes.size();) {
        errno = 0;
        ssize_t n = ::write(fd.get(), bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n == 0 ? ENOSPC : Failed();
        else
            done += n;
    }
    // Before the rename: the file is never there with less than what it replaces gives.
    if (error == 0)
        error = old ? GiveReplacedFileItsMode(fd.get(), *old)
                    : GiveNewEntryItsMode(fd.get(), dir, false, at.privateArea);
    if (error == 0 && !SyncToStorage(fd.get(), false, at.shown))
        error = Failed();
    if (::close(fd.release()) != 0 && error == 0)
        error = Failed();
    if (error == 0)
        error = Install(dir, temp, at.name, onlyOverExisting);
    if (error != 0) {
        ::unlinkat(dir, temp.constData(), 0);
        return error;
    }
    if (syncDirectory) {
        // The directory descriptor of the entry is a path handle, which cannot be synced.
        HostFd d(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (d.get() < 0
            || !SyncToStorage(d.get(), false, at.shown.section(QLatin1Char('\\'), 0, -2)))
            return Failed();
    }
    return 0;
}

namespace {
void WriteWhole(const QString& dosPath, const QByteArray& bytes, bool onlyOverExisting)
{
    const DosEntry at = LocateDos(dosPath);
    if (at.name.isEmpty() || (at.type != 0 && at.type != S_IFREG))
        throw RunError(RunErr::PathFileAccess, at.shown);
    if (onlyOverExisting && at.type == 0)
        throw RunError(RunErr::FileNotFound, at.shown);
    struct stat old {};
    const bool had =
        at.type != 0
        && ::fstatat(at.dir.get(), at.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (const int error = ReplaceFileAt(at, bytes, had ? &old : nullptr, true, onlyOverExisting))
        ThrowHostError(error, at.shown);
}

void Rename(const QString& fromDos, const QString& toDos, bool links)
{
    const DosEntry from = LocateDos(fromDos);
    const DosEntry to = LocateDos(toDos);
    if (from.type != S_IFREG && !(links && from.type == S_IFLNK))
        throw RunError(from.type == 0 ? RunErr::FileNotFound : RunErr::PathFileAccess, from.shown);
    if (to.type != 0 || to.name.isEmpty())
        throw RunError(RunErr::PathFileAccess, to.shown);
    if (::renameat(from.dir.get(), from.name.constData(), to.dir.get(), to.name.constData()) != 0)
        ThrowHostError(errno, from.shown);
}
}  // namespace

void WriteFileAtomically(const QString& dosPath, const QByteArray& bytes)
{
    WriteWhole(dosPath, bytes, false);
}

void RewriteExistingFile(const QString& dosPath, const QByteArray& bytes)
{
    WriteWhole(dosPath, bytes, true);
}

void RenameFile(const QString& fromDos, const QString& toDos) { Rename(fromDos, toDos, false); }

void MoveFileOrLink(const QString& fromDos, const QString& toDos) { Rename(fromDos, toDos, true); }

}  // namespace platform
