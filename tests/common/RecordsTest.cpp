/*
 * Pins down the stored layouts of user and message records and the lookups for message types. User
 * records are fixed-length bytes, so the tests compare exact offsets, padding and byte order and
 * then read the bytes back. Message records are text joined with "@@", so the tests join and split
 * them and look at values that would break the separators. Where a format can't hold a value, the
 * tests fix whether it is cut, refused or shifted.
 */
#include "common/Constants.h"
#include "common/MessageRecord.h"
#include "common/MessageTypes.h"
#include "common/UserRecord.h"
#include "platform/runtime/RunError.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The 45 bytes are a name of 25, four integers of two bytes and a file name of 12.
TEST(UserRecord, FortyFiveBytesLittleEndian)
{
    UserRecord r;
    r.name = QStringLiteral("Smith");
    r.recordNumber = 7;
    r.writeCount = 1001;
    r.readCount = -1;
    r.status = UserInUse;
    r.messageFile = QStringLiteral("Smit0007.LMI");
    const QByteArray b = r.toBytes();
    // The lengths are spelled out because some integers contain zero bytes, which would end a
    // plain C string early. 1001 is 0x03E9 and is stored as E9 03; -1 becomes FF FF.
    const QByteArray expected = QByteArray("Smith") + QByteArray(20, ' ')
                                + QByteArray("\x07\x00", 2) + QByteArray("\xe9\x03", 2)
                                + QByteArray("\xff\xff", 2) + QByteArray("\x04\x00", 2)
                                + QByteArray("Smit0007.LMI");
    ASSERT_EQ(b.size(), UserRecordSize);
    EXPECT_EQ(b, expected);

    const UserRecord back = UserRecord::fromBytes(b);
    // Reading keeps the padding, so name has its full 25 characters; trimmedName is the way to get
    // it without blanks.
    EXPECT_EQ(back.name, QStringLiteral("Smith") + QString(20, QLatin1Char(' ')));
    EXPECT_EQ(back.trimmedName(), QStringLiteral("Smith"));
    EXPECT_EQ(back.recordNumber, 7);
    EXPECT_EQ(back.writeCount, 1001);
    EXPECT_EQ(back.readCount, -1);
    EXPECT_EQ(back.status, UserInUse);
    EXPECT_EQ(back.trimmedMessageFile(), QStringLiteral("Smit0007.LMI"));
}

TEST(UserRecord, CodePageTextAndBadInput)
{
    UserRecord r;
    // Longer than the field on purpose: toBytes cuts it to 25 characters without an error.
    r.name = QStringLiteral("Jos\u00e9 M\u00fcller and a name longer than 25");
    const QByteArray b = r.toBytes();
    ASSERT_EQ(b.size(), UserRecordSize);
    // The accented letter takes a single byte, so six characters make six bytes and the fields
    // after the name stay in place.
    EXPECT_EQ(b.left(6), QByteArray("Jos\xe9 M"));
    EXPECT_EQ(UserRecord::fromBytes(b).name, r.name.left(25));

    // This character has no byte in the code page. The record is refused rather than stored with a
    // substitute.
    r.name = QStringLiteral("\u6f22");
    EXPECT_THROW(r.toBytes(), RunError);

    // Every byte above 127 reads as some character; a cut-off record pads.
    const UserRecord cut = UserRecord::fromBytes(QByteArray("\x81\x8d\xff", 3) + QByteArray(22, ' ')
                                                 + QByteArray("\x05", 1));
    // 26 bytes in all: the name is complete, followed by the first half of the record number.
    EXPECT_EQ(cut.name.size(), 25);
    EXPECT_EQ(cut.recordNumber, 0) << "half an integer is no integer";
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.messageFile, QString(12, QLatin1Char(' ')));
}

// The fields start at 0, 2, 27, 29 and 157: an integer, 25 characters, an integer, 128 characters
// and an integer, 159 bytes together.
TEST(VantaUserRecord, OneHundredFiftyNineBytes)
{
    VantaUserRecord v;
    v.recordNumber = 3;
    v.userName = QStringLiteral("Brown");
    v.value = 0;
    v.text = QStringLiteral("Out");
    v.status = UserAdded;
    const QByteArray b = v.toBytes();
    ASSERT_EQ(b.size(), VantaUserRecordSize);
    EXPECT_EQ(b.left(2), QByteArray("\x03\x00", 2));
    EXPECT_EQ(b.mid(2, 25), QByteArray("Brown") + QByteArray(20, ' '));
    EXPECT_EQ(b.mid(27, 2), QByteArray(2, '\0'));
    EXPECT_EQ(b.mid(29, 128), QByteArray("Out") + QByteArray(125, ' '));
    EXPECT_EQ(b.mid(157, 2), QByteArray("\x01\x00", 2));
    const VantaUserRecord back = VantaUserRecord::fromBytes(b);
    EXPECT_EQ(back.recordNumber, 3);
    EXPECT_EQ(back.userName, FixedField(QStringLiteral("Brown"), 25));
    EXPECT_EQ(back.text, FixedField(QStringLiteral("Out"), 128));
    EXPECT_EQ(back.status, UserAdded);
}

// Only to is padded, and some fields stay empty, so joining is tested with blanks and gaps alike.
MessageFields SampleFields()
{
    MessageFields f;
    f.typeCode = QStringLiteral("info");
    f.to = FixedField(QStringLiteral("Smith"), 25);
    f.from = QStringLiteral("Brown");
    f.date = QStringLiteral("19-12-2026");
    f.time = QStringLiteral("9:05");
    f.text = QStringLiteral("Call me");
    return f;
}

TEST(MessageRecord, JoinsAndSplitsNineFields)
{
    const QString record = JoinMessageRecord(SampleFields());
    // Each of the nine fields is followed by "@@", the last one too. The run of six signs after
    // Brown is the end of from and two empty fields.
    EXPECT_EQ(record, QStringLiteral("info@@Smith") + QString(20, QLatin1Char(' '))
                          + QStringLiteral("@@Brown@@@@@@19-12-2026@@9:05@@@@Call me@@"));
    const MessageFields back = SplitMessageRecord(record);
    EXPECT_EQ(JoinMessageRecord(back), record);
    EXPECT_EQ(back.text, QStringLiteral("Call me"));
    EXPECT_EQ(back.telephone, QString());

    MessageFields multi = SampleFields();
    // A line break and a single "@" inside the text are no separators and must survive.
    multi.text = QStringLiteral("line 1\r\nline 2 @ home");
    EXPECT_EQ(SplitMessageRecord(JoinMessageRecord(multi)).text, multi.text);
}

TEST(MessageRecord, SplitOfOddRecords)
{
    // A field holding "@@" moves every later field by one.
    MessageFields f = SampleFields();
    f.from = QStringLiteral("a@@b");
    const MessageFields shifted = SplitMessageRecord(JoinMessageRecord(f));
    EXPECT_EQ(shifted.from, QStringLiteral("a"));
    EXPECT_EQ(shifted.telephone, QStringLiteral("b"));
    // The record now has ten pieces. The ninth, which becomes the text, is the empty field after
    // the time, and "Call me" falls off the end.
    EXPECT_EQ(shifted.text, QString());

    // The last piece counts even without a closing "@@"; fields that were not reached stay empty.
    const MessageFields part = SplitMessageRecord(QStringLiteral("tele@@Smith@@Bro"));
    EXPECT_EQ(part.typeCode, QStringLiteral("tele"));
    EXPECT_EQ(part.to, QStringLiteral("Smith"));
    EXPECT_EQ(part.from, QStringLiteral("Bro"));
    EXPECT_EQ(part.text, QString());
    EXPECT_EQ(SplitMessageRecord(QString()).typeCode, QString());
}

TEST(MessageRecord, UnsafeFields)
{
    EXPECT_EQ(UnsafeMessageField(SampleFields()), -1);
    // The number expected is the field's position in the record, counted from 0. A trailing "@" is
    // unsafe because it meets the separator: "x@" gives "x@@@", which splits after x and pushes a
    // stray "@" into the next field. A leading "@" does no harm, since the split takes the
    // separator before it first.
    const struct {
        QString MessageFields::*field;
        const char* value;
        int unsafe;
    } cases[] = {
        {&MessageFields::from, "a@@b", 2},      {&MessageFields::telephone, "x@", 3},
        {&MessageFields::text, "mail me @", 8}, {&MessageFields::text, "a @ b", -1},
        {&MessageFields::to, "@start", -1},
    };
    for (const auto& c : cases) {
        MessageFields f = SampleFields();
        f.*c.field = QString::fromLatin1(c.value);
        EXPECT_EQ(UnsafeMessageField(f), c.unsafe) << c.value;
    }
    EXPECT_STREQ(MessageFieldNames[0], "type code");
    EXPECT_STREQ(MessageFieldNames[8], "message text");
}

// Headings and colours are checked where the windows show them; here, the lookups a record's
// code goes through and the names the viewer finds the kit's pictures by.
TEST(MessageTypes, LookupsAndTheKitsPictures)
{
    for (int i = 0; i < MessageTypeCount; ++i) {
        const MessageType& t = MessageTypeByNumber(i);
        const QString code = QString::fromLatin1(t.code);
        EXPECT_EQ(t.number, i);
        // Compares addresses: both lookups must return the same table entry, not an equal copy.
        EXPECT_EQ(MessageTypeByCode(code), &t);
        EXPECT_EQ(MessageTypeByCode(code.toUpper()), &t)
            << "codes are matched without regard to case";
        // The kit holds MESS<CODE>.BMP; the viewer's name for it must find it as DOS paths match.
        EXPECT_EQ(ViewerPictureName(code).toUpper(), QString::fromLatin1(t.picture).toUpper())
            << t.code;
        EXPECT_EQ(ViewerIconName(code), QStringLiteral("POST") + code + QStringLiteral(".ICO"));
    }
    // A number outside the table falls back to type 0, whereas an unknown code gives a null
    // pointer that the caller has to check.
    EXPECT_EQ(MessageTypeByNumber(7).number, 0);
    EXPECT_EQ(MessageTypeByNumber(-1).number, 0);
    EXPECT_EQ(MessageTypeByCode(QStringLiteral("memo")), nullptr);
}

}  // namespace
