#pragma once
// Composing and sending: the note form's fields, the receiver list and delivery into the
// receiver's message file.
#include "common/MessageRecord.h"
#include <QString>
#include <QStringList>
#include <cstdint>

class posend;

// Input limits of the composing fields (their maxLength on the form).
constexpr int FromFieldLength = 25;
constexpr int TelFieldLength = 15;
constexpr int ExtFieldLength = 8;
constexpr int DateFieldLength = 15;
constexpr int TimeFieldLength = 8;
constexpr int TakenFieldLength = 25;

// Results of SendToUser.
enum SendResult : int { SendOk = 1, SendUserGone = 2, SendFailed = 3 };

void NewMessage(posend& w);
void SetMessageType(posend& w, int index);     // Click of MessHeader(index)
void SetDateTimeFields(posend& w);
// A message text with every line break as CR LF, as the record holds them.
QString WithRecordLineBreaks(const QString& text);
// The composing fields as the record's fields (line breaks of the text as CR LF).
MessageFields ComposedFields(const posend& w);
void BuildMessageRecord(posend& w);            // fills ComposedRecord
// False (after its message) when a field would split the record at the wrong place. The
// message names the field by `fieldNames` (record order), else by its name in the record.
bool FieldsKeepTheirPlaces(const MessageFields& f, const QStringList& fieldNames = {});

void FillReceiverList(posend& w);
void ToggleReceiverList(posend& w);
void ChooseReceiver(posend& w);

void SendComposedMessage(posend& w);
// Delivers `record` to KnownUsers(receiver) (1..KnownUserCount) under the lock of that user's
// record in the user list; needs no window. Returns SendOk, SendUserGone or SendFailed (the
// last two after their message).
int SendToUser(int16_t receiver, const QString& record);

void StartVanta();
