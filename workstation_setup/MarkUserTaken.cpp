#include "workstation_setup/MarkUserTaken.h"

#include "common/Config.h"
#include "common/Constants.h"
#include "common/UserRecord.h"
#include "platform/files/Files.h"
#include "platform/files/Profile.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"
#include "setup_common/ServerGuard.h"
#include "workstation_setup/InstallState.h"
#include "workstation_setup/RetryRule.h"
#include "workstation_setup/UserList.h"

using namespace platform;

namespace {
const char* const UsersSection = "Users List";

// What a status change of the chosen record did.
enum class StatusChange { Marked, NameInUse, Failed };

void CloseQuietly(RandomFile& f)
{
    try {
        if (f.IsOpen())
            f.Close();
    } catch (const RunError&) {
    }
}

// Status `to` for the chosen record of the user list when it holds `from`, under the record's
// lock: the status read under the lock decides, so of two workstations choosing one name only
// the first gets it.
StatusChange SetUserListStatus(const InstallState& state, RetryCounter& retry, int16_t from,
                               int16_t to)
{
    RandomFile file;
    const QString path = state.ServerPath + UserListFileName;
    if (!retry.RunFresh([&] {
            file.Open(path, UserRecordSize);
            return true;
        }))
        return StatusChange::Failed;
    if (!retry.RunFresh([&] {
            file.Lock(state.ChosenUserNumber);
            return true;
        })) {
        CloseQuietly(file);
        return StatusChange::Failed;
    }
    UserRecord rec;
    bool ok = retry.RunFresh([&] {
        QByteArray bytes;
        if (!file.Get(state.ChosenUserNumber, bytes))
            return false;
        rec = UserRecord::fromBytes(bytes);
        return true;
    });
    StatusChange result = StatusChange::Failed;
    if (ok && rec.status != from) {
        result = StatusChange::NameInUse;
    } else if (ok) {
        rec.status = to;
        if (retry.RunFresh([&] {
                file.Put(rec.recordNumber, rec.toBytes());
                return true;
            }))
            result = StatusChange::Marked;
    }
    // Unlocking and closing go on with the counter of the last step.
    const bool released = retry.Run([&] {
        file.Unlock(state.ChosenUserNumber);
        return true;
    }) && retry.Run([&] {
        file.Close();
        return true;
    });
    CloseQuietly(file);
    if (!released && result == StatusChange::Marked)
        result = StatusChange::Failed;
    return result;
}

// Sets the chosen record of "VANTA.VTF" to `to`; `was` gets the status it had, `written` whether
// it was changed.
bool SetVantaStatus(const InstallState& state, RetryCounter& retry, int16_t to,
                    VantaUserRecord& rec, int16_t& was, bool& written)
{
    written = false;
    RandomFile file;
    const QString path = state.ServerPath + VantaUserFileName;
    bool ok = retry.RunFresh([&] {
        file.Open(path, VantaUserRecordSize);
        return true;
    }) && retry.RunFresh([&] {
        QByteArray bytes;
        if (!file.Get(state.ChosenUserNumber, bytes))
            return false;
        rec = VantaUserRecord::fromBytes(bytes);
        return true;
    });
    if (ok) {
        was = rec.status;
        rec.status = to;
        ok = retry.RunFresh([&] {
            file.Put(rec.recordNumber, rec.toBytes());
            written = true;
            return true;
        }) && retry.Run([&] {
            file.Close();
            return true;
        });
    }
    CloseQuietly(file);
    return ok;
}

bool AppendListedUser(const QString& serverPath, RetryCounter& retry, const VantaUserRecord& rec);

bool KeyPresent(const QString& key, const QString& shared)
{
    QString buffer(50, QChar(0));
    return GetPrivateProfileString(UsersSection, key, QString(), buffer, 50, shared) > 0;
}

// Appends this workstation's user as the next "User" key; "NoUsers" is written first. The
// whole read-modify-write holds the guard all writers of the list share, so simultaneous
// installations each get a key of their own.
bool ListWorkstationUser(const QString& serverPath, RetryCounter& retry, const VantaUserRecord& rec)
{
    try {
        ServerGuard guard(serverPath, FarLock::SharedListGuard);
        return AppendListedUser(serverPath, retry, rec);
    } catch (const RunError&) {
        return false;
    }
}

bool AppendListedUser(const QString& serverPath, RetryCounter& retry, const VantaUserRecord& rec)
{
    const QString shared = serverPath + SharedConfigFile;
    const QString entry = rec.userName.trimmed() + QLatin1Char(',') + Str(int(rec.recordNumber));
    int16_t k = 0;
    return retry.Run([&] {
        QString buffer(50, QChar(0));
        GetPrivateProfileString(UsersSection, QStringLiteral("NoUsers"), QString(), buffer, 50,
                                shared);
        const int nul = buffer.indexOf(QChar(0));
        k = CInt(Val(nul >= 0 ? buffer.left(nul) : buffer) + 1);
        // A key beyond the count (left by a writer without the guard) is never overwritten.
        while (KeyPresent(QStringLiteral("User") + QString::number(k), shared))
            k = CInt(k + 1);
        return true;
    }) && retry.Run([&] {
        return WritePrivateProfileString(UsersSection, QStringLiteral("NoUsers"), Str(int(k)),
                                         shared);
    }) && retry.Run([&] {
        return WritePrivateProfileString(UsersSection, QStringLiteral("User") + QString::number(k),
                                         entry, shared);
    });
}
}

Result<MarkResult> MarkUserTaken(InstallState& state, const std::function<bool()>& writeConfig)
{
    const QString title = QStringLiteral("User Setup Error");
    // A list that cannot be read cannot take this workstation's entry: nothing is marked.
    const QString shared = state.ServerPath + SharedConfigFile;
    if (ProfileTooLarge(shared)) {
        state.SetupEnded = true;
        return Failure{ProfileTooLargeText(shared) + QStringLiteral("; no user was set up.") + CR
                           + QStringLiteral("Please consult your system Administrator."),
                       0, title};
    }
    RetryCounter retry;
    StatusChange result = SetUserListStatus(state, retry, UserAdded, UserAssigned);
    if (result == StatusChange::NameInUse)
        return MarkResult::NameInUse;
    if (result == StatusChange::Marked && !writeConfig()) {
        // The name goes back to the list for the next attempt; one that cannot is a failed
        // status write.
        RetryCounter undo;
        if (SetUserListStatus(state, undo, UserAssigned, UserAdded) == StatusChange::Marked)
            return MarkResult::ConfigFailed;
        result = StatusChange::Failed;
    }
    VantaUserRecord vanta;
    int16_t vantaWas = UserAdded;
    bool vantaWritten = false;
    if (result == StatusChange::Marked) {
        if (SetVantaStatus(state, retry, UserAssigned, vanta, vantaWas, vantaWritten)
            && ListWorkstationUser(state.ServerPath, retry, vanta))
            return MarkResult::Marked;
        // A name half taken would say "Already in use" to every later attempt: it is given
        // back, in both files, for the next installation.
        RetryCounter undo;
        VantaUserRecord again;
        int16_t ignored = 0;
        bool rewritten = false;
        if (vantaWritten)
            SetVantaStatus(state, undo, vantaWas, again, ignored, rewritten);
        SetUserListStatus(state, undo, UserAssigned, UserAdded);
    }
    state.SetupEnded = true;
    // As the old program showed it once its retries had given up: without a beep.
    return Failure{QStringLiteral("Error Setting User Status"), 0, title, FailureBeep::No};
}
