#pragma once
// One open host file behind the run time's file objects: opening through the DOS path
// resolver, positioned reads and writes as single system calls, and the locks of share modes
// and records. Every failure throws RunError.
#include "platform/files/Files.h"
#include "platform/files/LockTable.h"

#include <QString>
#include <sys/types.h>

namespace platform {

// fsync, or with `dataOnly` fdatasync, of a host descriptor that the program calls `name`.
// False with errno set when it fails: the data may then never reach the disk, and a second try
// would not say so. Each write, unlock and sync passes the seams' hooks first (Seams.h).
bool SyncToStorage(int fd, bool dataOnly, const QString& name);

class HostFile {
public:
    HostFile() = default;
    ~HostFile();
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    // oflags: O_RDONLY / O_WRONLY / O_RDWR plus O_CREAT / O_APPEND. `truncate` empties the file
    // once the share lock is held, so a refused open never harms the file.
    void open(const QString& dosPath, int oflags, Share share, bool truncate = false);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool writable() const { return writable_; }
    int fd() const { return fd_; }
    const QString& name() const { return name_; }

    qint64 length() const;
    qint64 readAt(qint64 offset, char* buf, qint64 count);  // bytes read (short at end)
    void writeAt(qint64 offset, const char* buf, qint64 count);
    void setLength(qint64 bytes);
    void sync();  // the data written so far on stable storage (fdatasync)
    // False once the DOS path it was opened by names another file or none (a share replaced
    // by a copy, a drive mapped elsewhere), or the file itself is gone or stale.
    bool stillAtItsPath() const;
    qint64 readNext(char* buf, qint64 count);       // sequential read
    void writeNext(const char* buf, qint64 count);  // sequential write

    // 70 when refused. `afterWaiters`: for taking bytes again right after letting go of them,
    // which steps back while another open waits for them (see lockRecord).
    void lockRange(qint64 start, qint64 length, bool afterWaiters = false);
    void unlockRange(qint64 start, qint64 length);  // 70 when not held

private:
    void identify();
    // Inside a LockPatience both wait for a holder elsewhere until its deadline.
    bool setLock(short type, qint64 start, qint64 length, int* err);
    bool lockRecord(short type, qint64 start, qint64 length, bool afterWaiters, int* err);
    bool claim(qint64 start, qint64 end, LockTable::Kind kind);

    int fd_ = -1;
    bool readable_ = false;
    bool writable_ = false;
    bool identified_ = false;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    static constexpr short kNoLock = -1;  // F_RDLCK is 0
    static constexpr qint64 kShareProbe = qint64(1) << 62;

public:
    // A record's wait gate: the same bytes this far beyond any data, held by an open while it
    // waits for the record.
    static constexpr qint64 kWaitGate = qint64(1) << 61;

private:
    short shareType_ = kNoLock;  // kernel lock type of the whole-file share lock
    QString name_;
};

}  // namespace platform
