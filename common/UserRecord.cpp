/*
 * Converts user records between their structs and the fixed-length bytes stored on disk. toBytes
 * fills a blank buffer field by field, and fromBytes reads the same offsets back, so the offset
 * constants are the one place that defines each layout. Texts go through FixedField and the stored
 * character set, numbers through PutInt16 and GetInt16.
 */
#include "common/UserRecord.h"
#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/Text.h"

using namespace platform;

namespace {
// Offsets of the 45-byte user list record.
constexpr int NameAt = 0, RecordNumberAt = 25, WriteCountAt = 27, ReadCountAt = 29, StatusAt = 31,
              MessageFileAt = 33;
// Offsets of the 159-byte record of "VANTA.VTF".
constexpr int VantaNumberAt = 0, VantaNameAt = 2, VantaValueAt = 27, VantaTextAt = 29,
              VantaStatusAt = 157, VantaTextWidth = 128;

void PutText(QByteArray& b, int offset, const QString& text, int width)
{
    // The stored text has to come out at exactly `width` bytes, or replace would shift the fields
    // behind it.
    b.replace(offset, width, ToStored(FixedField(text, width)));
}

QString GetText(const QByteArray& b, int offset, int width)
{
    // This view copies nothing and is valid only while b lives, so it must not outlast the call.
    if (offset + width <= b.size())
        return FromStored(QByteArray::fromRawData(b.constData() + offset, width));
    // In a record cut short, mid returns what is left, perhaps nothing, and blanks fill the rest:
    // 10 bytes of a 25-character name gain 15 blanks.
    return FromStored(b.mid(offset, width)).leftJustified(width, QLatin1Char(' '));
}
}

QString FixedField(const QString& text, int width)
{
    // Without the final true, leftJustified would return a longer text uncut.
    return text.leftJustified(width, QLatin1Char(' '), true);
}

void PutInt16(QByteArray& b, int offset, int16_t v)
{
    // Shifting the unsigned value keeps negative numbers exact: -2 becomes 0xFFFE and is stored as
    // FE FF. The buffer must already reach past offset + 1.
    const auto u = static_cast<uint16_t>(v);
    b[offset] = static_cast<char>(u & 0xff);
    b[offset + 1] = static_cast<char>(u >> 8);
}

int16_t GetInt16(const QByteArray& b, int offset)
{
    // A number that is missing or only half there reads as 0.
    if (offset < 0 || offset + 2 > b.size())
        return 0;
    const auto lo = static_cast<uint8_t>(b[offset]);
    const auto hi = static_cast<uint8_t>(b[offset + 1]);
    // The bytes 2C 01 give 44 + 256 = 300.
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

QByteArray UserRecord::toBytes() const
{
    // The fields adjoin without gaps: 25 + 4 * 2 + 12 = 45.
    QByteArray b(UserRecordSize, ' ');
    PutText(b, NameAt, name, UserNameWidth);
    PutInt16(b, RecordNumberAt, recordNumber);
    PutInt16(b, WriteCountAt, writeCount);
    PutInt16(b, ReadCountAt, readCount);
    PutInt16(b, StatusAt, status);
    PutText(b, MessageFileAt, messageFile, MessageFileNameWidth);
    return b;
}

UserRecord UserRecord::fromBytes(const QByteArray& b)
{
    // position keeps its 0, because the stored bytes do not contain it.
    UserRecord r;
    r.name = GetText(b, NameAt, UserNameWidth);
    r.recordNumber = GetInt16(b, RecordNumberAt);
    r.writeCount = GetInt16(b, WriteCountAt);
    r.readCount = GetInt16(b, ReadCountAt);
    r.status = GetInt16(b, StatusAt);
    r.messageFile = GetText(b, MessageFileAt, MessageFileNameWidth);
    return r;
}

QString UserRecord::trimmedName() const { return RTrim(name); }
QString UserRecord::trimmedMessageFile() const { return RTrim(messageFile); }

QByteArray VantaUserRecord::toBytes() const
{
    // Again without gaps: 2 + 25 + 2 + 128 + 2 = 159.
    QByteArray b(VantaUserRecordSize, ' ');
    PutInt16(b, VantaNumberAt, recordNumber);
    PutText(b, VantaNameAt, userName, UserNameWidth);
    PutInt16(b, VantaValueAt, value);
    PutText(b, VantaTextAt, text, VantaTextWidth);
    PutInt16(b, VantaStatusAt, status);
    return b;
}

VantaUserRecord VantaUserRecord::fromBytes(const QByteArray& b)
{
    VantaUserRecord r;
    r.recordNumber = GetInt16(b, VantaNumberAt);
    r.userName = GetText(b, VantaNameAt, UserNameWidth);
    r.value = GetInt16(b, VantaValueAt);
    r.text = GetText(b, VantaTextAt, VantaTextWidth);
    r.status = GetInt16(b, VantaStatusAt);
    return r;
}
