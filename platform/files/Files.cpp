/*
 * Gives the programs record, byte and line access to files named by DOS paths, and lets them ask
 * which bytes others have locked. Each file object owns a HostFile that does the actual opening,
 * reading and locking; the code here checks arguments, turns positions counted from 1 into offsets
 * counted from 0, and buffers sequential input. An object must be opened before its data is used,
 * and may be opened again after closing. The lock questions use a fresh open of the path, apart
 * from any file object.
 */
#include "platform/files/Files.h"
#include "platform/drives/DriveFiles.h"
#include "platform/files/HostFile.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Seams.h"
#include "platform/runtime/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Write and ReadWrite create a missing file, while Read and ReadWriteExisting need one to be
// there. O_TRUNC is in none of them, so these flags leave existing content alone.
int OpenFlags(Access access)
{
    switch (access) {
    case Access::Read: return O_RDONLY;
    case Access::Write: return O_WRONLY | O_CREAT;
    case Access::ReadWrite: return O_RDWR | O_CREAT;
    case Access::ReadWriteExisting: return O_RDWR;
    }
    return O_RDWR | O_CREAT;
}

// The open file of a file object; 52 when it is closed (or was moved from).
template <class ImplPtr> HostFile& Opened(const ImplPtr& d)
{
    // The null test must come first: a moved-from object has no Impl at all. Many methods call
    // this for the check alone and drop the result.
    if (!d || !d->file.isOpen())
        throw RunError(RunErr::BadFileNameOrNumber);
    return d->file;
}

}  // namespace

// ---- RandomFile

struct RandomFile::Impl {
    HostFile file;
    int recordLength = 0;
    // Describes the last Get only; GetToEnd and Put leave it as it was.
    bool eof = false;

    qint64 offsetOf(int r) const
    {
        if (r < 1)
            throw RunError(63, file.name());
        // Record 3 of length 128 starts at 2 * 128 = 256. The widening comes before the product,
        // since record 100000 of length 32767 starts at 3276667233, beyond a 32-bit int.
        return qint64(r - 1) * recordLength;
    }
};

RandomFile::RandomFile() : d(std::make_unique<Impl>()) {}
// Defaulted here and not in the class, because unique_ptr needs the complete Impl to destroy it.
RandomFile::~RandomFile() = default;
RandomFile::RandomFile(RandomFile&&) noexcept = default;
RandomFile& RandomFile::operator=(RandomFile&&) noexcept = default;

void RandomFile::Open(const QString& dosPath, int recordLength, Access access, Share share)
{
    if (!d)
        d = std::make_unique<Impl>();
    // Checked before the file is touched, so a refused length does not disturb a file already
    // open. The new length and the cleared eof are stored only once the open has succeeded.
    if (recordLength < 1 || recordLength > 32767)
        throw RunError(59, dosPath);
    d->file.open(dosPath, OpenFlags(access), share);
    d->recordLength = recordLength;
    d->eof = false;
}

bool RandomFile::IsOpen() const { return d && d->file.isOpen(); }

void RandomFile::Close()
{
    if (d)
        d->file.close();
}

bool RandomFile::Get(int r, QByteArray& out)
{
    Opened(d);
    const qint64 offset = d->offsetOf(r);
    out.resize(d->recordLength);
    qint64 got = d->file.readAt(offset, out.data(), d->recordLength);
    // A record that is partly or wholly past the end is filled up with zeros, and the caller gets
    // false. With length 128 and a file of 300 bytes, record 3 starts at 256: 44 bytes are read
    // and 84 set to zero.
    if (got < d->recordLength) {
        std::memset(out.data() + got, 0, d->recordLength - got);
        d->eof = true;
        return false;
    }
    d->eof = false;
    return true;
}

QByteArray RandomFile::GetToEnd(int first)
{
    Opened(d);
    const qint64 offset = d->offsetOf(first);
    // Only complete records count: from record 3 of length 128 in a file of 1000 bytes, 744 / 128
    // gives 5 records. A start at or past the end gives zero or less, and an empty result.
    const qint64 whole = (d->file.length() - offset) / d->recordLength;
    if (whole <= 0)
        return {};
    QByteArray out(whole * d->recordLength, Qt::Uninitialized);
    const qint64 got = d->file.readAt(offset, out.data(), out.size());
    // The file may have shrunk since its length was taken. If 500 bytes arrive for records of 128,
    // the broken fourth one is cut off and 384 remain.
    out.truncate(got - got % d->recordLength);
    return out;
}

void RandomFile::Put(int r, const QByteArray& record)
{
    Opened(d);
    const qint64 offset = d->offsetOf(r);
    if (record.size() == d->recordLength) {
        d->file.writeAt(offset, record.constData(), record.size());
        return;
    }
    // A longer record is cut and a shorter one padded with zeros, so the whole slot is rewritten
    // and no bytes of the previous record survive behind the new ones.
    QByteArray padded = record.left(d->recordLength);
    padded.append(QByteArray(d->recordLength - padded.size(), '\0'));
    d->file.writeAt(offset, padded.constData(), padded.size());
}

bool RandomFile::Eof() const { return d && d->eof; }
qint64 RandomFile::Lof() const { return Opened(d).length(); }
void RandomFile::SetLength(qint64 bytes) { Opened(d).setLength(bytes); }
int RandomFile::RecordLength() const { return d ? d->recordLength : 0; }
void RandomFile::Sync() { Opened(d).sync(); }
bool RandomFile::StillAtItsPath() const { return IsOpen() && d->file.stillAtItsPath(); }

void RandomFile::Lock(int r) { Lock(r, r); }
void RandomFile::Unlock(int r) { Unlock(r, r); }

void RandomFile::LockAfterWaiters(int r)
{
    Opened(d);
    d->file.lockRange(d->offsetOf(r), d->recordLength, true);
}

void RandomFile::Lock(int first, int last)
{
    Opened(d);
    if (last < first)
        throw RunError(63, d->file.name());
    // Both ends are included: records 2 to 4 of length 128 lock 3 * 128 = 384 bytes from offset
    // 128. Unlock computes its range the same way, so the same pair of numbers names the same
    // bytes.
    d->file.lockRange(d->offsetOf(first), qint64(last - first + 1) * d->recordLength);
}

void RandomFile::Unlock(int first, int last)
{
    Opened(d);
    if (last < first)
        throw RunError(63, d->file.name());
    d->file.unlockRange(d->offsetOf(first), qint64(last - first + 1) * d->recordLength);
}

int RandomFile::Handle() const { return d ? d->file.fd() : -1; }

// ---- BinaryFile

struct BinaryFile::Impl {
    HostFile file;
};

BinaryFile::BinaryFile() : d(std::make_unique<Impl>()) {}
BinaryFile::~BinaryFile() = default;
BinaryFile::BinaryFile(BinaryFile&&) noexcept = default;
BinaryFile& BinaryFile::operator=(BinaryFile&&) noexcept = default;

void BinaryFile::Open(const QString& dosPath, Access access, Share share)
{
    if (!d)
        d = std::make_unique<Impl>();
    d->file.open(dosPath, OpenFlags(access), share);
}

bool BinaryFile::IsOpen() const { return d && d->file.isOpen(); }

void BinaryFile::Close()
{
    if (d)
        d->file.close();
}

QByteArray BinaryFile::Read(qint64 position, qint64 count)
{
    Opened(d);
    if (position < 1 || count < 0)
        throw RunError(63, d->file.name());
    QByteArray out(count, Qt::Uninitialized);
    // The read fills the buffer before the resize cuts it to what arrived, so a read across the
    // end of the file comes back shorter than asked.
    out.resize(d->file.readAt(position - 1, out.data(), count));
    return out;
}

void BinaryFile::Write(qint64 position, const QByteArray& bytes)
{
    Opened(d);
    if (position < 1)
        throw RunError(63, d->file.name());
    d->file.writeAt(position - 1, bytes.constData(), bytes.size());
}

void BinaryFile::Sync() { Opened(d).sync(); }
qint64 BinaryFile::Lof() const { return Opened(d).length(); }
int BinaryFile::Handle() const { return d ? d->file.fd() : -1; }

bool IsFileAtPath(const BinaryFile& file, const QString& dosPath)
{
    struct stat open {
    }, named{};
    if (!file.IsOpen() || ::fstat(file.Handle(), &open) != 0)
        return false;
    try {
        const DosEntry at = LocateDos(dosPath);
        // Device and inode must both match, as inode numbers are unique only within one file
        // system. After another file is renamed over the path, the open file still exists but its
        // inode differs, and the answer is false.
        return at.type == S_IFREG
               && ::fstatat(at.dir.get(), at.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
               && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
    } catch (const RunError&) {
        return false;
    }
}

// ---- SequentialFile

struct SequentialFile::Impl {
    HostFile file;
    Mode mode = Input;
    QByteArray buffer;
    // Bytes before pos have been handed out; those from pos on are still to come.
    qsizetype pos = 0;
    bool drained = false;  // the file has nothing more to read

    // True when at least one byte is buffered.
    bool fill()
    {
        // The buffer is replaced only when it is used up, so unread bytes are never overwritten.
        // Once a read has returned nothing, drained stops further reads until the next Open.
        if (pos < buffer.size())
            return true;
        if (drained)
            return false;
        buffer.resize(1 << 16);
        qint64 n = file.readNext(buffer.data(), buffer.size());
        buffer.resize(n);
        pos = 0;
        if (n == 0)
            drained = true;
        return n > 0;
    }
};

SequentialFile::SequentialFile() : d(std::make_unique<Impl>()) {}
SequentialFile::~SequentialFile() = default;

void SequentialFile::Open(const QString& dosPath, Mode mode, Share share)
{
    switch (mode) {
    case Input: d->file.open(dosPath, O_RDONLY, share); break;
    case Output: d->file.open(dosPath, O_WRONLY | O_CREAT, share, true); break;
    // O_APPEND makes the kernel put each write at the current end, even if another process has
    // made the file longer since the open.
    case Append: d->file.open(dosPath, O_WRONLY | O_CREAT | O_APPEND, share); break;
    }
    d->mode = mode;
    // Without this reset, an object opened a second time would first hand out bytes left over from
    // the previous file.
    d->buffer.clear();
    d->pos = 0;
    d->drained = false;
}

bool SequentialFile::IsOpen() const { return d->file.isOpen(); }
void SequentialFile::Close() { d->file.close(); }

bool SequentialFile::Eof() const
{
    Opened(d);
    if (d->mode != Input)
        return true;
    // May read ahead into the buffer to find out; the bytes stay there for the next LineInput or
    // ReadAll. An empty file is at its end from the start.
    return !d->fill();
}

QString SequentialFile::LineInput()
{
    Opened(d);
    if (d->mode != Input)
        throw RunError(54, d->file.name());
    if (!d->fill())
        throw RunError(62, d->file.name());
    QByteArray line;
    // Goes round again when a line runs past the end of the buffer. The last line needs no line
    // end, and "A\r\n" gives just "A", with no empty line after it.
    while (d->fill()) {
        const char* start = d->buffer.constData() + d->pos;
        const qsizetype avail = d->buffer.size() - d->pos;
        qsizetype i = 0;
        while (i < avail && start[i] != '\r' && start[i] != '\n')
            ++i;
        line.append(start, i);
        d->pos += i;
        if (i < avail) {
            // Copied out because the fill below may load new bytes over those start points to.
            const char end = start[i];
            ++d->pos;
            // CR, LF and CR LF each end one line. If the CR was the last byte buffered, fill
            // fetches the next block, so that an LF at its start is skipped and not taken for an
            // empty line.
            if (end == '\r' && d->fill() && d->buffer[d->pos] == '\n')
                ++d->pos;
            break;
        }
    }
    return FromStored(line);
}

void SequentialFile::PrintLine(const QString& text)
{
    Opened(d);
    if (d->mode == Input)
        throw RunError(54, d->file.name());
    QByteArray bytes = ToStored(text);
    bytes.append("\r\n", 2);
    d->file.writeNext(bytes.constData(), bytes.size());
}

QByteArray SequentialFile::ReadAll()
{
    Opened(d);
    if (d->mode != Input)
        throw RunError(54, d->file.name());
    QByteArray out;
    // Begins at the current position, so after some LineInput calls only the rest is returned, as
    // raw bytes without text conversion.
    while (d->fill()) {
        out.append(d->buffer.constData() + d->pos, d->buffer.size() - d->pos);
        d->pos = d->buffer.size();
    }
    return out;
}

QByteArray ReadWholeFile(const QString& dosPath)
{
    // No share lock: a picture or a help file is read on a file system without lock support too.
    const HostFd fd = OpenDos(dosPath, O_RDONLY);
    QByteArray bytes;
    char buf[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowHostError(errno, dosPath);
        if (n == 0)
            return bytes;
        bytes.append(buf, n);
    }
}

// ---- locks seen from outside

namespace {

// Asks, through an open of its own, which lock would conflict with a write lock on those bytes.
// False with errno 0 when the file cannot be opened, with the host errno when the query fails.
bool QueryLock(const QString& dosPath, qint64 offset, qint64 length, struct flock& fl, int& err)
{
    err = 0;
    try {
        HostFd fd = OpenDos(dosPath, O_RDONLY);
        fl = {};
        // A write lock conflicts with shared and exclusive locks alike, so either kind is found.
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = length;
        // The question is asked for this open alone, so locks this same process holds through
        // another open count as another's. The query requires l_pid to be zero, which the clearing
        // above ensures.
        const int rc = ::fcntl(fd.get(), F_OFD_GETLK, &fl);
        err = rc == 0 ? 0 : errno;
        return rc == 0;
    } catch (...) {
        return false;
    }
}
}  // namespace

bool IsRangeLockedByOther(const QString& dosPath, qint64 offset, qint64 length)
{
    struct flock fl {};
    int err = 0;
    // A query that fails also answers false: true means that a conflicting lock was really seen.
    return QueryLock(dosPath, offset, length, fl, err) && fl.l_type != F_UNLCK;
}

QList<QPair<qint64, qint64>> RangesLockedByOthers(const QString& dosPath, qint64 offset,
                                                  qint64 length)
{
    QList<QPair<qint64, qint64>> found;
    try {
        HostFd fd = OpenDos(dosPath, O_RDONLY);
        // A query names one conflicting lock, not the lowest: the parts on either side of it
        // are asked again.
        QList<QPair<qint64, qint64>> open{{offset, offset + length}};
        // The open list holds start and end, the result offset and length. For 0 to 100 with a
        // lock on 40 to 50, {40, 10} is found, then 50 to 100 is asked, then 0 to 40. The result
        // is therefore not in ascending order.
        while (!open.isEmpty()) {
            const auto [start, end] = open.takeLast();
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = start;
            fl.l_len = end - start;
            if (::fcntl(fd.get(), F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
                continue;
            const qint64 from = std::max<qint64>(start, fl.l_start);
            // A lock length of 0 means up to the end of the file however far it grows, so it is
            // cut to the range asked about.
            const qint64 to = fl.l_len == 0 ? end : std::min<qint64>(end, fl.l_start + fl.l_len);
            if (to <= from)
                continue;  // cannot happen for a conflict; stops a loop if it did
            found.append({from, to - from});
            if (from > start)
                open.append({start, from});
            if (to < end)
                open.append({to, end});
        }
    } catch (...) {
    }
    return found;
}

bool LocklessFileSystemSimulated()
{
    const Seams* seams = InstalledSeams();
    return seams && seams->locklessFileSystem;
}

bool LocksUnsupported(const QString& dosPath)
{
    if (LocklessFileSystemSimulated())
        return true;
    struct flock fl {};
    int err = 0;
    // Only the errors that tell of missing lock support count. A file that cannot be opened leaves
    // err at 0 and gives false, and one byte is enough to ask about.
    return !QueryLock(dosPath, 0, 1, fl, err)
           && (err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS);
}

}  // namespace platform
