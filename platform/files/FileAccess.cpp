/*
 * Sets the group and mode of files and folders just made, and tells the programs what an account
 * may do with a path. A new entry takes its group and mode from its folder, a replacing file from
 * the old one; both go through the same two helpers, group first and mode second, on an open
 * descriptor rather than a name. The group and permission questions only read the account database
 * and the file's status. No state is kept between calls.
 */
#include "platform/files/FileAccess.h"

#include "platform/drives/DriveFiles.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"

#include <QFile>
#include <QVector>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A group that cannot be given is no failure of the write: the entry keeps this account's group,
// which the folder's other users may lack. Said once per cause in the log.
void GroupNotGiven(int fd, gid_t gid, int err)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_gid == gid)
        return;
    qCWarning(LogStore).nospace() << "a new file could not be given group " << gid << " ("
                                  << ::strerror(err) << "): other accounts of that group may "
                                  << "not be able to use it";
}

// Only a failed fstat is returned as an error. A refused fchown is logged and gives 0, so the
// caller still goes on to set the mode. The owner argument of -1 leaves the owner as it is.
int GiveGroup(int fd, gid_t gid)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    if (st.st_gid != gid && ::fchown(fd, uid_t(-1), gid) != 0)
        GroupNotGiven(fd, gid, errno);
    return 0;
}

bool ParseGroup(const QString& group, gid_t& gid)
{
    // A number is tried before a name, so "100" means group number 100 and is not looked up as a
    // name.
    bool number = false;
    const uint n = group.toUInt(&number);
    if (number) {
        gid = gid_t(n);
        return true;
    }
    const struct group* g = ::getgrnam(QFile::encodeName(group).constData());
    if (!g)
        return false;
    gid = g->gr_gid;
    return true;
}

bool IsMember(gid_t gid)
{
    // The effective group is compared by itself because getgroups may leave it out of its list.
    if (::geteuid() == 0 || ::getegid() == gid)
        return true;
    const int n = ::getgroups(0, nullptr);
    QVector<gid_t> groups(n > 0 ? n : 0);
    if (n > 0 && ::getgroups(n, groups.data()) != n)
        return false;
    return groups.contains(gid);
}

QString UserText(uid_t uid)
{
    const struct passwd* p = ::getpwuid(uid);
    return p ? QFile::decodeName(p->pw_name) : QString::number(uid);
}

QString GroupText(gid_t gid)
{
    const struct group* g = ::getgrgid(gid);
    return g ? QFile::decodeName(g->gr_name) : QString::number(gid);
}

// A file system that keeps no Unix permissions (SMB without them) refuses to set any: what it
// gives is all there is, said in the log. Any other failure is the write's.
int SetMode(int fd, mode_t mode)
{
    if (::fchmod(fd, mode) == 0)
        return 0;
    // Kept at once, since the logging below may change errno.
    const int err = errno;
    if (err != EPERM && err != EOPNOTSUPP)
        return err;
    qCWarning(LogStore).nospace() << "a new file could not be given mode "
                                  << QString::number(mode, 8) << " (" << ::strerror(err) << ")";
    return 0;
}

}  // namespace

// The owner's bits are fixed and the rest comes from the folder. In a folder of mode 2755 a new
// folder gets 0700 | 2055 = 2755 and a new file 0600 | 0044 = 0644: files take neither the setgid
// bit nor any execute bit.
mode_t NewEntryMode(const struct stat& folder, bool directory, bool privateArea)
{
    if (privateArea)
        return directory ? 0700 : 0600;
    if (directory)
        return 0700 | (folder.st_mode & (0077 | S_ISGID));
    return 0600 | (folder.st_mode & 0066);
}

int GiveNewEntryItsMode(int fd, int folderFd, bool directory, bool privateArea)
{
    struct stat folder;
    if (::fstat(folderFd, &folder) != 0)
        return errno;
    if (!privateArea) {
        if (const int err = GiveGroup(fd, folder.st_gid))
            return err;
    }
    return SetMode(fd, NewEntryMode(folder, directory, privateArea));
}

int GiveReplacedFileItsMode(int fd, const struct stat& old)
{
    if (const int err = GiveGroup(fd, old.st_gid))
        return err;
    // The mode comes after the group because a change of group can clear the setuid and setgid
    // bits. The mask drops the file type, so 0100640 becomes 0640.
    return SetMode(fd, old.st_mode & 07777);
}

int MakeFolderAt(int dirFd, const char* name, bool privateArea)
{
    // Made for this account alone at first, so nobody else can enter before the group and the
    // final mode are set.
    if (::mkdirat(dirFd, name, 0700) != 0)
        return errno;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The folder the new one is in: its parent, reached through the new one.
    const int parent = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int err = parent < 0 ? errno : GiveNewEntryItsMode(fd, parent, true, privateArea);
    if (parent >= 0)
        ::close(parent);
    ::close(fd);
    return err;
}

bool GroupExists(const QString& group, bool* member)
{
    gid_t gid = 0;
    if (group.isEmpty() || !ParseGroup(group, gid))
        return false;
    if (member)
        *member = IsMember(gid);
    return true;
}

void GiveFolderToGroup(const QString& dosDir, const QString& group, bool othersRead)
{
    HostFd fd = OpenDos(dosDir, O_RDONLY | O_DIRECTORY);
    gid_t gid = 0;
    if (group.isEmpty()) {
        struct stat st;
        if (::fstat(fd.get(), &st) != 0)
            ThrowHostError(errno, dosDir);
        gid = st.st_gid;
    } else if (!ParseGroup(group, gid)) {
        throw RunError(RunErr::FileNotFound, group);
    }
    // Done before the fchmod, which then puts the setgid bit in place last. A refusal for lack of
    // rights gets its own error number, apart from the other host errors.
    if (::fchown(fd.get(), uid_t(-1), gid) != 0)
        throw RunError(errno == EPERM ? RunErr::PermissionDenied : MapHostError(errno), dosDir);
    if (::fchmod(fd.get(), S_ISGID | (othersRead ? 0775 : 0770)) != 0)
        ThrowHostError(errno, dosDir);
}

QString MissingPermission(const QString& dosPath, bool write)
{
    const QString both = write ? QStringLiteral("read and write") : QStringLiteral("read");
    DosEntry at;
    try {
        at = LocateDos(dosPath);
    } catch (const RunError&) {
        // A folder on the way that is missing, a link or unreachable: the caller checks the
        // folders first and reports the rest as it does.
        return {};
    }
    if (at.type == 0 || at.type == S_IFLNK)
        return {};
    // The root of a drive has no entry name; "." then asks about the directory handle itself.
    const char* name = at.name.isEmpty() ? "." : at.name.constData();
    // A folder needs search permission with each question, so one with mode r-- for this account
    // counts as lacking "read". AT_EACCESS makes the kernel judge by the effective account, as a
    // real open would.
    const int search = at.type == S_IFDIR ? X_OK : 0;
    auto may = [&](int how) {
        return ::faccessat(at.dir.get(), name, how | search, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
    };
    const bool read = may(R_OK);
    const bool changed = !write || may(W_OK);
    if (read && changed)
        return {};
    if (!read && !changed)
        return both;
    return read ? QStringLiteral("write") : QStringLiteral("read");
}

QString OwnerGroupMode(const QString& dosPath)
{
    try {
        // O_PATH needs no read permission on the file itself, so a file this account cannot read
        // can still be described.
        HostFd fd = OpenDos(dosPath, O_PATH);
        struct stat st;
        if (::fstat(fd.get(), &st) != 0)
            return {};
        return QStringLiteral("owner %1, group %2, mode %3")
            .arg(UserText(st.st_uid), GroupText(st.st_gid))
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    } catch (const RunError&) {
        return {};
    }
}

QString AccountName() { return UserText(::geteuid()); }

}  // namespace platform
