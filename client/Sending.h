#pragma once
// Composing and sending: the note form's fields, the receiver list and delivery into the
// receiver's message file.
#include "client/Delivery.h"
#include "common/MessageRecord.h"
#include <QString>
#include <cstdint>

class posend;

void NewMessage(posend& w);
void SetMessageType(posend& w, int index);     // Click of MessHeader(index)
void SetDateTimeFields(posend& w);
// The composing fields as the record's fields (line breaks of the text as CR LF).
MessageFields ComposedFields(const posend& w);
void BuildMessageRecord(posend& w);            // fills ComposedRecord

void FillReceiverList(posend& w);
void ToggleReceiverList(posend& w);
void ChooseReceiver(posend& w);

void SendComposedMessage(posend& w);

void StartVanta();
