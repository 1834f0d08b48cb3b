#include "client/Delivery.h"

#include "client/ClientState.h"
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

// A message of the send whose box comes after a beep.
Failure Beeping(const QString& text) { return Failure{.text = text, .beep = FailureBeep::Yes}; }

// Runs one file step of a send, repeating it after a short pause while the error count stays
// within MaxRetries. False once it is exceeded, with the message kept in `failed`.
template <class Step> bool SendStep(const ClientState& state, Step step, SendFailure& failed)
{
    if (RetryStep(step, state.Settings.MaxRetries, false).ok())
        return true;
    failed.messages.append(
        Failure{QStringLiteral("Error in trying to send message. Please try later")});
    return false;
}

// The send under the lock of the receiver's record `n`; false with its messages in `failed`.
bool SendLocked(ClientState& state, int n, const QString& record, SendFailure& failed,
                DeliveredTo& delivered)
{
    QByteArray bytes;
    if (!SendStep(
            state, [&] { state.Users.UserListFile.Get(n, bytes); }, failed))
        return false;
    UserRecord r = UserRecord::fromBytes(bytes);
    if (r.status < UserAssigned) {
        failed.messages.append(Failure{QStringLiteral("User ") + StripTrailing(r.name)
                                       + QStringLiteral(" do not exist and may have been deleted")
                                       + CR
                                       + QStringLiteral("Check with the System Administrator")});
        failed.receiverGone = true;
        return false;
    }
    // A record that is not what it claims would deliver into another user's file, or into one
    // that its reader never takes from.
    const QString damage = RecordDamage(r, n);
    if (!damage.isEmpty()) {
        failed.messages.append(Beeping(damage + CR + QStringLiteral("The message was not sent.")));
        return false;
    }
    int16_t count = NextWriteCount(r.writeCount);
    // The store may start again at slot 1 for a long text; it gives back the count.
    const Result<void> written =
        WriteMessageSlot(state.Settings.ServerDir, count, r.messageFile, record,
                         ReceiverCounts{r.writeCount, r.readCount});
    if (!written.ok()) {
        failed.messages.append(Beeping(written.error().text));
        return false;
    }
    delivered = {int16_t(n), r.trimmedName(), r.trimmedMessageFile(), count, r.readCount};
    r.writeCount = count;
    const QByteArray updated = r.toBytes();
    return SendStep(
        state, [&] { state.Users.UserListFile.Put(n, updated); }, failed);
}

// The stored count on the disk: only then may the send say "Message Sent". A failed sync is
// not tried again, since a second one would not report that the data was lost.
bool CountKept(ClientState& state, SendFailure& failed)
{
    try {
        state.Users.UserListFile.Sync();
        return true;
    } catch (const RunError& e) {
        failed.messages.append(Beeping(QStringLiteral("Error in trying to send message. The "
                                                      "server did not confirm that it was stored.")
                                       + CR + e.text()));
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

Result<DeliveredTo, SendFailure> SendToUser(ClientState& state, int16_t receiver,
                                            const QString& record)
{
    DeliveredTo where;
    FollowReplacedUserList(state);
    KnownUserList& users = state.Users;
    UserInterface().SetMousePointer(Pointer::Hourglass);
    const UserRecord& known = users.KnownUsers[receiver];
    const int n = known.recordNumber;
    bool sent = false;
    SendFailure failed;
    if (known.position != 0 && known.position != n) {
        failed.messages.append(Beeping(RecordDamage(known, known.position) + CR
                                       + QStringLiteral("The message was not sent.")));
    } else if (SendStep(
                   state, [&] { state.Users.UserListFile.Lock(n); }, failed)) {
        sent = SendLocked(state, n, record, failed, where);
        if (!SendStep(
                state, [&] { state.Users.UserListFile.Unlock(n); }, failed)) {
            sent = false;
            failed.receiverGone = false;  // a failed unlock makes it a plain failed send
        }
        // With the record free: the message's bytes are on the disk already.
        if (sent && !CountKept(state, failed))
            sent = false;
    }
    UserInterface().SetMousePointer(Pointer::Default);
    if (!sent) {
        qCWarning(LogSend).noquote() << "send to" << RTrim(known.name) << "refused";
        return failed;
    }
    qCDebug(LogSend).noquote() << "stored for" << RTrim(known.name);
    return where;
}
