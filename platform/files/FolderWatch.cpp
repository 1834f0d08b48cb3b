/*
 * Turns the kernel's inotify notices for one folder into a single Qt signal. The constructor adds
 * the watch and hands its descriptor to a socket notifier, which calls ReadNotices from the event
 * loop; that drains the queue and emits Changed.
 */
#include "platform/files/FolderWatch.h"

#include "platform/drives/DosPath.h"
#include "platform/runtime/RunError.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

FolderWatch::FolderWatch(const QString& dosFolder, QObject* parent) : QObject(parent)
{
    const QString host = HostPath(dosFolder);
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        throw RunError(RunErr::OutOfMemory, dosFolder);
    const uint32_t what = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE
                          | IN_ONLYDIR | IN_DONT_FOLLOW;
    if (::inotify_add_watch(fd_, QFile::encodeName(host).constData(), what) < 0) {
        // Saved first, since close may overwrite errno. The destructor does not run after a throw
        // here, so the descriptor is closed by hand.
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        // ENOSPC means the watch limit is reached, not a full disk.
        if (err == ENOSPC || err == ENOMEM)
            throw RunError(RunErr::OutOfMemory, dosFolder);
        ThrowHostError(err, dosFolder);
    }
    notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FolderWatch::ReadNotices);
}

FolderWatch::~FolderWatch()
{
    // The notifier goes before its descriptor closes, so it never polls a closed or reused number.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void FolderWatch::ReadNotices()
{
    // Only that something changed matters: the notices are read to empty the queue.
    alignas(inotify_event) char buffer[4096];
    bool read = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            read = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (read)
        emit Changed();
}

}  // namespace platform
