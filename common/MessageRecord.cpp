#include "common/MessageRecord.h"

namespace {
const QString Separator = QStringLiteral("@@");

// The fields in record order, so that join, split and the safety test walk them alike.
QString MessageFields::*const Fields[MessageFieldCount] = {
    &MessageFields::typeCode,  &MessageFields::to,        &MessageFields::from,
    &MessageFields::telephone, &MessageFields::extension, &MessageFields::date,
    &MessageFields::time,      &MessageFields::takenBy,   &MessageFields::text,
};
}

const char* const MessageFieldNames[MessageFieldCount] = {
    "type code", "to", "from", "telephone", "extension", "date", "time", "taken by", "message text",
};

QString JoinMessageRecord(const MessageFields& f)
{
    QString record;
    for (auto field : Fields)
        record += f.*field + Separator;
    return record;
}

MessageFields SplitMessageRecord(const QString& record)
{
    MessageFields f;
    qsizetype from = 0;
    for (auto field : Fields) {
        qsizetype at = record.indexOf(Separator, from);
        if (at < 0) {
            // An unterminated last piece still belongs to the field it starts.
            f.*field = record.mid(from);
            break;
        }
        f.*field = record.mid(from, at - from);
        from = at + Separator.size();
    }
    return f;
}

int UnsafeMessageField(const MessageFields& f)
{
    for (int i = 0; i < MessageFieldCount; ++i) {
        const QString& s = f.*Fields[i];
        // A trailing "@" joins with the separator into "@@@", which splits one character early.
        if (s.contains(Separator) || s.endsWith(QLatin1Char('@')))
            return i;
    }
    return -1;
}
