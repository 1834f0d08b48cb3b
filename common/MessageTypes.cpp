/*
 * A fixed table of message types with lookups by option number and by code, whose results point
 * into static storage and are never freed.
 */
#include "common/MessageTypes.h"

namespace {
// The row order must match the number field, because MessageTypeByNumber uses its argument
// directly as the index.
const MessageType Types[MessageTypeCount] = {
    {0, "&Information", "info", "Information", 9, "MESSINFO.BMP"},
    {1, "&Telephone", "tele", "Telephone", 8, "MESSTELE.BMP"},
    {2, "&Warning", "warn", "Warning", 10, "MESSWARN.BMP"},
    {3, "&Reminder", "remi", "Reminder", 13, "MESSREMI.BMP"},
    {4, "&Urgent", "urge", "Urgent", 12, "MESSURGE.BMP"},
};
}

const MessageType& MessageTypeByNumber(int number)
{
    return (number >= 0 && number < MessageTypeCount) ? Types[number] : Types[0];
}

const MessageType* MessageTypeByCode(const QString& code)
{
    for (const MessageType& t : Types)
        if (code.compare(QLatin1String(t.code), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The code is inserted unchecked and in its own case: "info" gives "Messinfo.BMP".
QString ViewerPictureName(const QString& code)
{
    return QStringLiteral("Mess") + code + QStringLiteral(".BMP");
}

QString ViewerIconName(const QString& code)
{
    return QStringLiteral("POST") + code + QStringLiteral(".ICO");
}
