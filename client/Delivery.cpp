#include "client/Delivery.h"

#include "client/ClientState.h"
#include "client/ErrorBoxes.h"
#include "client/ReplacedShare.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/Utilities.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"

using namespace platform;

namespace {

// Runs one file step of a send, repeating it after a short pause while the error count stays
// within MaxRetries. False once it is exceeded, with the message kept in `later`.
template <class Step> bool SendStep(const ClientState& state, Step step, ErrorBoxes& later)
{
    int error = 0;
    if (RetryStep(step, state.Settings.MaxRetries, false, error))
        return true;
    later.append({QStringLiteral("Error in trying to send message. Please try later"), false});
    return false;
}

// The send under the lock of the receiver's record `n`; its messages go to `later`.
SendResult SendLocked(ClientState& state, int n, const QString& record, ErrorBoxes& later,
                      DeliveredTo& delivered)
{
    QByteArray bytes;
    if (!SendStep(
            state, [&] { state.Users.UserListFile.Get(n, bytes); }, later))
        return SendFailed;
    UserRecord r = UserRecord::fromBytes(bytes);
    if (r.status < UserAssigned) {
        later.append({QStringLiteral("User ") + StripTrailing(r.name)
                          + QStringLiteral(" do not exist and may have been deleted") + CR
                          + QStringLiteral("Check with the System Administrator"),
                      false});
        return SendUserGone;
    }
    // A record that is not what it claims would deliver into another user's file, or into one
    // that its reader never takes from.
    const QString damage = RecordDamage(r, n);
    if (!damage.isEmpty()) {
        later.append({damage + CR + QStringLiteral("The message was not sent."), true});
        return SendFailed;
    }
    int16_t count = NextWriteCount(r.writeCount);
    // The store may start again at slot 1 for a long text; it gives back the count.
    const StoreResult written = WriteMessageSlot(state.Settings.ServerDir, count, r.messageFile,
                                                 record, ReceiverCounts{r.writeCount, r.readCount});
    if (!written) {
        later.append({written.error, true});
        return SendFailed;
    }
    delivered = {int16_t(n), r.trimmedName(), r.trimmedMessageFile(), count, r.readCount};
    r.writeCount = count;
    const QByteArray updated = r.toBytes();
    return SendStep(
               state, [&] { state.Users.UserListFile.Put(n, updated); }, later)
               ? SendOk
               : SendFailed;
}

// The stored count on the disk: only then may the send say "Message Sent". A failed sync is
// not tried again, since a second one would not report that the data was lost.
bool CountKept(ClientState& state, ErrorBoxes& later)
{
    try {
        state.Users.UserListFile.Sync();
        return true;
    } catch (const RunError& e) {
        later.append({QStringLiteral("Error in trying to send message. The server did not "
                                     "confirm that it was stored.")
                          + CR + e.text(),
                      true});
        return false;
    }
}
}

QString WithRecordLineBreaks(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

Result<void> FieldsKeepTheirPlaces(const MessageFields& f, const QStringList& fieldNames)
{
    // A field holding the separator would shift every later field for the readers.
    const int unsafe = UnsafeMessageField(f);
    if (unsafe < 0)
        return {};
    const QString name = unsafe < fieldNames.size()
                             ? fieldNames[unsafe]
                             : QString::fromLatin1(MessageFieldNames[unsafe]);
    return Failure{QStringLiteral("The field \"") + name
                   + QStringLiteral("\" contains \"@@\" or ends in \"@\".") + CR
                   + QStringLiteral("The message was not sent.")};
}

SendResult SendToUser(ClientState& state, int16_t receiver, const QString& record,
                      DeliveredTo* delivered)
{
    DeliveredTo where;
    FollowReplacedUserList(state);
    KnownUserList& users = state.Users;
    UserInterface().SetMousePointer(Pointer::Hourglass);
    const UserRecord& known = users.KnownUsers[receiver];
    const int n = known.recordNumber;
    SendResult result = SendFailed;
    ErrorBoxes later;
    if (known.position != 0 && known.position != n) {
        later.append(
            {RecordDamage(known, known.position) + CR + QStringLiteral("The message was not sent."),
             true});
    } else if (SendStep(
                   state, [&] { state.Users.UserListFile.Lock(n); }, later)) {
        result = SendLocked(state, n, record, later, where);
        if (!SendStep(
                state, [&] { state.Users.UserListFile.Unlock(n); }, later))
            result = SendFailed;
        // With the record free: the message's bytes are on the disk already.
        if (result == SendOk && !CountKept(state, later))
            result = SendFailed;
    }
    UserInterface().SetMousePointer(Pointer::Default);
    if (result == SendOk && delivered)
        *delivered = where;
    if (result == SendOk)
        qCDebug(LogSend).noquote() << "stored for" << RTrim(known.name);
    else
        qCWarning(LogSend).noquote() << "send to" << RTrim(known.name) << "refused";
    ShowErrorBoxes(later);
    return result;
}
