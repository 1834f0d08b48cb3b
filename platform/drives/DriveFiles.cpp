#include "platform/drives/DriveFiles.h"
#include "platform/drives/DosPathInternal.h"
#include "platform/files/FileAccess.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Seams.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

using namespace dos;

namespace {

// struct open_how of openat2, kept here so that no C library header is needed for it.
struct OpenHow {
    std::uint64_t flags;
    std::uint64_t mode;
    std::uint64_t resolve;
};
constexpr std::uint64_t ResolveNoSymlinks = 0x04;
constexpr std::uint64_t ResolveBeneath = 0x08;
#ifndef SYS_openat2
#define SYS_openat2 437
#endif

std::atomic<int> openat2State{-1};  // -1 not yet tried, 0 missing, 1 there

// Directory `name` of `dir` opened with `flags` (O_PATH or O_RDONLY), no link followed: -1 with
// errno otherwise, ELOOP for a link.
int OpenChildDir(int dir, const char* name, int flags)
{
    const int fd = ::openat(dir, name, flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOTDIR) {  // what O_PATH says of a link
        struct stat st;
        const bool link =
            ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        errno = link ? ELOOP : ENOTDIR;
    }
    return fd;
}

// Only a regular file (or a directory, which the caller refuses where it wants a file) is
// opened: a FIFO, a socket or a device planted under a file's name would block the open or a
// read, or give bytes that are no file's. The open itself does not block (O_NONBLOCK, cleared
// here again), and no terminal becomes this process's.
// A regular file with a second name is refused like a symbolic link: the other name may be
// anywhere on the same file system (a person's WIN.INI linked onto the share), and reading or
// writing through the share's name would reach that file. Checked on the open descriptor, so a
// name swapped in between cannot slip past; an emptying open empties only after the check.
HostFd OnlyPlainFile(HostFd fd, int oflags, const ShownPath& shown)
{
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        ThrowHostError(errno, shown);
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        throw RunError(RunErr::PathFileAccess, shown);
    if (S_ISREG(st.st_mode) && st.st_nlink > 1)
        throw RunError(RunErr::PathFileAccess, shown);
    // F_SETFL changes only the status flags (O_APPEND, O_NONBLOCK ...): the caller's, as asked.
    if (!(oflags & O_NONBLOCK) && ::fcntl(fd.get(), F_SETFL, oflags) != 0)
        ThrowHostError(errno, shown);
    if ((oflags & O_TRUNC) && S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0)
        ThrowHostError(errno, shown);
    return fd;
}

// What an open that fails says: a FIFO without a reader, or a socket, answers a write open
// with ENXIO, which is the planted entry, not a missing device.
[[noreturn]] void ThrowOpenError(int err, const ShownPath& shown)
{
    if (err == ENXIO)
        throw RunError(RunErr::PathFileAccess, shown);
    ThrowHostError(err, shown);
}

// The open of the last name, through no link.
HostFd OpenNoLink(const DosParts& parts, int oflags, mode_t mode, const ShownPath& shown)
{
    const DriveRef drive = OpenDrive(parts.drive);
    if (parts.names.isEmpty()) {  // a drive's root: a directory, never created
        const int fd =
            ::openat(drive->fd, ".", (oflags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_CLOEXEC);
        if (fd < 0)
            ThrowHostError(errno, shown);
        return HostFd(fd);
    }
    if (HaveOpenat2() && !(oflags & O_EXCL)) {
        // Written as stored: one call. Creating waits for the look at other cases below.
        const int fd = OpenBeneath(drive->fd, WrittenRelPath(parts, parts.names.size()).constData(),
                                   oflags & ~O_CREAT, mode);
        if (fd >= 0)
            return HostFd(fd);
        if (errno != ENOENT)
            ThrowOpenError(errno, shown);
    }
    const DosEntry e = Locate(*drive, parts, shown);
    if (e.type == S_IFLNK)
        throw RunError(RunErr::PathFileAccess, shown);
    if (!(oflags & O_PATH) && e.type != 0 && e.type != S_IFREG && e.type != S_IFDIR)
        throw RunError(RunErr::PathFileAccess, shown);  // not even opened
    // A file made here is made for no one first and then given its group and permissions.
    bool creating = (oflags & O_CREAT) && e.type == 0;
    HostFd fd(::openat(e.dir.get(), e.name.constData(),
                       oflags | O_NOFOLLOW | O_CLOEXEC | (creating ? O_EXCL : 0),
                       creating ? 0600 : mode));
    if (fd.get() < 0 && creating && errno == EEXIST) {  // made by another program meanwhile
        creating = false;
        fd = HostFd(
            ::openat(e.dir.get(), e.name.constData(), oflags | O_NOFOLLOW | O_CLOEXEC, mode));
    }
    if (fd.get() < 0)
        ThrowOpenError(errno, shown);
    if (creating) {
        if (const int err = GiveNewEntryItsMode(fd.get(), e.dir.get(), false, e.privateArea)) {
            ::unlinkat(e.dir.get(), e.name.constData(), 0);
            ThrowHostError(err, shown);
        }
    }
    if (oflags & O_PATH) {  // O_PATH opens a link itself instead of refusing it
        struct stat st;
        if (::fstat(fd.get(), &st) != 0 || S_ISLNK(st.st_mode))
            throw RunError(RunErr::PathFileAccess, shown);
    }
    return fd;
}

}  // namespace

namespace dos {

// openat2 beneath `dir` through no link: -1 with errno ELOOP for a link met (or a way out).
int OpenBeneath(int dir, const char* rel, int flags, mode_t mode)
{
    OpenHow how{std::uint64_t(unsigned(flags) | O_CLOEXEC),
                (flags & O_CREAT) ? std::uint64_t(mode) : 0, ResolveBeneath | ResolveNoSymlinks};
    for (;;) {
        const long fd = ::syscall(SYS_openat2, dir, rel, &how, sizeof how);
        if (fd >= 0)
            return int(fd);
        if (errno == EXDEV)
            errno = ELOOP;
        if (errno != EINTR)
            return -1;
    }
}

bool HaveOpenat2()
{
    if (const Seams* seams = InstalledSeams(); seams && seams->nameWalk)
        return false;
    int state = openat2State.load(std::memory_order_relaxed);
    if (state < 0) {
        const int fd = OpenBeneath(AT_FDCWD, ".", O_PATH | O_DIRECTORY, 0);
        // Old kernels say ENOSYS; some sandboxes refuse unknown calls with EPERM.
        state = fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != E2BIG);
        if (fd >= 0)
            ::close(fd);
        openat2State.store(state, std::memory_order_relaxed);
    }
    return state == 1;
}

bool IsDotName(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

mode_t TypeOfDirent(int dir, const dirent* e)
{
    switch (e->d_type) {
    case DT_REG: return S_IFREG;
    case DT_DIR: return S_IFDIR;
    case DT_LNK: return S_IFLNK;
    case DT_UNKNOWN: {
        struct stat st;
        return ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? (st.st_mode & S_IFMT) : 0;
    }
    default: return S_IFSOCK;  // fifos, devices: no file of ours
    }
}

// The entry of `name` in directory `dir`: the exact name when it exists, otherwise the first (in
// byte order) whose name is equal without case. Links are found, never followed.
NameMatch MatchName(int dir, const QString& name)
{
    NameMatch m;
    const QByteArray exact = HostBytes(name);
    struct stat st;
    if (::fstatat(dir, exact.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        m.name = exact;
        m.type = st.st_mode & S_IFMT;
        return m;
    }
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return m;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return m;
    }
    while (dirent* e = ::readdir(d)) {
        if (IsDotName(e->d_name))
            continue;
        if (QFile::decodeName(e->d_name).compare(name, Qt::CaseInsensitive) == 0) {
            QByteArray cand(e->d_name);
            if (m.name.isEmpty() || cand < m.name) {
                m.name = cand;
                m.type = TypeOfDirent(::dirfd(d), e);
            }
        }
    }
    ::closedir(d);
    return m;
}

// Opens (creating it when missing) the subdirectory `name` of `dir`, any case; -1 when it cannot.
int EnsureSubdir(int dir, const QString& name)
{
    const NameMatch m = MatchName(dir, name);
    const QByteArray n = m.name.isEmpty() ? HostBytes(name) : m.name;
    if (m.name.isEmpty()) {
        const int err = MakeFolderAt(dir, n.constData(), true);
        if (err != 0 && err != EEXIST)
            ThrowHostError(err, name, true);
    }
    return OpenChildDir(dir, n.constData(), O_PATH);
}

// The first `count` names, '/'-joined, as written.
QByteArray WrittenRelPath(const DosParts& parts, qsizetype count)
{
    QString rel;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            rel += QLatin1Char('/');
        rel += parts.names[i];
    }
    return HostBytes(rel);
}

// The directory of the first `count` names below the drive's, opened with `flags` (O_PATH, or
// O_RDONLY to list it); `found` gets those names as stored, '/'-joined. 76 when one is missing
// or no directory, 75 for a link.
HostFd OpenDirBeneath(const DriveDir& drive, const DosParts& parts, qsizetype count, int flags,
                      const ShownPath& shown, QByteArray* found)
{
    if (count == 0) {
        const int fd = ::openat(drive.fd, ".", flags | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            ThrowHostError(errno, shown);
        if (found)
            found->clear();
        return HostFd(fd);
    }
    if (HaveOpenat2()) {
        // The usual case, every name written as stored: one call for the whole way.
        const QByteArray rel = WrittenRelPath(parts, count);
        const int fd = OpenBeneath(drive.fd, rel.constData(), flags | O_DIRECTORY, 0);
        if (fd >= 0) {
            if (found)
                *found = rel;
            return HostFd(fd);
        }
        if (errno == ELOOP)
            throw RunError(RunErr::PathFileAccess, shown);
    }
    HostFd cur;
    int curFd = drive.fd;
    QByteArray rel;
    for (qsizetype i = 0; i < count; ++i) {
        const int stepFlags = i == count - 1 ? flags : O_PATH;
        QByteArray name = HostBytes(parts.names[i]);
        int fd = OpenChildDir(curFd, name.constData(), stepFlags);
        if (fd < 0 && errno == ENOENT) {
            name = MatchName(curFd, parts.names[i]).name;
            if (name.isEmpty())
                errno = ENOENT;
            else
                fd = OpenChildDir(curFd, name.constData(), stepFlags);
        }
        if (fd < 0) {
            if (errno == ELOOP)
                throw RunError(RunErr::PathFileAccess, shown);
            if (errno == ENOENT || errno == ENOTDIR)
                throw RunError(RunErr::PathNotFound, shown);
            ThrowHostError(errno, shown);
        }
        cur = HostFd(fd);
        curFd = fd;
        if (i > 0)
            rel += '/';
        rel += name;
    }
    if (found)
        *found = rel;
    return cur;
}

// The directory of the last name and that name's entry; `dirs` gets the directories' names as
// stored.
DosEntry Locate(const DriveDir& drive, const DosParts& parts, const ShownPath& shown,
                QByteArray* dirs)
{
    DosEntry e;
    e.shown = shown;
    e.privateArea = drive.privateArea;
    if (parts.names.isEmpty()) {
        e.dir = OpenDirBeneath(drive, parts, 0, O_PATH, shown, dirs);
        e.type = S_IFDIR;
        return e;
    }
    e.dir = OpenDirBeneath(drive, parts, parts.names.size() - 1, O_PATH, shown, dirs);
    NameMatch m = MatchName(e.dir.get(), parts.names.last());
    e.type = m.type;
    e.name = m.name.isEmpty() ? HostBytes(parts.names.last()) : m.name;
    return e;
}

// The open of the last name, through no link, of a file with no second name.
HostFd OpenParts(const DosParts& parts, int oflags, mode_t mode, const ShownPath& shown)
{
    // A test of a name (O_PATH) neither reads nor writes; an emptying open empties only once
    // the file has been checked.
    if (!(oflags & O_PATH))
        return OnlyPlainFile(
            OpenNoLink(parts, (oflags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY, mode, shown), oflags,
            shown);
    return OpenNoLink(parts, oflags, mode, shown);
}

}  // namespace dos

void HostFd::reset()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

DosEntry LocateDos(const QString& dosPath)
{
    DosParts parts = ParseDos(dosPath, false);
    return Locate(*OpenDrive(parts.drive), parts, DosForm(parts));
}

HostFd OpenEntryFile(const DosEntry& entry, int oflags)
{
    if (entry.name.isEmpty() || (entry.type != S_IFREG && entry.type != S_IFDIR))
        throw RunError(entry.type == 0 ? RunErr::FileNotFound : RunErr::PathFileAccess,
                       entry.shown);
    const int fd = ::openat(entry.dir.get(), entry.name.constData(),
                            (oflags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW | O_CLOEXEC
                                | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        ThrowOpenError(errno, entry.shown);
    return OnlyPlainFile(HostFd(fd), oflags, entry.shown);
}

HostFd OpenDos(const QString& dosPath, int oflags, mode_t mode)
{
    DosParts parts = ParseDos(dosPath, false);
    return OpenParts(parts, oflags, mode, ShownPath(parts));
}

}  // namespace platform
