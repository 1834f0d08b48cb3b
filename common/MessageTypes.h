#pragma once
// The five message types: option index = type number.
#include <QString>

struct MessageType {
    int number;
    const char* optionCaption;  // "&Information"
    const char* code;           // "info"
    const char* heading;        // "Information"
    int colour;                 // index in the 16-colour palette
    const char* picture;        // "MESSINFO.BMP"
};

constexpr int MessageTypeCount = 5;
const MessageType& MessageTypeByNumber(int number);         // 0..4, else type 0
const MessageType* MessageTypeByCode(const QString& code);  // case-insensitive; nullptr if unknown
// The viewer's names: "Mess" + code + ".BMP" and "POST" + code + ".ICO".
QString ViewerPictureName(const QString& code);
QString ViewerIconName(const QString& code);
