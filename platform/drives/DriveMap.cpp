#include "platform/drives/DriveMap.h"
#include "platform/drives/DosPathInternal.h"
#include "platform/files/FileAccess.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using namespace dos;

namespace dos {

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

}  // namespace dos

namespace {

// Set in a forked child: the watch's descriptors are its parent's too, and what one of them
// reads the other would miss.
std::atomic<bool> watchInherited{false};
std::atomic<bool> watchWanted{true};

bool HostIsDir(const QString& hostPath)
{
    struct stat st;
    return ::stat(HostBytes(hostPath).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostLExists(const QString& hostPath)
{
    struct stat st;
    return ::lstat(HostBytes(hostPath).constData(), &st) == 0;
}

QString DrivesDir(const QString& root) { return JoinHostPath(root, QStringLiteral("drives")); }

QString DriveEntry(const QString& root, QChar letter)
{
    QString dir = DrivesDir(root);
    QString lower = JoinHostPath(dir, QString(letter.toLower()) + QLatin1Char(':'));
    if (HostLExists(lower))
        return lower;
    QString upper = JoinHostPath(dir, QString(letter.toUpper()) + QLatin1Char(':'));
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
    ssize_t n = ::readlink(HostBytes(entry).constData(), buf.data(), buf.size());
    if (n < 0)
        return errno == EINVAL ? entry : QString();
    QString target = QFile::decodeName(buf.left(n));
    if (!target.startsWith(QLatin1Char('/')))
        target = JoinHostPath(DrivesDir(root), target);
    return QDir::cleanPath(target);
}

// A folder of the environment root.
void MakeHostDir(const QString& path)
{
    const int err = MakeFolderAt(AT_FDCWD, HostBytes(path).constData(), true);
    if (err != 0 && err != EEXIST)
        ThrowHostError(err, path, true);
}

// The root is made for this account alone; one made before keeps its mode, with a word when
// other accounts may look into it.
void MakeRoot(const QString& root)
{
    struct stat st;
    if (::stat(HostBytes(root).constData(), &st) == 0) {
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
    env.watch = std::make_unique<DriveWatch>(HostBytes(DrivesDir(env.root)));
    return ++env.changes;
}

void ForgetDrive(QChar letter)
{
    std::lock_guard<std::recursive_mutex> lock(envMutex);
    env.drives[letter.unicode() - u'A'].reset();
}

}  // namespace

namespace dos {

std::recursive_mutex envMutex;
Environment env;

// A host path as the system calls take it.
QByteArray HostBytes(const QString& hostPath) { return QFile::encodeName(hostPath); }

QString JoinHostPath(const QString& dir, const QString& name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// The drive a letter of either case names, 'A'..'Z'; null for any other character.
QChar DriveLetterOf(QChar c)
{
    QChar u = c.toUpper();
    return (u >= QLatin1Char('A') && u <= QLatin1Char('Z')) ? u : QChar();
}

// Caller holds envMutex.
const QString& ReadyRoot()
{
    if (env.ready)
        return env.root;
    QString root = qEnvironmentVariable("VANTAMSG_PREFIX");
    if (root.isEmpty())
        root = JoinHostPath(QDir::homePath(), QStringLiteral(".vantamsg"));
    root = QDir::cleanPath(QDir(root).absolutePath());
    MakeRoot(root);
    QString drives = DrivesDir(root);
    if (!HostIsDir(drives)) {
        // First use: the C: drive lives inside the root.
        MakeHostDir(drives);
        MakeHostDir(JoinHostPath(root, QStringLiteral("drive_c")));
        QString entry = JoinHostPath(drives, QStringLiteral("c:"));
        if (!HostLExists(entry) && ::symlink("../drive_c", HostBytes(entry).constData()) != 0)
            ThrowHostError(errno, entry);
    }
    QString c = EntryTarget(root, DriveEntry(root, QLatin1Char('C')));
    HostFd drive(c.isEmpty() ? -1
                             : ::open(HostBytes(c).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (drive.get() >= 0) {
        HostFd windows(EnsureSubdir(drive.get(), QStringLiteral("WINDOWS")));
        if (windows.get() >= 0)
            HostFd(EnsureSubdir(windows.get(), QStringLiteral("SYSTEM")));
    }
    env.root = root;
    env.ready = true;
    return env.root;
}

QString CurDirLocked(QChar letter)
{
    auto it = env.curDirs.constFind(letter);
    return it == env.curDirs.constEnd() ? QStringLiteral("\\") : *it;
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
    d->watched = env.watch && env.watch->ok() && env.watch->watch(HostBytes(target));
    d->fd = ::open(HostBytes(target).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (d->fd < 0 || ::fstat(d->fd, &st) != 0)
        throw RunError(RunErr::DiskNotReady, QString(letter) + QLatin1Char(':'));
    d->dev = st.st_dev;
    d->ino = st.st_ino;
    d->entry = HostBytes(entry);
    d->target = target;
    d->privateArea = target == root || target.startsWith(root + QLatin1Char('/'));
    slot = d;
    env.checkedAt[index] = d->watched ? changes : 0;
    return slot;
}

}  // namespace dos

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
    QChar l = DriveLetterOf(letter);
    if (l.isNull())
        return QString();
    QString root = EnvRoot();
    const QString dir = DrivesDir(root);
    QString target = EntryTarget(root, JoinHostPath(dir, QString(l.toLower()) + QLatin1Char(':')));
    if (target.isEmpty())  // an entry made by hand may be upper case
        target = EntryTarget(root, JoinHostPath(dir, QString(l) + QLatin1Char(':')));
    return target;
}

void MapDrive(QChar letter, const QString& hostDir)
{
    QChar l = DriveLetterOf(letter);
    if (l.isNull())
        throw RunError(RunErr::DeviceUnavailable, QString(letter));
    QString target = QDir::cleanPath(QDir(hostDir).absolutePath());
    if (hostDir.isEmpty() || !HostIsDir(target))
        throw RunError(RunErr::PathNotFound, hostDir);
    QString root = EnvRoot();
    QString entry = DriveEntry(root, l);
    struct stat st;
    if (::lstat(HostBytes(entry).constData(), &st) == 0 && !S_ISLNK(st.st_mode))
        throw RunError(RunErr::PathFileAccess, entry);  // a real directory holds data: keep it
    // A new link under a temporary name, then renamed over the old one: never a moment without.
    QString temp =
        JoinHostPath(DrivesDir(root), QStringLiteral(".%1.%2").arg(l.toLower()).arg(::getpid()));
    ::unlink(HostBytes(temp).constData());
    if (::symlink(HostBytes(target).constData(), HostBytes(temp).constData()) != 0)
        ThrowHostError(errno, temp);
    QString newEntry = JoinHostPath(DrivesDir(root), QString(l.toLower()) + QLatin1Char(':'));
    if (::rename(HostBytes(temp).constData(), HostBytes(newEntry).constData()) != 0) {
        int err = errno;
        ::unlink(HostBytes(temp).constData());
        ThrowHostError(err, newEntry);
    }
    if (entry != newEntry)
        ::unlink(HostBytes(entry).constData());
    ForgetDrive(l);
}

void UnmapDrive(QChar letter)
{
    QChar l = DriveLetterOf(letter);
    if (l.isNull())
        throw RunError(RunErr::DeviceUnavailable, QString(letter));
    QString root = EnvRoot();
    QString entry = DriveEntry(root, l);
    struct stat st;
    if (::lstat(HostBytes(entry).constData(), &st) != 0)
        throw RunError(RunErr::DeviceUnavailable, QString(l) + QLatin1Char(':'));
    if (!S_ISLNK(st.st_mode))
        throw RunError(RunErr::PathFileAccess, entry);
    if (::unlink(HostBytes(entry).constData()) != 0)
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
    QChar l = DriveLetterOf(letter);
    if (l.isNull())
        return QString();
    QFile f(JoinHostPath(DrivesDir(EnvRoot()), QString(l.toLower()) + QStringLiteral(".label")));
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
    QChar l = DriveLetterOf(drive[0]);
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
    QChar l = drive.isNull() ? env.curDrive : DriveLetterOf(drive);
    if (l.isNull() || !DriveExists(l))
        throw RunError(RunErr::DeviceUnavailable, QString(drive));
    return QString(l) + QLatin1Char(':') + CurDirLocked(l);
}

}  // namespace platform
