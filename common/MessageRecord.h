#pragma once
// The message record: nine fields, each followed by "@@".
#include <QString>
#include <QStringList>

struct MessageFields {
    QString typeCode, to, from, telephone, extension, date, time, takenBy, text;
};

constexpr int MessageFieldCount = 9;
extern const char* const
    MessageFieldNames[MessageFieldCount];  // "type code", "to", ... "message text"

QString JoinMessageRecord(const MessageFields& fields);
// Splits at each "@@"; a record with fewer separators gives empty fields for what is missing,
// and anything after the ninth separator is ignored.
MessageFields SplitMessageRecord(const QString& record);
// The index (0..8) of the first field that would split the record wrongly (contains "@@" or
// ends in "@"), or -1 when all fields are safe.
int UnsafeMessageField(const MessageFields& fields);
