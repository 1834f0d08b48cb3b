#include "platform/DosPath.h"
#include "platform/RunError.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

struct Environment {
    bool ready = false;
    QString root;
    QChar curDrive = QLatin1Char('C');
    QHash<QChar, QString> curDirs;   // "\" or "\SUB\DIR", folded DOS form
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

// The entry of `name` in host directory `dir`: the exact name when it exists, otherwise the
// first (in byte order) whose name is equal without case; "" when there is none.
QString MatchEntry(const QString& dir, const QString& name)
{
    if (HostLExists(Join(dir, name)))
        return name;
    DIR* d = ::opendir(Enc(dir).constData());
    if (!d)
        return QString();
    QByteArray best;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        if (QFile::decodeName(n).compare(name, Qt::CaseInsensitive) == 0) {
            QByteArray cand(n);
            if (best.isEmpty() || cand < best)
                best = cand;
        }
    }
    ::closedir(d);
    return best.isEmpty() ? QString() : QFile::decodeName(best);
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

void MakeHostDir(const QString& path)
{
    if (::mkdir(Enc(path).constData(), 0777) != 0 && errno != EEXIST)
        ThrowHostError(errno, path, true);
}

// Creates the named subdirectory of host dir unless an entry of that name (any case) exists;
// returns its host path.
QString EnsureSubdir(const QString& dir, const QString& name)
{
    QString found = MatchEntry(dir, name);
    QString path = Join(dir, found.isEmpty() ? name : found);
    if (found.isEmpty())
        MakeHostDir(path);
    return path;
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
    if (!QDir().mkpath(root))
        throw RunError(RunErr::PathFileAccess, root);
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
    if (!c.isEmpty() && HostIsDir(c))
        EnsureSubdir(EnsureSubdir(c, QStringLiteral("WINDOWS")), QStringLiteral("SYSTEM"));
    env.root = root;
    env.ready = true;
    return env.root;
}

bool IsIllegalNameChar(char16_t u, bool wildcardsAllowed)
{
    if (u < 0x20)
        return true;
    switch (u) {
    case '"': case '<': case '>': case '|': case ':':
        return true;
    case '*': case '?':
        return !wildcardsAllowed;
    default:
        return false;
    }
}

QString CurDirLocked(QChar letter)
{
    auto it = env.curDirs.constFind(letter);
    return it == env.curDirs.constEnd() ? QStringLiteral("\\") : *it;
}

struct DosParts {
    QChar drive;          // 'A'..'Z'
    QStringList names;    // below the root, folded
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
        if (n.count(QLatin1Char('.')) == n.size())   // "...": no such name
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

// Host directory of a drive that is ready; 68 when the drive does not exist, 71 when its
// directory is not there (an unmounted share).
QString ReadyDriveDir(QChar letter)
{
    QString target = DriveTarget(letter);
    if (target.isEmpty())
        throw RunError(RunErr::DeviceUnavailable, QString(letter) + QLatin1Char(':'));
    if (!HostIsDir(target))
        throw RunError(RunErr::DiskNotReady, QString(letter) + QLatin1Char(':'));
    return target;
}

enum class LastName { MustExist, MayBeNew };

// Resolves names one at a time below the drive's directory.
QString Resolve(const DosParts& parts, qsizetype count, LastName last, const QString& shown)
{
    const QString target = DriveTarget(parts.drive);
    if (target.isEmpty())
        throw RunError(RunErr::DeviceUnavailable, QString(parts.drive) + QLatin1Char(':'));
    if (count > 0) {
        // The usual case, every name written as stored: one look at the whole path instead of
        // one per name (an exact match wins at every level anyway).
        QString exact = target;
        for (qsizetype i = 0; i < count; ++i)
            exact = Join(exact, parts.names[i]);
        if (HostLExists(exact))
            return exact;
    }
    QString host = ReadyDriveDir(parts.drive);
    for (qsizetype i = 0; i < count; ++i) {
        const QString& name = parts.names[i];
        const bool isLast = i == count - 1;
        if (!isLast && HostIsDir(Join(host, name))) {   // the usual case: written as stored
            host = Join(host, name);
            continue;
        }
        QString found = MatchEntry(host, name);
        if (!isLast) {
            if (found.isEmpty() || !HostIsDir(Join(host, found)))
                throw RunError(RunErr::PathNotFound, shown);
            host = Join(host, found);
        } else if (!found.isEmpty()) {
            host = Join(host, found);
        } else if (last == LastName::MustExist) {
            throw RunError(RunErr::FileNotFound, shown);
        } else {
            host = Join(host, name);
        }
    }
    return host;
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

bool KindMatches(const QString& hostPath, DirKind kind)
{
    struct stat st;
    if (::stat(Enc(hostPath).constData(), &st) != 0)
        return false;
    switch (kind) {
    case DirKind::Files: return S_ISREG(st.st_mode);
    case DirKind::Directories: return S_ISDIR(st.st_mode);
    case DirKind::Any: return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
    }
    return false;
}

// Host directory of the first `count` names, which must be an existing directory (76 else).
QString ExistingDir(const DosParts& parts, qsizetype count, const QString& shown)
{
    QString host;
    try {
        host = Resolve(parts, count, LastName::MustExist, shown);
    } catch (const RunError& e) {
        if (e.number() == RunErr::FileNotFound)
            throw RunError(RunErr::PathNotFound, shown);
        throw;
    }
    if (!HostIsDir(host))
        throw RunError(RunErr::PathNotFound, shown);
    return host;
}

// Host directory holding the last name; 76 when it (or a directory on the way) is missing.
QString ParentDir(const DosParts& parts, const QString& shown)
{
    if (parts.names.isEmpty())
        return ReadyDriveDir(parts.drive);
    return ExistingDir(parts, parts.names.size() - 1, shown);
}

// Host path of the last name (existing entry of any case, else as written) in its directory.
QString LastInParent(const DosParts& parts, const QString& shown)
{
    QString parent = ParentDir(parts, shown);
    if (parts.names.isEmpty())
        return parent;
    QString found = MatchEntry(parent, parts.names.last());
    return Join(parent, found.isEmpty() ? parts.names.last() : found);
}

} // namespace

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

bool DriveExists(QChar letter)
{
    return !DriveTarget(letter).isEmpty();
}

QString DriveTarget(QChar letter)
{
    QChar l = NormLetter(letter);
    if (l.isNull())
        return QString();
    QString root = EnvRoot();
    const QString dir = DrivesDir(root);
    QString target = EntryTarget(root, Join(dir, QString(l.toLower()) + QLatin1Char(':')));
    if (target.isEmpty())   // an entry made by hand may be upper case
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
        throw RunError(RunErr::PathFileAccess, entry);   // a real directory holds data: keep it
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
    ReadyDriveDir(l);
    std::lock_guard<std::recursive_mutex> lock(envMutex);
    env.curDrive = l;
}

void ChDir(const QString& dosDir)
{
    DosParts parts = ParseDos(dosDir, false);
    QString shown = DosForm(parts);
    ExistingDir(parts, parts.names.size(), shown);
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
    QString shown = DosForm(parts);
    return Resolve(parts, parts.names.size(), mustExist ? LastName::MustExist : LastName::MayBeNew,
                   shown);
}

bool PathExists(const QString& dosPath)
{
    try {
        HostPath(dosPath, true);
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
    QString dir;
    try {
        dir = Resolve(parts, parts.names.size(), LastName::MustExist, shown);
    } catch (const RunError& e) {
        if (e.number() == RunErr::FileNotFound || e.number() == RunErr::PathNotFound)
            return {};   // nothing matches in a directory that is not there
        throw;
    }
    if (!HostIsDir(dir))
        return {};
    QStringList out;
    if (!HasWildcards(lastName)) {
        QString found = MatchEntry(dir, lastName);
        if (!found.isEmpty() && KindMatches(Join(dir, found), kind))
            out << found;
        return out;
    }
    DIR* d = ::opendir(Enc(dir).constData());
    if (!d)
        ThrowHostError(errno, shown);
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        QString name = QFile::decodeName(n);
        if (MatchDosPattern(lastName, name) && KindMatches(Join(dir, name), kind))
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
    QString host = LastInParent(parts, shown);
    if (HostLExists(host))
        throw RunError(RunErr::PathFileAccess, shown);
    if (::mkdir(Enc(host).constData(), 0777) != 0)
        ThrowHostError(errno, shown, true);
}

void RmDir(const QString& dosPath)
{
    DosParts parts = ParseDos(dosPath, false);
    QString shown = DosForm(parts);
    if (parts.names.isEmpty())
        throw RunError(RunErr::PathFileAccess, shown);
    QString host = LastInParent(parts, shown);
    if (!HostLExists(host))
        throw RunError(RunErr::PathNotFound, shown);
    if (::rmdir(Enc(host).constData()) != 0)
        ThrowHostError(errno, shown);
}

void Kill(const QString& dosPath)
{
    DosParts parts = ParseDos(dosPath, true);
    QString shown = DosForm(parts);
    if (parts.names.isEmpty())
        throw RunError(RunErr::FileNotFound, shown);
    QStringList hosts;
    if (HasWildcards(parts.names.last())) {
        QString dir = ParentDir(parts, shown);
        for (const QString& n : Dir(dosPath, DirKind::Files))
            hosts << Join(dir, n);
    } else {
        QString host = LastInParent(parts, shown);
        if (KindMatches(host, DirKind::Files))
            hosts << host;
    }
    if (hosts.isEmpty())
        throw RunError(RunErr::FileNotFound, shown);
    for (const QString& h : hosts)
        if (::unlink(Enc(h).constData()) != 0)
            ThrowHostError(errno, shown);
}

void FileCopy(const QString& fromDos, const QString& toDos)
{
    QString from = HostPath(fromDos, true);
    QString to = HostPath(toDos, false);
    int in = ::open(Enc(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        ThrowHostError(errno, fromDos);
    struct stat src;
    if (::fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) {
        int err = S_ISDIR(src.st_mode) ? ENOENT : errno;
        ::close(in);
        ThrowHostError(err, fromDos);
    }
    struct stat dst;
    if (::stat(Enc(to).constData(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
        ::close(in);
        throw RunError(RunErr::PathFileAccess, toDos);   // onto itself would empty it
    }
    int out = ::open(Enc(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        int err = errno;
        ::close(in);
        ThrowHostError(err, toDos);
    }
    ::fchmod(out, src.st_mode & 0777);   // a copied program stays executable
    QByteArray buf(1 << 16, Qt::Uninitialized);
    int err = 0;
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf.constData() + done, n - done);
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
        ::futimens(out, times);
    }
    if (::close(out) != 0 && !err)
        err = errno;
    ::close(in);
    if (err)
        ThrowHostError(err, toDos);
}

qint64 FileLen(const QString& dosPath)
{
    QString host = HostPath(dosPath, true);
    struct stat st;
    if (::stat(Enc(host).constData(), &st) != 0)
        ThrowHostError(errno, dosPath);
    if (S_ISDIR(st.st_mode))
        throw RunError(RunErr::FileNotFound, dosPath);
    return st.st_size;
}

bool IsDirectory(const QString& dosPath)
{
    try {
        return HostIsDir(HostPath(dosPath, true));
    } catch (...) {
        return false;
    }
}
