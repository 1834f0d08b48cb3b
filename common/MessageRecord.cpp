#include "common/MessageRecord.h"

namespace {
const QString Separator = QStringLiteral("@@");

// The fields in record order, so that join, split and the safety test walk them alike.
QString MessageFields::*const RecordOrder[MessageFieldCount] = {
    &MessageFields::typeCode,  &MessageFields::to,        &MessageFields::from,
    &MessageFields::telephone, &MessageFields::extension, &MessageFields::date,
    &MessageFields::time,      &MessageFields::takenBy,   &MessageFields::text,
};
}

const char* const MessageFieldNames[MessageFieldCount] = {
    "type code", "to", "from", "telephone", "extension", "date", "time", "taken by", "message text",
};

QString JoinMessageRecord(const MessageFields& fields)
{
    QString record;
    for (auto field : RecordOrder)
        record += fields.*field + Separator;
    return record;
}

MessageFields SplitMessageRecord(const QString& record)
{
    MessageFields fields;
    qsizetype from = 0;
    for (auto field : RecordOrder) {
        qsizetype at = record.indexOf(Separator, from);
        if (at < 0) {
            // An unterminated last piece still belongs to the field it starts.
            fields.*field = record.mid(from);
            break;
        }
        fields.*field = record.mid(from, at - from);
        from = at + Separator.size();
    }
    return fields;
}

int UnsafeMessageField(const MessageFields& fields)
{
    for (int i = 0; i < MessageFieldCount; ++i) {
        const QString& s = fields.*RecordOrder[i];
        // A trailing "@" joins with the separator into "@@@", which splits one character early.
        if (s.contains(Separator) || s.endsWith(QLatin1Char('@')))
            return i;
    }
    return -1;
}
