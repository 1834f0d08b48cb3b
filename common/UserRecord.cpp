/*
 * Converts records between structs and fixed-width bytes, and compares user names. Each toBytes
 * starts from a blank buffer and writes its fields at the offsets below; each fromBytes reads the
 * same offsets and accepts short input. StoredUserStatus and StoredUserName use those offsets on a
 * raw pointer without a length check, so the whole record has to be there and has to outlive the
 * StoredUserName.
 */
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

// The replacement keeps the record's length only while ToStored gives one byte per character; any
// other count would shift the fields behind it.
void PutText(QByteArray& bytes, int offset, const QString& text, int width)
{
    bytes.replace(offset, width, ToStored(FixedField(text, width)));
}

int16_t Int16At(const char* p)
{
    // Going through uint8_t keeps a byte from 0x80 up from being sign-extended over the other
    // half: F0 FF gives 0xFFF0, which is -16.
    const auto lo = static_cast<uint8_t>(p[0]);
    const auto hi = static_cast<uint8_t>(p[1]);
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

QString GetText(const QByteArray& bytes, int offset, int width)
{
    // A field that is wholly present is decoded from a view of the bytes, without a copy of them.
    if (offset + width <= bytes.size())
        return FromStored(QByteArray::fromRawData(bytes.constData() + offset, width));
    // mid stops at the end of the bytes, so 30 bytes of a user record give a messageFile of 12
    // blanks.
    return FromStored(bytes.mid(offset, width)).leftJustified(width, QLatin1Char(' '));
}
}

QString FixedField(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

void PutInt16(QByteArray& bytes, int offset, int16_t value)
{
    // Split as unsigned, so -2 becomes 0xFFFE and is stored as FE FF.
    const auto u = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<char>(u & 0xff);
    bytes[offset + 1] = static_cast<char>(u >> 8);
}

int16_t GetInt16(const QByteArray& bytes, int offset)
{
    // A number of which only one byte is there counts as missing and reads as 0.
    if (offset < 0 || offset + 2 > bytes.size())
        return 0;
    return Int16At(bytes.constData() + offset);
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
    // The bytes don't tell the record's place in the file, so position stays 0 until a caller sets
    // it.
    UserRecord record;
    record.name = GetText(bytes, NameAt, UserNameWidth);
    record.recordNumber = GetInt16(bytes, RecordNumberAt);
    record.writeCount = GetInt16(bytes, WriteCountAt);
    record.readCount = GetInt16(bytes, ReadCountAt);
    record.status = GetInt16(bytes, StatusAt);
    record.messageFile = GetText(bytes, MessageFileAt, MessageFileNameWidth);
    return record;
}

int16_t StoredUserStatus(const char* record) { return Int16At(record + StatusAt); }

StoredUserName::StoredUserName(const char* record) : bytes_(record + NameAt)
{
    // Counting back from the field's end keeps blanks inside a name; an all-blank name gets size
    // 0.
    qsizetype n = UserNameWidth;
    while (n > 0 && bytes_[n - 1] == ' ')  // the blank is the only byte that stands for a blank
        --n;
    size_ = n;
}

QStringView StoredUserName::text() const
{
    if (!made_) {
        for (qsizetype i = 0; i < size_; ++i) {
            const auto b = static_cast<unsigned char>(bytes_[i]);
            chars_[i] = b < 0x80 ? char16_t(b) : FromStoredByte(b);  // ASCII is itself
        }
        made_ = true;
    }
    // The view points into this object's chars_ and must not be used after the object is gone.
    return QStringView(chars_, size_);
}

QString ComparableName(const QString& name) { return UCase(Trim(name)); }

bool HasComparableName(QStringView name, QStringView comparable)
{
    // Trims by moving two indexes instead of making a new text: "  Ann " gives start 2 and end 5,
    // whose length 3 fits "ANN". Only `name` is folded to upper case here, so `comparable` must
    // come from ComparableName.
    qsizetype start = 0, end = name.size();
    while (start < end && name.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && name.at(end - 1) == QLatin1Char(' '))
        --end;
    if (end - start != comparable.size())
        return false;
    for (qsizetype i = 0; i < comparable.size(); ++i)
        if (UCaseChar(name.at(start + i).unicode()) != comparable.at(i).unicode())
            return false;
    return true;
}

QString UserRecord::trimmedName() const { return RTrim(name); }
QString UserRecord::trimmedMessageFile() const { return RTrim(messageFile); }

QByteArray VantaUserRecord::toBytes() const
{
    // The fields fill the record without a gap: 2 + 25 + 2 + 128 + 2 = 159.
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
