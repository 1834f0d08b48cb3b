#include "common/UserRecord.h"
#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/runtime/Text.h"

using namespace platform;

namespace {
// Offsets of the 45-byte user list record.
constexpr int NameAt = 0, RecordNumberAt = 25, WriteCountAt = 27, ReadCountAt = 29, StatusAt = 31,
              MessageFileAt = 33;
// Offsets of the 159-byte record of "VANTA.VTF".
constexpr int VantaNumberAt = 0, VantaNameAt = 2, VantaValueAt = 27, VantaTextAt = 29,
              VantaStatusAt = 157, VantaTextWidth = 128;

void PutText(QByteArray& bytes, int offset, const QString& text, int width)
{
    bytes.replace(offset, width, ToStored(FixedField(text, width)));
}

QString GetText(const QByteArray& bytes, int offset, int width)
{
    if (offset + width <= bytes.size())
        return FromStored(QByteArray::fromRawData(bytes.constData() + offset, width));
    return FromStored(bytes.mid(offset, width)).leftJustified(width, QLatin1Char(' '));
}
}

QString FixedField(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

void PutInt16(QByteArray& bytes, int offset, int16_t value)
{
    const auto u = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<char>(u & 0xff);
    bytes[offset + 1] = static_cast<char>(u >> 8);
}

int16_t GetInt16(const QByteArray& bytes, int offset)
{
    if (offset < 0 || offset + 2 > bytes.size())
        return 0;
    const auto lo = static_cast<uint8_t>(bytes[offset]);
    const auto hi = static_cast<uint8_t>(bytes[offset + 1]);
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

QByteArray UserRecord::toBytes() const
{
    QByteArray bytes(UserRecordSize, ' ');
    PutText(bytes, NameAt, name, UserNameWidth);
    PutInt16(bytes, RecordNumberAt, recordNumber);
    PutInt16(bytes, WriteCountAt, writeCount);
    PutInt16(bytes, ReadCountAt, readCount);
    PutInt16(bytes, StatusAt, status);
    PutText(bytes, MessageFileAt, messageFile, MessageFileNameWidth);
    return bytes;
}

UserRecord UserRecord::fromBytes(const QByteArray& bytes)
{
    UserRecord record;
    record.name = GetText(bytes, NameAt, UserNameWidth);
    record.recordNumber = GetInt16(bytes, RecordNumberAt);
    record.writeCount = GetInt16(bytes, WriteCountAt);
    record.readCount = GetInt16(bytes, ReadCountAt);
    record.status = GetInt16(bytes, StatusAt);
    record.messageFile = GetText(bytes, MessageFileAt, MessageFileNameWidth);
    return record;
}

QString UserRecord::trimmedName() const { return RTrim(name); }
QString UserRecord::trimmedMessageFile() const { return RTrim(messageFile); }

QByteArray VantaUserRecord::toBytes() const
{
    QByteArray bytes(VantaUserRecordSize, ' ');
    PutInt16(bytes, VantaNumberAt, recordNumber);
    PutText(bytes, VantaNameAt, userName, UserNameWidth);
    PutInt16(bytes, VantaValueAt, value);
    PutText(bytes, VantaTextAt, text, VantaTextWidth);
    PutInt16(bytes, VantaStatusAt, status);
    return bytes;
}

VantaUserRecord VantaUserRecord::fromBytes(const QByteArray& bytes)
{
    VantaUserRecord record;
    record.recordNumber = GetInt16(bytes, VantaNumberAt);
    record.userName = GetText(bytes, VantaNameAt, UserNameWidth);
    record.value = GetInt16(bytes, VantaValueAt);
    record.text = GetText(bytes, VantaTextAt, VantaTextWidth);
    record.status = GetInt16(bytes, VantaStatusAt);
    return record;
}
