#include "platform/DosPath.h"
#include "platform/DriveFiles.h"
#include "platform/FileAccess.h"
#include "platform/Log.h"
#include "platform/RunError.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

// A drive's directory, opened once per process and checked against its entry at each use.
struct DriveDir {
    int fd = -1;  // O_PATH
    dev_t dev = 0;
    ino_t ino = 0;
    bool watched = false;      // else checked at every use
    bool privateArea = false;  // inside the environment root: this account's alone
    QByteArray entry;          // host path of the entry in drives/
    QString target;            // host directory
    ~DriveDir()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
using DriveRef = std::shared_ptr<const DriveDir>;

// What can make a drive's entry lead elsewhere: an entry of drives/ made, removed or replaced,
// a drive's directory moved or removed, a file system mounted or unmounted. While none of
// these happened, a drive checked once is used without looking at its entry again; one poll
// that does not wait tells. (A directory above a drive's directory renamed is not seen.)
class DriveWatch {
public:
    enum class Seen { Nothing, Change, Lost };  // Lost: the watch no longer sees everything

    explicit DriveWatch(const QByteArray& drivesDir)
    {
        notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        mounts_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        drivesWd_ = notify_ < 0
                        ? -1
                        : ::inotify_add_watch(notify_, drivesDir.constData(),
                                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                                  | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    }
    ~DriveWatch()
    {
        if (notify_ >= 0)
            ::close(notify_);
        if (mounts_ >= 0)
            ::close(mounts_);
    }
    DriveWatch(const DriveWatch&) = delete;
    DriveWatch& operator=(const DriveWatch&) = delete;

    bool ok() const { return notify_ >= 0 && mounts_ >= 0 && drivesWd_ >= 0; }
    // Before the directory is opened, so that a move in between is seen.
    bool watch(const QByteArray& dir)
    {
        return ::inotify_add_watch(notify_, dir.constData(),
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR)
               >= 0;
    }
    Seen look()
    {
        struct pollfd p[2] = {{notify_, POLLIN, 0}, {mounts_, POLLPRI, 0}};
        const int n = ::poll(p, 2, 0);
        if (n == 0)
            return Seen::Nothing;
        if (n < 0 || ((p[0].revents | p[1].revents) & POLLNVAL))
            return Seen::Lost;
        Seen seen = Seen::Change;
        alignas(struct inotify_event) char buf[4096];
        for (ssize_t got; (got = ::read(notify_, buf, sizeof buf)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const struct inotify_event*>(buf + at);
                if ((e->mask & IN_Q_OVERFLOW) || (e->wd == drivesWd_ && (e->mask & IN_IGNORED)))
                    seen = Seen::Lost;
                at += ssize_t(sizeof(struct inotify_event) + e->len);
            }
        }
        return seen;
    }

private:
    int notify_ = -1;
    int mounts_ = -1;
    int drivesWd_ = -1;
};

// Set in a forked child: the watch's descriptors are its parent's too, and what one of them
// reads the other would miss.
std::atomic<bool> watchInherited{false};
std::atomic<bool> watchWanted{true};

struct Environment {
    bool ready = false;
    QString root;
    QChar curDrive = QLatin1Char('C');
    QHash<QChar, QString> curDirs;  // "\" or "\SUB\DIR", folded DOS form
    std::array<DriveRef, 26> drives;
    std::unique_ptr<DriveWatch> watch;
    unsigned changes = 1;                  // changes the watch saw (every use, without one)
    std::array<unsigned, 26> checkedAt{};  // `changes` when each drive was last checked; 0: never
};

std::recursive_mutex envMutex;
Environment env;

QByteArray Enc(const QString& hostPath) { return QFile::encodeName(hostPath); }

bool HostIsDir(const QString& hostPath)
{
    struct stat st;
    return ::stat(Enc(hostPath).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostLExists(const QString& hostPath)
{
    struct stat st;
    return ::lstat(Enc(hostPath).constData(), &st) == 0;
}

QString Join(const QString& dir, const QString& name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

QChar NormLetter(QChar c)
{
    QChar u = c.toUpper();
    return (u >= QLatin1Char('A') && u <= QLatin1Char('Z')) ? u : QChar();
}

// ---- names beneath a drive's directory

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
std::atomic<bool> nameWalkForced{false};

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
    if (nameWalkForced.load(std::memory_order_relaxed))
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

struct Match {
    QByteArray name;  // empty when there is none
    mode_t type = 0;
};

// The entry of `name` in directory `dir`: the exact name when it exists, otherwise the first (in
// byte order) whose name is equal without case. Links are found, never followed.
Match MatchName(int dir, const QString& name)
{
    Match m;
    const QByteArray exact = Enc(name);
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

// Opens (creating it when missing) the subdirectory `name` of `dir`, any case; -1 when it cannot.
int EnsureSubdir(int dir, const QString& name)
{
    const Match m = MatchName(dir, name);
    const QByteArray n = m.name.isEmpty() ? Enc(name) : m.name;
    if (m.name.isEmpty()) {
        const int err = MakeFolderAt(dir, n.constData(), true);
        if (err != 0 && err != EEXIST)
            ThrowHostError(err, name, true);
    }
    return OpenChildDir(dir, n.constData(), O_PATH);
}

QString DrivesDir(const QString& root) { return Join(root, QStringLiteral("drives")); }

QString DriveEntry(const QString& root, QChar letter)
{
    QString dir = DrivesDir(root);
    QString lower = Join(dir, QString(letter.toLower()) + QLatin1Char(':'));
    if (HostLExists(lower))
        return lower;
    QString upper = Join(dir, QString(letter.toUpper()) + QLatin1Char(':'));
    if (HostLExists(upper))
        return upper;
    return lower;
}

// Host directory of an entry in drives/: the link's target (relative targets count from
// drives/), or the entry itself when it is a directory; "" when there is no entry.
QString EntryTarget(const QString& root, const QString& entry)
{
    // One call for the usual entry, a link: EINVAL says it is there but no link (a directory).
    QByteArray buf(PATH_MAX, Qt::Uninitialized);
    ssize_t n = ::readlink(Enc(entry).constData(), buf.data(), buf.size());
    if (n < 0)
        return errno == EINVAL ? entry : QString();
    QString target = QFile::decodeName(buf.left(n));
    if (!target.startsWith(QLatin1Char('/')))
        target = Join(DrivesDir(root), target);
    return QDir::cleanPath(target);
}

// A folder of the environment root.
void MakeHostDir(const QString& path)
{
    const int err = MakeFolderAt(AT_FDCWD, Enc(path).constData(), true);
    if (err != 0 && err != EEXIST)
        ThrowHostError(err, path, true);
}

// The root is made for this account alone; one made before keeps its mode, with a word when
// other accounts may look into it.
void MakeRoot(const QString& root)
{
    struct stat st;
    if (::stat(Enc(root).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode) && (st.st_mode & 0055) != 0)
            qCWarning(LogStore).nospace().noquote()
                << "the environment root " << root << " is open to other accounts (mode "
                << QString::number(st.st_mode & 07777, 8)
                << "): they may read the notes received; chmod 700 it to keep them private";
        return;
    }
    const QString parent = QFileInfo(root).absolutePath();
    if (!QDir().mkpath(parent))
        throw RunError(RunErr::PathFileAccess, root);
    MakeHostDir(root);
}

// Caller holds envMutex.
const QString& ReadyRoot()
{
    if (env.ready)
        return env.root;
    QString root = qEnvironmentVariable("VANTAMSG_PREFIX");
    if (root.isEmpty())
        root = Join(QDir::homePath(), QStringLiteral(".vantamsg"));
    root = QDir::cleanPath(QDir(root).absolutePath());
    MakeRoot(root);
    QString drives = DrivesDir(root);
    if (!HostIsDir(drives)) {
        // First use: the C: drive lives inside the root.
        MakeHostDir(drives);
        MakeHostDir(Join(root, QStringLiteral("drive_c")));
        QString entry = Join(drives, QStringLiteral("c:"));
        if (!HostLExists(entry) && ::symlink("../drive_c", Enc(entry).constData()) != 0)
            ThrowHostError(errno, entry);
    }
    QString c = EntryTarget(root, DriveEntry(root, QLatin1Char('C')));
    HostFd drive(c.isEmpty() ? -1 : ::open(Enc(c).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (drive.get() >= 0) {
        HostFd windows(EnsureSubdir(drive.get(), QStringLiteral("WINDOWS")));
        if (windows.get() >= 0)
            HostFd(EnsureSubdir(windows.get(), QStringLiteral("SYSTEM")));
    }
    env.root = root;
    env.ready = true;
    return env.root;
}

bool IsIllegalNameChar(char16_t u, bool wildcardsAllowed)
{
    if (u < 0x20)
        return true;
    switch (u) {
    case '"':
    case '<':
    case '>':
    case '|':
    case ':': return true;
    case '*':
    case '?': return !wildcardsAllowed;
    default: return false;
    }
}

QString CurDirLocked(QChar letter)
{
    auto it = env.curDirs.constFind(letter);
    return it == env.curDirs.constEnd() ? QStringLiteral("\\") : *it;
}

struct DosParts {
    QChar drive;        // 'A'..'Z'
    QStringList names;  // below the root, folded
};

// Splits and folds a DOS path. Wildcards are allowed in the last name only when asked.
DosParts ParseDos(const QString& dosPath, bool wildcardsInLast)
{
    if (dosPath.isEmpty())
        throw RunError(RunErr::BadFileNameOrNumber, dosPath);
    QString p = dosPath;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!IsStorable(p))
        throw RunError(RunErr::BadFileName, dosPath);
    DosParts parts;
    QString rest = p;
    if (p.size() >= 2 && p[1] == QLatin1Char(':')) {
        parts.drive = NormLetter(p[0]);
        if (parts.drive.isNull())
            throw RunError(RunErr::BadFileName, dosPath);
        rest = p.mid(2);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(envMutex);
        ReadyRoot();
        if (parts.drive.isNull())
            parts.drive = env.curDrive;
        if (!rest.startsWith(QLatin1Char('\\')))
            rest = CurDirLocked(parts.drive) + QLatin1Char('\\') + rest;
    }
    const QStringList raw = rest.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QString& n = raw[i];
        const bool last = i == raw.size() - 1;
        for (QChar c : n)
            if (IsIllegalNameChar(c.unicode(), wildcardsInLast && last))
                throw RunError(RunErr::BadFileName, dosPath);
        if (n == QLatin1String("."))
            continue;
        if (n == QLatin1String("..")) {
            if (!parts.names.isEmpty())
                parts.names.removeLast();
            continue;
        }
        if (n.count(QLatin1Char('.')) == n.size())  // "...": no such name
            throw RunError(RunErr::BadFileName, dosPath);
        // As on the old platform, blanks and dots at the end of a name are not part of it
        // ("USER1.MSG   " is USER1.MSG).
        qsizetype len = n.size();
        while (len > 0 && (n[len - 1] == QLatin1Char(' ') || n[len - 1] == QLatin1Char('.')))
            --len;
        if (len == 0)
            throw RunError(RunErr::BadFileName, dosPath);
        parts.names << n.left(len);
    }
    return parts;
}

QString DosForm(const DosParts& parts)
{
    return QString(parts.drive) + QStringLiteral(":\\") + parts.names.join(QLatin1Char('\\'));
}

// A path's full DOS form for error details, made only when an error needs it.
class ShownPath {
public:
    explicit ShownPath(const DosParts& parts) : parts_(&parts) {}
    ShownPath(const QString& text) : text_(text) {}
    operator const QString&() const
    {
        if (text_.isNull())
            text_ = DosForm(*parts_);
        return text_;
    }

private:
    const DosParts* parts_ = nullptr;
    mutable QString text_;
};

// The count of changes that may have made a drive lead elsewhere, one more on every call when
// they cannot be watched. Caller holds envMutex, after ReadyRoot.
unsigned DriveChanges()
{
    if (watchInherited.exchange(false))
        env.watch.reset();
    if (!watchWanted || (env.watch && !env.watch->ok()))
        return ++env.changes;
    if (env.watch) {
        switch (env.watch->look()) {
        case DriveWatch::Seen::Nothing: return env.changes;
        case DriveWatch::Seen::Change: return ++env.changes;
        case DriveWatch::Seen::Lost: break;
        }
    }
    // A new watch knows no drive's directory: each is opened again.
    static std::once_flag atFork;
    std::call_once(atFork,
                   [] { ::pthread_atfork(nullptr, nullptr, [] { watchInherited = true; }); });
    for (DriveRef& d : env.drives)
        d.reset();
    env.watch = std::make_unique<DriveWatch>(Enc(DrivesDir(env.root)));
    return ++env.changes;
}

// The directory of a drive, opened once and kept while its entry in drives/ leads there (a
// remapped drive, or a share mounted over the directory, is opened afresh). 68 when the drive
// does not exist, 71 when its directory is not there (an unmounted share).
DriveRef OpenDrive(QChar letter)
{
    std::lock_guard<std::recursive_mutex> lock(envMutex);
    const QString& root = ReadyRoot();
    const unsigned changes = DriveChanges();
    const int index = letter.unicode() - u'A';
    DriveRef& slot = env.drives[index];
    struct stat st;
    if (slot) {
        if (env.checkedAt[index] == changes)
            return slot;
        if (::stat(slot->entry.constData(), &st) == 0 && st.st_dev == slot->dev
            && st.st_ino == slot->ino) {
            env.checkedAt[index] = slot->watched ? changes : 0;
            return slot;
        }
        slot.reset();
    }
    const QString entry = DriveEntry(root, letter);
    const QString target = EntryTarget(root, entry);
    if (target.isEmpty())
        throw RunError(RunErr::DeviceUnavailable, QString(letter) + QLatin1Char(':'));
    auto d = std::make_shared<DriveDir>();
    d->watched = env.watch && env.watch->ok() && env.watch->watch(Enc(target));
    d->fd = ::open(Enc(target).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (d->fd < 0 || ::fstat(d->fd, &st) != 0)
        throw RunError(RunErr::DiskNotReady, QString(letter) + QLatin1Char(':'));
    d->dev = st.st_dev;
    d->ino = st.st_ino;
    d->entry = Enc(entry);
    d->target = target;
    d->privateArea = target == root || target.startsWith(root + QLatin1Char('/'));
    slot = d;
    env.checkedAt[index] = d->watched ? changes : 0;
    return slot;
}

void ForgetDrive(QChar letter)
{
    std::lock_guard<std::recursive_mutex> lock(envMutex);
    env.drives[letter.unicode() - u'A'].reset();
}

// The first `count` names, '/'-joined, as written.
QByteArray WrittenRel(const DosParts& parts, qsizetype count)
{
    QString rel;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            rel += QLatin1Char('/');
        rel += parts.names[i];
    }
    return Enc(rel);
}

// The directory of the first `count` names below the drive's, opened with `flags` (O_PATH, or
// O_RDONLY to list it); `found` gets those names as stored, '/'-joined. 76 when one is missing
// or no directory, 75 for a link.
HostFd OpenDirBeneath(const DriveDir& drive, const DosParts& parts, qsizetype count, int flags,
                      const ShownPath& shown, QByteArray* found = nullptr)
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
        const QByteArray rel = WrittenRel(parts, count);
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
        QByteArray name = Enc(parts.names[i]);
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
                QByteArray* dirs = nullptr)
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
    Match m = MatchName(e.dir.get(), parts.names.last());
    e.type = m.type;
    e.name = m.name.isEmpty() ? Enc(parts.names.last()) : m.name;
    return e;
}

// A regular file with a second name is refused like a symbolic link: the other name may be
// anywhere on the same file system (a person's WIN.INI linked onto the share), and reading or
// writing through the share's name would reach that file. Checked on the open descriptor, so a
// name swapped in between cannot slip past; an emptying open empties only after the check.
HostFd RefuseSecondNames(HostFd fd, int oflags, const ShownPath& shown)
{
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        ThrowHostError(errno, shown);
    if (S_ISREG(st.st_mode) && st.st_nlink > 1)
        throw RunError(RunErr::PathFileAccess, shown);
    if ((oflags & O_TRUNC) && S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0)
        ThrowHostError(errno, shown);
    return fd;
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
        const int fd = OpenBeneath(drive->fd, WrittenRel(parts, parts.names.size()).constData(),
                                   oflags & ~O_CREAT, mode);
        if (fd >= 0)
            return HostFd(fd);
        if (errno != ENOENT)
            ThrowHostError(errno, shown);
    }
    const DosEntry e = Locate(*drive, parts, shown);
    if (e.type == S_IFLNK)
        throw RunError(RunErr::PathFileAccess, shown);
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
        ThrowHostError(errno, shown);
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

// The open of the last name, through no link, of a file with no second name.
HostFd OpenParts(const DosParts& parts, int oflags, mode_t mode, const ShownPath& shown)
{
    // A test of a name (O_PATH) neither reads nor writes; an emptying open empties only once
    // the file has been checked.
    if (!(oflags & O_PATH))
        return RefuseSecondNames(OpenNoLink(parts, oflags & ~O_TRUNC, mode, shown), oflags, shown);
    return OpenNoLink(parts, oflags, mode, shown);
}

bool HasWildcards(const QString& s)
{
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

bool MatchWild(const QString& pat, qsizetype pi, const QString& name, qsizetype ni)
{
    while (pi < pat.size()) {
        QChar p = pat[pi];
        if (p == QLatin1Char('*')) {
            while (pi < pat.size() && pat[pi] == QLatin1Char('*'))
                ++pi;
            if (pi == pat.size())
                return true;
            for (qsizetype k = ni; k <= name.size(); ++k)
                if (MatchWild(pat, pi, name, k))
                    return true;
            return false;
        }
        if (ni >= name.size())
            return false;
        if (p != QLatin1Char('?') && p.toCaseFolded() != name[ni].toCaseFolded())
            return false;
        ++pi;
        ++ni;
    }
    return ni == name.size();
}

// DOS pattern rules: "*.*" is every name, "NAME.*" also matches "NAME" without extension.
bool MatchDosPattern(const QString& pattern, const QString& name)
{
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    if (MatchWild(pattern, 0, name, 0))
        return true;
    if (pattern.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.')))
        return MatchWild(pattern.left(pattern.size() - 2), 0, name, 0);
    return false;
}

// Links are listed as files: the operation that then uses one refuses it, instead of a copy
// or a delete that leaves the name out without a word.
bool KindMatches(mode_t type, DirKind kind)
{
    switch (kind) {
    case DirKind::Files: return type == S_IFREG || type == S_IFLNK;
    case DirKind::Directories: return type == S_IFDIR;
    case DirKind::Any: return type == S_IFREG || type == S_IFDIR || type == S_IFLNK;
    }
    return false;
}

}  // namespace

void WatchDrives(bool watch) { watchWanted = watch; }

QString EnvRoot()
{
    std::lock_guard<std::recursive_mutex> lock(envMutex);
    return ReadyRoot();
}

void ResetEnvironment()
{
    std::lock_guard<std::recursive_mutex> lock(envMutex);
    env = Environment();
}

bool DriveExists(QChar letter) { return !DriveTarget(letter).isEmpty(); }

QString DriveTarget(QChar letter)
{
    QChar l = NormLetter(letter);
    if (l.isNull())
        return QString();
    QString root = EnvRoot();
    const QString dir = DrivesDir(root);
    QString target = EntryTarget(root, Join(dir, QString(l.toLower()) + QLatin1Char(':')));
    if (target.isEmpty())  // an entry made by hand may be upper case
        target = EntryTarget(root, Join(dir, QString(l) + QLatin1Char(':')));
    return target;
}

void MapDrive(QChar letter, const QString& hostDir)
{
    QChar l = NormLetter(letter);
    if (l.isNull())
        throw RunError(RunErr::DeviceUnavailable, QString(letter));
    QString target = QDir::cleanPath(QDir(hostDir).absolutePath());
    if (hostDir.isEmpty() || !HostIsDir(target))
        throw RunError(RunErr::PathNotFound, hostDir);
    QString root = EnvRoot();
    QString entry = DriveEntry(root, l);
    struct stat st;
    if (::lstat(Enc(entry).constData(), &st) == 0 && !S_ISLNK(st.st_mode))
        throw RunError(RunErr::PathFileAccess, entry);  // a real directory holds data: keep it
    // A new link under a temporary name, then renamed over the old one: never a moment without.
    QString temp = Join(DrivesDir(root), QStringLiteral(".%1.%2").arg(l.toLower()).arg(::getpid()));
    ::unlink(Enc(temp).constData());
    if (::symlink(Enc(target).constData(), Enc(temp).constData()) != 0)
        ThrowHostError(errno, temp);
    QString newEntry = Join(DrivesDir(root), QString(l.toLower()) + QLatin1Char(':'));
    if (::rename(Enc(temp).constData(), Enc(newEntry).constData()) != 0) {
        int err = errno;
        ::unlink(Enc(temp).constData());
        ThrowHostError(err, newEntry);
    }
    if (entry != newEntry)
        ::unlink(Enc(entry).constData());
    ForgetDrive(l);
}

void UnmapDrive(QChar letter)
{
    QChar l = NormLetter(letter);
    if (l.isNull())
        throw RunError(RunErr::DeviceUnavailable, QString(letter));
    QString root = EnvRoot();
    QString entry = DriveEntry(root, l);
    struct stat st;
    if (::lstat(Enc(entry).constData(), &st) != 0)
        throw RunError(RunErr::DeviceUnavailable, QString(l) + QLatin1Char(':'));
    if (!S_ISLNK(st.st_mode))
        throw RunError(RunErr::PathFileAccess, entry);
    if (::unlink(Enc(entry).constData()) != 0)
        ThrowHostError(errno, entry);
    ForgetDrive(l);
}

QStringList ListDrives()
{
    QStringList out;
    QString root = EnvRoot();
    for (char c = 'a'; c <= 'z'; ++c)
        if (HostLExists(DriveEntry(root, QLatin1Char(c))))
            out << QString(QLatin1Char(c)) + QLatin1Char(':');
    return out;
}

QString VolumeLabel(QChar letter)
{
    QChar l = NormLetter(letter);
    if (l.isNull())
        return QString();
    QFile f(Join(DrivesDir(EnvRoot()), QString(l.toLower()) + QStringLiteral(".label")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return FromStored(f.readLine(64)).trimmed();
}

QString WindowsDir() { return QStringLiteral("C:\\WINDOWS"); }
QString SystemDir() { return QStringLiteral("C:\\WINDOWS\\SYSTEM"); }

QChar CurDrive()
{
    std::lock_guard<std::recursive_mutex> lock(envMutex);
    ReadyRoot();
    return env.curDrive;
}

void ChDrive(const QString& drive)
{
    if (drive.isEmpty())
        return;
    QChar l = NormLetter(drive[0]);
    if (l.isNull())
        throw RunError(RunErr::DeviceUnavailable, drive);
    OpenDrive(l);
    std::lock_guard<std::recursive_mutex> lock(envMutex);
    env.curDrive = l;
}

void ChDir(const QString& dosDir)
{
    DosParts parts = ParseDos(dosDir, false);
    QString shown = DosForm(parts);
    OpenDirBeneath(*OpenDrive(parts.drive), parts, parts.names.size(), O_PATH, shown);
    std::lock_guard<std::recursive_mutex> lock(envMutex);
    env.curDirs[parts.drive] = QLatin1Char('\\') + parts.names.join(QLatin1Char('\\'));
}

QString CurDir(QChar drive)
{
    std::lock_guard<std::recursive_mutex> lock(envMutex);
    ReadyRoot();
    QChar l = drive.isNull() ? env.curDrive : NormLetter(drive);
    if (l.isNull() || !DriveExists(l))
        throw RunError(RunErr::DeviceUnavailable, QString(drive));
    return QString(l) + QLatin1Char(':') + CurDirLocked(l);
}

QString FullDosPath(const QString& dosPath)
{
    DosParts parts = ParseDos(dosPath, false);
    if (!DriveExists(parts.drive))
        throw RunError(RunErr::DeviceUnavailable, dosPath);
    return DosForm(parts);
}

QString HostPath(const QString& dosPath, bool mustExist)
{
    DosParts parts = ParseDos(dosPath, false);
    const QString shown = DosForm(parts);
    const DriveRef drive = OpenDrive(parts.drive);
    if (parts.names.isEmpty())
        return drive->target;
    if (HaveOpenat2()) {
        const QByteArray rel = WrittenRel(parts, parts.names.size());
        const int fd = OpenBeneath(drive->fd, rel.constData(), O_PATH, 0);
        if (fd >= 0) {
            ::close(fd);
            return Join(drive->target, QFile::decodeName(rel));
        }
        if (errno == ELOOP)
            throw RunError(RunErr::PathFileAccess, shown);
    }
    QByteArray rel;
    const DosEntry e = Locate(*drive, parts, shown, &rel);
    if (e.type == S_IFLNK)
        throw RunError(RunErr::PathFileAccess, shown);
    if (e.type == 0 && mustExist)
        throw RunError(RunErr::FileNotFound, shown);
    if (!rel.isEmpty())
        rel += '/';
    return Join(drive->target, QFile::decodeName(rel + e.name));
}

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
    if (pattern.endsWith(QLatin1Char('\\')) || pattern.endsWith(QLatin1Char('/'))
        || (pattern.size() == 2 && pattern[1] == QLatin1Char(':')))
        pattern += QStringLiteral("*.*");
    DosParts parts = ParseDos(pattern, true);
    QString shown = DosForm(parts);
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
    if (!HasWildcards(lastName)) {
        const Match m = MatchName(dir.get(), lastName);
        if (!m.name.isEmpty() && KindMatches(m.type, kind))
            out << QFile::decodeName(m.name);
        return out;
    }
    DIR* d = ::fdopendir(dir.get());
    if (!d)
        ThrowHostError(errno, shown);
    dir.release();
    while (dirent* e = ::readdir(d)) {
        if (IsDotName(e->d_name))
            continue;
        QString name = QFile::decodeName(e->d_name);
        if (MatchDosPattern(lastName, name) && KindMatches(TypeOfDirent(::dirfd(d), e), kind))
            out << name;
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

void MkDir(const QString& dosPath)
{
    DosParts parts = ParseDos(dosPath, false);
    QString shown = DosForm(parts);
    if (parts.names.isEmpty())
        throw RunError(RunErr::PathFileAccess, shown);
    const DosEntry e = Locate(*OpenDrive(parts.drive), parts, shown);
    if (e.type != 0)
        throw RunError(RunErr::PathFileAccess, shown);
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
    const DosEntry e = Locate(*OpenDrive(parts.drive), parts, shown);
    QList<QByteArray> names;
    if (HasWildcards(parts.names.last())) {
        for (const QString& n : Dir(dosPath, DirKind::Files))
            names << Enc(n);
    } else if (e.type == S_IFREG || e.type == S_IFLNK) {
        names << e.name;
    }
    if (names.isEmpty())
        throw RunError(RunErr::FileNotFound, shown);
    // A link is refused before anything is deleted.
    for (const QByteArray& n : names) {
        struct stat st;
        if (::fstatat(e.dir.get(), n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(st.st_mode))
            throw RunError(RunErr::PathFileAccess, shown);
    }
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
    if (!err) {
        // The copy keeps the file's date, as the old copy did.
        struct timespec times[2] = {src.st_atim, src.st_mtim};
        ::futimens(out.get(), times);
    }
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
        OpenDos(dosPath, O_PATH | O_DIRECTORY);
        return true;
    } catch (...) {
        return false;
    }
}

// ---- DriveFiles.h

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

HostFd OpenDos(const QString& dosPath, int oflags, mode_t mode)
{
    DosParts parts = ParseDos(dosPath, false);
    return OpenParts(parts, oflags, mode, ShownPath(parts));
}

void UseNameWalk(bool on) { nameWalkForced.store(on, std::memory_order_relaxed); }

}  // namespace platform
