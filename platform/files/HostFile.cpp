#include "platform/files/HostFile.h"
#include "platform/drives/DriveFiles.h"
#include "platform/files/LockTable.h"
#include "platform/files/LockWait.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Seams.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace platform {

HostFile::~HostFile() { close(); }

void HostFile::open(const QString& dosPath, int oflags, Share share, bool truncate)
{
    if (fd_ >= 0)
        throw RunError(55, dosPath);
    const int acc = oflags & O_ACCMODE;
    fd_ = OpenDos(dosPath, oflags).release();
    name_ = dosPath;
    readable_ = acc != O_WRONLY;
    writable_ = acc != O_RDONLY;
    identified_ = false;
    shareType_ = kNoLock;
    // A read-only open succeeds on a directory; a file open of a directory must not.
    if (!writable_ || share != Share::Shared) {
        identify();
    }
    if (share != Share::Shared) {
        const bool denyWriteOnly = share == Share::LockWrite;
        short type =
            denyWriteOnly ? (readable_ ? F_RDLCK : F_WRLCK) : (writable_ ? F_WRLCK : F_RDLCK);
        auto kind = denyWriteOnly ? LockTable::Kind::DenyWrite : LockTable::Kind::Exclusive;
        if (!claim(0, LockTable::kToEnd, kind)) {
            close();
            throw RunError(RunErr::PermissionDenied, dosPath);
        }
        int err = 0;
        if (!setLock(type, 0, 0, &err)) {
            close();
            throw RunError(MapHostLockError(err), dosPath);
        }
        shareType_ = type;
    }
    if (share == Share::Shared && readable_) {
        // A shared open holds a read lock on one byte far beyond any data. An exclusive open
        // elsewhere (a whole-file write lock) refuses it, as old file sharing refused opening a
        // file held exclusively, and a file system without lock support says so here, at the
        // open, instead of at the first record lock.
        int err = 0;
        if (!setLock(F_RDLCK, kShareProbe, 1, &err)) {
            close();
            throw RunError(MapHostLockError(err), dosPath);
        }
    }
    if (truncate && ::ftruncate(fd_, 0) != 0) {
        int err = errno;
        close();
        ThrowHostError(err, dosPath);
    }
}

namespace {

// Only what is asked of an open file: a status that includes its times would make the next
// write to it take a fine-grained time stamp and write the inode again (Linux 6.13 and later).
bool StatusOf(int fd, unsigned mask, struct statx& sx)
{
    if (::statx(fd, "", AT_EMPTY_PATH, mask, &sx) == 0)
        return true;
    if (errno != ENOSYS)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    sx = {};
    sx.stx_mode = st.st_mode;
    sx.stx_ino = st.st_ino;
    sx.stx_nlink = st.st_nlink;
    sx.stx_size = st.st_size;
    sx.stx_dev_major = major(st.st_dev);
    sx.stx_dev_minor = minor(st.st_dev);
    return true;
}

}  // namespace

void HostFile::identify()
{
    struct statx sx;
    if (!StatusOf(fd_, STATX_TYPE | STATX_INO, sx)) {
        int err = errno;
        close();
        ThrowHostError(err, name_);
    }
    if (S_ISDIR(sx.stx_mode)) {
        QString name = name_;
        close();
        throw RunError(RunErr::PathFileAccess, name);
    }
    dev_ = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    ino_ = sx.stx_ino;
    identified_ = true;
}

void HostFile::close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);  // the kernel drops this open file's locks with it
    fd_ = -1;
    LockTable::ReleaseAll(this);
    shareType_ = kNoLock;
}

qint64 HostFile::length() const
{
    struct statx sx;
    if (!StatusOf(fd_, STATX_SIZE, sx))
        ThrowHostError(errno, name_);
    return qint64(sx.stx_size);
}

qint64 HostFile::readAt(qint64 offset, char* buf, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_, buf + done, count - done, offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowHostError(errno, name_);
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void HostFile::writeAt(qint64 offset, const char* buf, qint64 count)
{
    if (const Seams* seams = InstalledSeams(); seams && seams->beforeFileChange)
        seams->beforeFileChange("write", name_);
    if (!writable_)
        throw RunError(RunErr::PathFileAccess, name_);
    qint64 done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd_, buf + done, count - done, offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowHostError(errno, name_);
        }
        done += n;
    }
}

bool SyncToStorage(int fd, bool dataOnly, const QString& name)
{
    if (const Seams* seams = InstalledSeams(); seams && seams->beforeSync) {
        if (const int failure = seams->beforeSync(name)) {
            errno = failure;
            return false;
        }
    }
    return (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0;
}

void HostFile::sync()
{
    if (fd_ < 0)
        throw RunError(RunErr::BadFileNameOrNumber, name_);
    if (!SyncToStorage(fd_, true, name_))
        ThrowHostError(errno, name_);
}

bool HostFile::stillAtItsPath() const
{
    struct statx held;
    if (fd_ < 0 || !StatusOf(fd_, STATX_INO | STATX_NLINK, held) || held.stx_nlink == 0)
        return false;
    try {
        // Opened for its identity only, which it asks without the times: see StatusOf.
        const HostFd now = OpenDos(name_, O_PATH);
        struct statx sx;
        return StatusOf(now.get(), STATX_TYPE | STATX_INO, sx) && S_ISREG(sx.stx_mode)
               && sx.stx_ino == held.stx_ino && sx.stx_dev_major == held.stx_dev_major
               && sx.stx_dev_minor == held.stx_dev_minor;
    } catch (const RunError&) {
        return false;  // gone, or a directory on the way, or the drive
    }
}

void HostFile::setLength(qint64 bytes)
{
    if (!writable_)
        throw RunError(RunErr::PathFileAccess, name_);
    if (::ftruncate(fd_, bytes) != 0)
        ThrowHostError(errno, name_);
}

qint64 HostFile::readNext(char* buf, qint64 count)
{
    for (;;) {
        ssize_t n = ::read(fd_, buf, count);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            ThrowHostError(errno, name_);
    }
}

void HostFile::writeNext(const char* buf, qint64 count)
{
    if (!writable_)
        throw RunError(54, name_);
    qint64 done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, buf + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowHostError(errno, name_);
        }
        done += n;
    }
}

namespace {

struct flock Range(short type, qint64 start, qint64 length)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return fl;
}

// The patience a refused lock may wait in: none outside one, nor for a refusal that is no
// holder elsewhere.
const LockPatience* PatienceAfter(int err)
{
    const LockPatience* patience = LockPatience::Current();
    return patience && (err == EAGAIN || err == EACCES) ? patience : nullptr;
}

bool HeldByOther(int fd, qint64 start, qint64 length)
{
    struct flock fl = Range(F_WRLCK, start, length);
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

}  // namespace

bool HostFile::setLock(short type, qint64 start, qint64 length, int* err)
{
    struct flock fl = Range(type, start, length);
    if (type != F_UNLCK && LocklessFileSystemSimulated()) {
        *err = ENOLCK;
        return false;
    }
    if (SetLockNow(fd_, fl, err))
        return true;
    const LockPatience* patience = type == F_UNLCK ? nullptr : PatienceAfter(*err);
    return patience && WaitForLock(fd_, fl, patience->deadline(), err);  // held by another open
}

bool HostFile::claim(qint64 start, qint64 end, LockTable::Kind kind)
{
    if (LockTable::Claim(dev_, ino_, start, end, this, kind))
        return true;
    // Held through another open of this process, which no kernel wait sees: a patient lock
    // looks again when its time is up.
    const LockPatience* patience = LockPatience::Current();
    if (!patience)
        return false;
    std::this_thread::sleep_until(patience->deadline());
    return LockTable::Claim(dev_, ino_, start, end, this, kind);
}

// A record lock that has to wait holds the record's wait gate while it waits. A process that
// lets go of a record and at once takes it again (a fetch, message after message) finds the
// gate held and steps back: without that it would win every time, as the woken waiter still
// waits for a processor when the record is free for a moment.
bool HostFile::lockRecord(short type, qint64 start, qint64 length, bool afterWaiters, int* err)
{
    if (LocklessFileSystemSimulated()) {
        *err = ENOLCK;
        return false;
    }
    struct flock record = Range(type, start, length);
    const bool waiterAhead = afterWaiters && HeldByOther(fd_, kWaitGate + start, length);
    if (waiterAhead)
        *err = EAGAIN;
    else if (SetLockNow(fd_, record, err))
        return true;
    const LockPatience* patience = PatienceAfter(*err);
    if (!patience)
        return false;
    struct flock gate = Range(type, kWaitGate + start, length);
    if (!WaitForLock(fd_, gate, patience->deadline(), err))
        return false;
    const bool taken = WaitForLock(fd_, record, patience->deadline(), err);
    struct flock leave = Range(F_UNLCK, kWaitGate + start, length);
    int ignored = 0;
    SetLockNow(fd_, leave, &ignored);
    return taken;
}

void HostFile::lockRange(qint64 start, qint64 length, bool afterWaiters)
{
    if (fd_ < 0)
        throw RunError(RunErr::BadFileNameOrNumber, name_);
    if (!identified_)
        identify();
    if (!claim(start, start + length, LockTable::Kind::Record))
        throw RunError(RunErr::PermissionDenied, name_);
    if (shareType_ == F_WRLCK)
        return;  // the whole file is this open's already
    int err = 0;
    if (!lockRecord(writable_ ? F_WRLCK : F_RDLCK, start, length, afterWaiters, &err)) {
        LockTable::Release(dev_, ino_, start, start + length, this);
        throw RunError(MapHostLockError(err), name_);
    }
}

void HostFile::unlockRange(qint64 start, qint64 length)
{
    if (const Seams* seams = InstalledSeams(); seams && seams->beforeFileChange)
        seams->beforeFileChange("unlock", name_);
    if (fd_ < 0)
        throw RunError(RunErr::BadFileNameOrNumber, name_);
    if (!identified_ || !LockTable::Release(dev_, ino_, start, start + length, this))
        throw RunError(RunErr::PermissionDenied, name_);
    if (shareType_ == F_WRLCK)
        return;
    int err = 0;
    // Inside a deny-write open the bytes go back to that open's read lock.
    if (!setLock(shareType_ == F_RDLCK ? F_RDLCK : F_UNLCK, start, length, &err))
        throw RunError(MapHostLockError(err), name_);
}

}  // namespace platform
