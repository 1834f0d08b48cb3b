#pragma once
// Records of the user list "LUMETA.LMF" (45 bytes) and of "VANTA.VTF" (159 bytes), byte for byte.
#include "common/Constants.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>

struct UserRecord {
    QString name;  // 25 characters, blank-padded (as stored)
    int16_t recordNumber = 0;
    int16_t writeCount = 0;
    int16_t readCount = 0;
    int16_t status = 0;
    QString messageFile;   // 12 characters, blank-padded (as stored)
    int16_t position = 0;  // not stored: the record's place in the file when read; 0 unknown

    QByteArray toBytes() const;  // exactly 45 bytes; RunError(64) if unstorable
    static UserRecord
    fromBytes(const QByteArray& bytes);  // short input is padded with blanks/zeros
    QString trimmedName() const;         // without trailing blanks
    QString trimmedMessageFile() const;
};

// A stored record's status and name read in place, without making texts: what a look through a
// large office's list needs. `record` points at the record's 45 bytes.
int16_t StoredUserStatus(const char* record);
class StoredUserName {
public:
    explicit StoredUserName(const char* record);
    qsizetype size() const { return size_; }  // without trailing blanks
    QStringView text() const;                 // without trailing blanks; made at the first call

private:
    const char* bytes_;
    qsizetype size_ = 0;
    mutable char16_t chars_[UserNameWidth];
    mutable bool made_ = false;
};

// A user's name as a person gives it is compared without the blanks around it and in upper case.
QString ComparableName(const QString& name);
// Whether the stored `name` is `comparable` (a ComparableName) by that rule.
bool HasComparableName(QStringView name, QStringView comparable);

struct VantaUserRecord {
    int16_t recordNumber = 0;
    QString userName;   // 25
    int16_t value = 0;  // 0 when added
    QString text;       // 128; "Out" when added
    int16_t status = 0;

    QByteArray toBytes() const;  // exactly 159 bytes
    static VantaUserRecord fromBytes(const QByteArray& bytes);
};

// Fixed-length field: cut to width or padded with blanks on the right.
QString FixedField(const QString& text, int width);
// 16-bit little-endian.
void PutInt16(QByteArray& bytes, int offset, int16_t value);
int16_t GetInt16(const QByteArray& bytes, int offset);
