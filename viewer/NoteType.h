#pragma once
// The note's view of the message types: codes compared exactly, as the record carries them.
#include "common/MessageTypes.h"

#include <QColor>
#include <QString>

const MessageType* NoteTypeByCode(const QString& code);  // nullptr for a code not in the table
QColor HeadingColour(const MessageType& type);           // its palette colour
