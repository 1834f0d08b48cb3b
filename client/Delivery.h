#pragma once
// Delivering a message record into a receiver's message file: what the send window and the
// command line share, without a window.
#include "common/MessageRecord.h"
#include "common/Result.h"
#include "history/HistoryTypes.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

struct ClientState;

// Input limits of the composing fields (their maxLength on the form).
constexpr int FromFieldLength = 25;
constexpr int TelFieldLength = 15;
constexpr int ExtFieldLength = 8;
constexpr int DateFieldLength = 15;
constexpr int TimeFieldLength = 8;
constexpr int TakenFieldLength = 25;

// A message text with every line break as CR LF, as the record holds them.
QString WithRecordLineBreaks(const QString& text);
// Fails when a field would split the record at the wrong place; the message names the field by
// `fieldNames` (record order), else by its name in the record.
Result<void> FieldsKeepTheirPlaces(const MessageFields& f, const QStringList& fieldNames = {});

// Why a send failed: its messages in the order they came, each a "Message Error" box (a failed
// step may be followed by the failed unlock of the receiver's record), and whether the
// receiver is no longer a user of the office.
struct SendFailure {
    QVector<Failure> messages;
    bool receiverGone = false;
};

// Delivers `record` to KnownUsers(receiver) (1..KnownUserCount) under the lock of that user's
// record in the user list. Returns where the stored message went, or, once the record is free
// again, why it was not sent.
Result<DeliveredTo, SendFailure> SendToUser(ClientState& state, int16_t receiver,
                                            const QString& record);
