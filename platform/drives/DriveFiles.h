#pragma once
// Host files of DOS paths, reached beneath their drive's directory. The drive's own mapping (its
// entry in drives/) is the only symbolic link ever followed: a link met inside a drive, on the
// way or as the last name, refuses the operation with 75 (path/file access error), so nothing
// stored on a share can make a program read or write a file outside it.
// Names are matched as HostPath matches them. Every function throws RunError on failure.
#include <QByteArray>
#include <QString>
#include <sys/types.h>
#include <utility>

namespace platform {

// An owned host descriptor.
class HostFd {
public:
    HostFd() = default;
    explicit HostFd(int fd) : fd_(fd) {}
    ~HostFd() { reset(); }
    HostFd(HostFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    HostFd& operator=(HostFd&& o) noexcept
    {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    HostFd(const HostFd&) = delete;
    HostFd& operator=(const HostFd&) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset();

private:
    int fd_ = -1;
};

// The directory that holds a DOS path's last name.
struct DosEntry {
    HostFd dir;                // opened beneath the drive's directory (O_PATH)
    QByteArray name;           // as stored when an entry of that name (any case) is there, else as
                               // written; empty for a drive's root
    mode_t type = 0;           // S_IFREG, S_IFDIR, S_IFLNK ... of that entry; 0 when there is none
    QString shown;             // the path in full DOS form, for error details
    bool privateArea = false;  // inside the environment root (see platform/files/FileAccess.h)
};

// 76 when a directory on the way is missing, 75 for a link on the way.
DosEntry LocateDos(const QString& dosPath);

// Opens the file of a DOS path; O_NOFOLLOW and O_CLOEXEC are always added. A name that does not
// exist is created as written (with O_CREAT). A link anywhere gives 75; so does anything but a
// regular file or a directory (a FIFO, a socket, a device), refused without blocking.
HostFd OpenDos(const QString& dosPath, int oflags, mode_t mode = 0666);

// Opens the existing entry found by LocateDos as OpenDos opens a file (no creating, no
// emptying): 53 when there is none, 75 for anything but a regular file or a directory.
HostFd OpenEntryFile(const DosEntry& entry, int oflags);

}  // namespace platform
