#pragma once
// Small file and path routines shared by the programs (window placement: common/gui/).
#include "common/Result.h"
#include "platform/files/LockWait.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <thread>

// Normalises `path` in place (drive, trailing "\"); see the path rules in the implementation.
bool IsValidPath(QString& path, const QString& drive);
bool FileExists(const QString& path);
QString StripTrailing(const QString& text);
// A fixed wall-clock pause of about 20 ms between retries; does not run the window's events.
void ShortPause();

// The pause before retry `retry` (1 to `limit`) of a step: 0.5 ms first, doubling up to one
// ShortPause, since other workstations hold a record for microseconds; the last retry waits
// what is left of `limit` ShortPauses, so a step gives up after as long as it always did.
long RetryPauseMicros(int retry, int limit);
void PauseBeforeRetry(int retry, int limit);  // does not run the window's events

// Runs `step` until it succeeds; fails with the last error (its text and number) once `limit`
// retries have failed. With onlyLockErrors only error 70 is retried. A retry after another error
// follows PauseBeforeRetry; one after a refused lock spends that pause waiting for the lock and
// goes on the moment its holder lets go, and when it is refused again it has lasted the whole
// pause. Neither runs the window's events.
template <class Step> Result<void> RetryStep(Step step, int limit, bool onlyLockErrors)
{
    using Clock = platform::LockPatience::Clock;
    long lockWait = 0;  // microseconds the coming try may wait for a lock held elsewhere
    for (int tries = 0;; ++tries) {
        const Clock::time_point deadline = Clock::now() + std::chrono::microseconds(lockWait);
        try {
            if (lockWait > 0) {
                platform::LockPatience patience(deadline);
                step();
            } else {
                step();
            }
            return {};
        } catch (const platform::RunError& e) {
            if (lockWait > 0)
                std::this_thread::sleep_until(deadline);  // a refusal that waited for no lock
            const int error = e.number();
            if ((onlyLockErrors && error != platform::RunErr::PermissionDenied) || tries >= limit) {
                if (error == platform::RunErr::PermissionDenied)
                    qCWarning(platform::LogLock)
                        << "a record stayed locked through" << limit << "retries; given up";
                return Failure{e.text(), error};
            }
            qCDebug(platform::LogLock)
                << "error" << error << "; retry" << tries + 1 << "of" << limit;
            lockWait = 0;
            if (error == platform::RunErr::PermissionDenied)
                lockWait = RetryPauseMicros(tries + 1, limit);
            else
                PauseBeforeRetry(tries + 1, limit);
        }
    }
}
// The three message boxes below are for the windows and command lines; a routine returns their
// texts as its failure instead.
// A refused lock (70) on a share without lock support gets LockSupportNote's line.
void ShowFileErrorMessage(int errorNumber, const QString& fileName, const QString& title);
// The text ShowFileErrorMessage shows, for a caller that returns it as its failure.
QString FileErrorText(int errorNumber, const QString& fileName);
// With `file`, the line of LockSupportNote follows the text.
void ShowShareMessage(const QString& title, const QString& file = {});
// The text ShowShareMessage shows.
QString ShareMessageText(const QString& file = {});
// A carriage return and a line naming the cause when the share holding `file` has no record
// locks (no retry helps then); empty otherwise.
QString LockSupportNote(const QString& file);
// A carriage return and "Drive H: is not mapped (msgdrive map h: DIR)" when the drive of the
// DOS path `path` is not mapped in the environment root (the path's words say only that it is
// wrong); empty otherwise.
QString UnmappedDriveNote(const QString& path);
void ShowStartErrorMessage(int errorNumber, const QString& programPath, const QString& title);
// The text ShowStartErrorMessage shows, for a caller that shows it later.
QString StartErrorText(int errorNumber, const QString& programPath);

// Legal characters of a directory name, upper-cased.
extern const char* const LegalNameCharacters;
