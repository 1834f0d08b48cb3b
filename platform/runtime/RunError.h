#pragma once
// Run-time errors: the numbered errors that the programs test for, and the one place where
// host errors (errno) become those numbers.
#include <QString>
#include <exception>

namespace platform {

namespace RunErr {
enum : int {
    Overflow = 6,
    OutOfMemory = 7,
    TypeMismatch = 13,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    DeviceIO = 57,
    DiskFull = 61,
    BadFileName = 64,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    PathFileAccess = 75,
    PathNotFound = 76,
    // DDE link errors of the run time
    DdeNoResponse = 282,  // no application answered the link's topic
    DdeRefused = 285,     // the application would not perform the operation
    DdeTimeout = 286,
};
}

// The run time's own text for an error number ("" never: unknown numbers get a generic text).
QString Error(int number);

// Host errno -> run-time error number. `creatingDir` maps EEXIST to 75.
int MapHostError(int hostErrno, bool creatingDir = false);
// Host errno of a refused lock (fcntl) -> run-time error number: a lock held elsewhere and a file
// system without lock support give 70.
int MapHostLockError(int hostErrno);

class RunError : public std::exception {
public:
    explicit RunError(int number, QString detail = {});
    int number() const noexcept { return number_; }
    QString text() const { return Error(number_); }  // the run time's text for the number
    const QString& detail() const noexcept { return detail_; }
    const char* what() const noexcept override;

private:
    int number_;
    QString detail_;
    mutable QByteArray what_;
};

// Throws RunError(MapHostError(errno)) — for use right after a failed system call.
[[noreturn]] void ThrowHostError(int hostErrno, const QString& detail = {},
                                 bool creatingDir = false);

}  // namespace platform
