/*
 * Gives run-time errors their numbers and their texts. A host errno passes through ThrowHostError
 * to MapHostError, and the resulting number travels in a RunError with an optional detail. Its
 * wording is looked up by Error only when text() or what() asks for it. Neither table refuses an
 * input: an unlisted error number gets the generic text, and an unlisted errno becomes a device
 * I/O error.
 */
#include "platform/runtime/RunError.h"

#include <cerrno>

namespace platform {

QString Error(int number)
{
    switch (number) {
    // Number 0 stands for no error and is the one number with an empty text.
    case 0: return QString();
    case 5: return QStringLiteral("Invalid procedure call");
    case RunErr::Overflow: return QStringLiteral("Overflow");
    case RunErr::OutOfMemory: return QStringLiteral("Out of memory");
    case RunErr::TypeMismatch: return QStringLiteral("Type mismatch");
    case RunErr::BadFileNameOrNumber: return QStringLiteral("Bad file name or number");
    case RunErr::FileNotFound: return QStringLiteral("File not found");
    case 54: return QStringLiteral("Bad file mode");
    case 55: return QStringLiteral("File already open");
    case RunErr::DeviceIO: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 59: return QStringLiteral("Bad record length");
    case RunErr::DiskFull: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 63: return QStringLiteral("Bad record number");
    case RunErr::BadFileName: return QStringLiteral("Bad file name");
    case 67: return QStringLiteral("Too many files");
    case RunErr::DeviceUnavailable: return QStringLiteral("Device unavailable");
    case RunErr::PermissionDenied: return QStringLiteral("Permission denied");
    case RunErr::DiskNotReady: return QStringLiteral("Disk not ready");
    case 74: return QStringLiteral("Can't rename with different drive");
    case RunErr::PathFileAccess: return QStringLiteral("Path/File access error");
    case RunErr::PathNotFound: return QStringLiteral("Path not found");
    case RunErr::DdeNoResponse:
        return QStringLiteral("No foreign application responded to a DDE initiate");
    case RunErr::DdeRefused:
        return QStringLiteral("Foreign application won't perform DDE method or operation");
    case RunErr::DdeTimeout: return QStringLiteral("Timeout while waiting for DDE response");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

int MapHostError(int hostErrno, bool creatingDir)
{
    // A refused access such as EACCES or EROFS gives 75 here, while 70 is left to the values that
    // speak of locks or of a resource busy for the moment.
    switch (hostErrno) {
    case 0: return 0;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENOTEMPTY:
    case EBUSY:
    case ELOOP:  // a symbolic link met where none is followed
        return RunErr::PathFileAccess;
    // EEXIST is 58 for a file but 75 for a directory, so code that makes directories has to pass
    // creatingDir.
    case EEXIST: return creatingDir ? RunErr::PathFileAccess : 58;
    case EAGAIN:
    case ENOLCK:
    case EDEADLK: return RunErr::PermissionDenied;
    case ENOENT: return RunErr::FileNotFound;
    case ENOTDIR: return RunErr::PathNotFound;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return RunErr::DiskFull;
    case ENAMETOOLONG:
    case EILSEQ: return RunErr::BadFileName;
    case EBADF: return RunErr::BadFileNameOrNumber;
    case EMFILE:
    case ENFILE: return 67;
    case ENOMEM: return RunErr::OutOfMemory;
    case ENXIO:
    case ENODEV: return RunErr::DeviceUnavailable;
    case ENOMEDIUM:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN: return RunErr::DiskNotReady;
    case EXDEV: return 74;
    case EIO:
    default: return RunErr::DeviceIO;
    }
}

int MapHostLockError(int hostErrno)
{
    // fcntl may report a lock held elsewhere as EACCES or as EAGAIN. MapHostError would turn the
    // first into 75 and EOPNOTSUPP into 57, so both are caught here and give 70 before the rest is
    // handed on.
    switch (hostErrno) {
    case EAGAIN:
    case EACCES:
    case ENOLCK:
    case EDEADLK:
    case EOPNOTSUPP: return RunErr::PermissionDenied;
    default: return MapHostError(hostErrno);
    }
}

RunError::RunError(int number, QString detail) : number_(number), detail_(std::move(detail)) {}

const char* RunError::what() const noexcept
{
    try {
        // The text is built at the first call and kept in the object, because the returned pointer
        // has to stay valid after this method returns. RunError(53, "a.txt") gives "Error 53: File
        // not found (a.txt)".
        if (what_.isEmpty()) {
            QString s = QStringLiteral("Error %1: %2").arg(number_).arg(Error(number_));
            if (!detail_.isEmpty())
                s += QStringLiteral(" (") + detail_ + QLatin1Char(')');
            what_ = s.toUtf8();
        }
        return what_.constData();
    } catch (...) {
        // Building the text can run out of memory, and an exception leaving a noexcept method
        // would end the program; a literal needs no allocation.
        return "run-time error";
    }
}

void ThrowHostError(int hostErrno, const QString& detail, bool creatingDir)
{
    throw RunError(MapHostError(hostErrno, creatingDir), detail);
}

}  // namespace platform
