#pragma once
// Delivering a message record into a receiver's message file: what the send window and the
// command line share, without a window.
#include "common/MessageRecord.h"
#include "common/Result.h"
#include "history/HistoryTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>

struct ClientState;

// Input limits of the composing fields (their maxLength on the form).
constexpr int FromFieldLength = 25;
constexpr int TelFieldLength = 15;
constexpr int ExtFieldLength = 8;
constexpr int DateFieldLength = 15;
constexpr int TimeFieldLength = 8;
constexpr int TakenFieldLength = 25;

// Results of SendToUser.
enum SendResult : int { SendOk = 1, SendUserGone = 2, SendFailed = 3 };

// A message text with every line break as CR LF, as the record holds them.
QString WithRecordLineBreaks(const QString& text);
// Fails when a field would split the record at the wrong place; the message names the field by
// `fieldNames` (record order), else by its name in the record.
Result<void> FieldsKeepTheirPlaces(const MessageFields& f, const QStringList& fieldNames = {});

// Delivers `record` to KnownUsers(receiver) (1..KnownUserCount) under the lock of that user's
// record in the user list. Returns SendOk, SendUserGone or SendFailed (the last two after
// their message). `delivered`, when given, gets where a stored message went.
SendResult SendToUser(ClientState& state, int16_t receiver, const QString& record,
                      DeliveredTo* delivered = nullptr);
