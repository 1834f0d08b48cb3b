/*
 * Finds a message type by its exact code and turns its colour number into a QColor.
 */
#include "viewer/NoteType.h"

#include "platform/runtime/Ui.h"

using namespace platform;

const MessageType* NoteTypeByCode(const QString& code)
{
    const MessageType* type = MessageTypeByCode(code);
    // A code the table lookup matched only loosely counts as unknown.
    return (type && code == QLatin1String(type->code)) ? type : nullptr;
}

QColor HeadingColour(const MessageType& type) { return QColor::fromRgb(QBColorRgb(type.colour)); }
