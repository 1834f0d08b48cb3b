/*
 * Carries out file operations on DOS paths by splitting each path into a drive and folded names
 * and then working relative to an open directory. MkDir, RmDir and Kill look up the last name with
 * Locate and act through the directory handle it returns, so the check and the change meet the
 * same folder. FileCopy, FileLen, PathExists and IsDirectory open the path itself and work from
 * that handle. Kill takes the names for a wildcard from Dir, and MkDirs builds on IsDirectory and
 * MkDir. Failures leave as RunError, except in the two yes-or-no tests, which turn them into
 * false.
 */
#include "platform/drives/DosFileOperations.h"
#include "platform/drives/DosPathInternal.h"
#include "platform/files/FileAccess.h"
#include "platform/runtime/RunError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

using namespace dos;

namespace {

// Links, FIFOs, sockets and devices are listed as files: the operation that then uses one
// refuses it, instead of a copy or a delete that leaves the name out without a word.
bool KindMatches(mode_t type, DirKind kind)
{
    // Type 0 stands for no entry and matches no kind, Any included.
    switch (kind) {
    case DirKind::Files: return type != 0 && type != S_IFDIR;
    case DirKind::Directories: return type == S_IFDIR;
    case DirKind::Any: return type != 0;
    }
    return false;
}

}  // namespace

// True for directories as well. O_PATH asks for no read permission on the file, so an unreadable
// file still counts as there.
bool PathExists(const QString& dosPath)
{
    try {
        OpenDos(dosPath, O_PATH);
        return true;
    } catch (...) {
        return false;
    }
}

QStringList Dir(const QString& dosPattern, DirKind kind)
{
    QString pattern = dosPattern;
    // "C:\TEMP\" becomes "C:\TEMP\*.*" and "C:" becomes "C:*.*", the current folder of C. Without
    // this, ParseDos would drop the empty last name and the folder itself would be looked up, not
    // its contents.
    if (pattern.endsWith(QLatin1Char('\\')) || pattern.endsWith(QLatin1Char('/'))
        || (pattern.size() == 2 && pattern[1] == QLatin1Char(':')))
        pattern += QStringLiteral("*.*");
    DosParts parts = ParseDos(pattern, true);
    QString shown = DosForm(parts);
    // No names are left for a path such as "C:\.", which then lists the root.
    QString lastName = parts.names.isEmpty() ? QStringLiteral("*.*") : parts.names.last();
    if (!parts.names.isEmpty())
        parts.names.removeLast();
    const DriveRef drive = OpenDrive(parts.drive);
    HostFd dir;
    try {
        dir = OpenDirBeneath(*drive, parts, parts.names.size(), O_RDONLY, shown);
    } catch (const RunError& e) {
        if (e.number() == RunErr::PathNotFound)
            return {};  // nothing matches in a directory that is not there
        throw;
    }
    QStringList out;
    // The name is looked up directly and returned in its spelling on disk, so the result has one
    // entry or none.
    if (!HasWildcards(lastName)) {
        const NameMatch m = MatchName(dir.get(), lastName);
        if (!m.name.isEmpty() && KindMatches(m.type, kind))
            out << QFile::decodeName(m.name);
        return out;
    }
    DIR* d = ::fdopendir(dir.get());
    if (!d)
        ThrowHostError(errno, shown);
    // The stream owns the descriptor from here on, and closedir closes it. Until fdopendir has
    // succeeded, `dir` must keep it, or the error path would leak it.
    dir.release();
    while (dirent* e = ::readdir(d)) {
        if (IsDotName(e->d_name))
            continue;
        QString name = QFile::decodeName(e->d_name);
        if (MatchDosPattern(lastName, name) && KindMatches(TypeOfDirent(::dirfd(d), e), kind))
            out << name;
    }
    ::closedir(d);
    // The file system returns names in no set order. Names that differ only in case fall back to
    // an exact comparison, which puts "A.TXT" before "a.txt" each time.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

void MkDirs(const QString& dosDir)
{
    if (IsDirectory(dosDir))
        return;
    // For "C:\A\B" this makes "C:\A" first; the parent of that is "C:", two characters long, which
    // ends the recursion. Folders already made stay when a later one fails.
    const QString parent = dosDir.left(dosDir.lastIndexOf(QLatin1Char('\\')));
    if (parent.size() > 2)
        MkDirs(parent);
    MkDir(dosDir);
}

void MkDir(const QString& dosPath)
{
    DosParts parts = ParseDos(dosPath, false);
    QString shown = DosForm(parts);
    if (parts.names.isEmpty())
        throw RunError(RunErr::PathFileAccess, shown);
    // A missing parent fails inside Locate, so type 0 here means that just the last name is free.
    const DosEntry e = Locate(*OpenDrive(parts.drive), parts, shown);
    if (e.type != 0)
        throw RunError(RunErr::PathFileAccess, shown);
    // The error comes back as the return value, not through errno.
    if (const int err = MakeFolderAt(e.dir.get(), e.name.constData(), e.privateArea))
        ThrowHostError(err, shown, true);
}

void RmDir(const QString& dosPath)
{
    DosParts parts = ParseDos(dosPath, false);
    QString shown = DosForm(parts);
    if (parts.names.isEmpty())
        throw RunError(RunErr::PathFileAccess, shown);
    const DosEntry e = Locate(*OpenDrive(parts.drive), parts, shown);
    if (e.type == 0)
        throw RunError(RunErr::PathNotFound, shown);
    // A link is refused even when it leads to a directory; neither the link nor its target is
    // touched.
    if (e.type == S_IFLNK)
        throw RunError(RunErr::PathFileAccess, shown);
    if (::unlinkat(e.dir.get(), e.name.constData(), AT_REMOVEDIR) != 0)
        ThrowHostError(errno, shown);
}

void Kill(const QString& dosPath)
{
    DosParts parts = ParseDos(dosPath, true);
    QString shown = DosForm(parts);
    if (parts.names.isEmpty())
        throw RunError(RunErr::FileNotFound, shown);
    // For a wildcard only the directory handle matters here, since the pattern itself need not
    // exist as a name.
    const DosEntry e = Locate(*OpenDrive(parts.drive), parts, shown);
    QList<QByteArray> names;
    if (HasWildcards(parts.names.last())) {
        for (const QString& n : Dir(dosPath, DirKind::Files))
            names << HostBytes(n);
    } else if (e.type == S_IFREG || e.type == S_IFLNK) {
        names << e.name;
    }
    // Also reached when the name is a directory, or when a pattern matches nothing but
    // directories.
    if (names.isEmpty())
        throw RunError(RunErr::FileNotFound, shown);
    // A link is refused before anything is deleted.
    for (const QByteArray& n : names) {
        struct stat st;
        if (::fstatat(e.dir.get(), n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(st.st_mode))
            throw RunError(RunErr::PathFileAccess, shown);
    }
    // Stops at the first failure; files deleted before it stay deleted.
    for (const QByteArray& n : names)
        if (::unlinkat(e.dir.get(), n.constData(), 0) != 0)
            ThrowHostError(errno, shown);
}

void FileCopy(const QString& fromDos, const QString& toDos)
{
    HostFd in = OpenDos(fromDos, O_RDONLY);
    struct stat src;
    if (::fstat(in.get(), &src) != 0)
        ThrowHostError(errno, fromDos);
    if (!S_ISREG(src.st_mode))
        throw RunError(RunErr::FileNotFound, fromDos);
    // Opened without emptying it: a copy onto itself must find out first.
    DosParts toParts = ParseDos(toDos, false);
    const bool privateArea = OpenDrive(toParts.drive)->privateArea;
    HostFd out = OpenParts(toParts, O_WRONLY | O_CREAT, 0666, ShownPath(toParts));
    struct stat dst;
    if (::fstat(out.get(), &dst) != 0)
        ThrowHostError(errno, toDos);
    // Device and inode reveal the same file under another spelling or a hard link. The test must
    // come before ftruncate, which would empty the source too.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
        throw RunError(RunErr::PathFileAccess, toDos);
    if (::ftruncate(out.get(), 0) != 0)
        ThrowHostError(errno, toDos);
    // A copied program stays executable; inside the root it stays this account's.
    ::fchmod(out.get(), src.st_mode & (privateArea ? 0700 : 0777));
    QByteArray buf(1 << 16, Qt::Uninitialized);
    int err = 0;
    for (;;) {
        ssize_t n = ::read(in.get(), buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (n == 0)
            break;
        // A write may take less than it was given: of 65536 bytes it may accept 40000, and the
        // next round then writes the other 25536.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out.get(), buf.constData() + done, n - done);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            done += w;
        }
        if (err)
            break;
    }
    // Set after the last write, since each write moves the modification time to now.
    if (!err) {
        // The copy keeps the file's date, as the old copy did.
        struct timespec times[2] = {src.st_atim, src.st_mtim};
        ::futimens(out.get(), times);
    }
    // Some file systems report a failed write only at close, so the result is checked. release()
    // keeps the handle from closing it again, and an earlier error takes precedence.
    if (::close(out.release()) != 0 && !err)
        err = errno;
    if (err)
        ThrowHostError(err, toDos);
}

qint64 FileLen(const QString& dosPath)
{
    HostFd fd = OpenDos(dosPath, O_PATH);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        ThrowHostError(errno, dosPath);
    if (S_ISDIR(st.st_mode))
        throw RunError(RunErr::FileNotFound, dosPath);
    return st.st_size;
}

bool IsDirectory(const QString& dosPath)
{
    try {
        // O_DIRECTORY makes the open fail on anything but a directory, so success is the answer.
        OpenDos(dosPath, O_PATH | O_DIRECTORY);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace platform
