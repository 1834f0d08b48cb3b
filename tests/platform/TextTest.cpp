/*
 * Checks the helpers that turn text into numbers and back, format dates and times, convert between
 * QString and code page bytes, and map host errors to numbered run errors. Most tests walk a table
 * of inputs and expected results, with a trace that names the failing row. Refusals are expected
 * as a thrown RunError whose number is compared. The clock test replaces what Now() returns for
 * the whole process, so it has to put the real clock back before it ends.
 */
#include "TestSeams.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>

using namespace platform;

namespace {

// Val reads the longest numeric start and ignores the rest, giving 0 when there is none. Blanks
// and tabs are skipped even between digits, so "1 2" is 12, while a comma ends the number. An
// exponent mark without digits is dropped: "5e" is 5. Four hex digits are a signed 16-bit value,
// so "&HFFFF" is -1.
TEST(Text, ValTable)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12},   {"", 0},        {" -1", -1},  {"abc", 0},  {"  42  ", 42},  {"0401", 401},
        {"3.75x", 3.75}, {".5", 0.5},    {"-", 0},     {"+7", 7},   {"1 2", 12},     {"\t9", 9},
        {"1e3", 1000},   {"2E-1", 0.2},  {"5e", 5},    {"1,5", 1},  {"1.2.3", 1.2},  {"&H1F", 31},
        {"&hff", 255},   {"&HFFFF", -1}, {"&O17", 15}, {"&Hzz", 0}, {" 1, John", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value);
    }
}

// The blank stands where a minus sign would. A whole double prints like an integer, and a fraction
// loses its leading zero: 0.5 gives " .5".
TEST(Text, StrPutsABlankBeforeNonNegativeNumbers)
{
    EXPECT_EQ(Str(5), " 5");
    EXPECT_EQ(Str(-5), "-5");
    EXPECT_EQ(Str(0), " 0");
    EXPECT_EQ(Str(5.0), " 5");
    EXPECT_EQ(Str(-5.0), "-5");
    EXPECT_EQ(Str(1001.0), " 1001");
    EXPECT_EQ(Str(0.5), " .5");
    EXPECT_EQ(Str(-0.25), "-.25");
    EXPECT_EQ(Str(2.5), " 2.5");
    EXPECT_EQ(Str(1e20), " 1E+20");
    EXPECT_EQ(Str(32767), " 32767");
    EXPECT_EQ(Val(Str(-1)), -1);
}

// The range is checked after rounding. 32767.4 rounds to 32767 and fits, but 32767.5 goes to the
// even 32768 and overflows. At the lower end -32768.5 goes to the even -32768 and passes, while
// -32768.6 becomes -32769 and fails.
TEST(Text, CIntRoundsHalvesToEvenAndOverflows)
{
    const struct {
        double in;
        int out;
    } cases[] = {
        {2.5, 2}, {3.5, 4},  {-2.5, -2},       {-3.5, -4},         {2.4, 2},           {2.6, 3},
        {0.5, 0}, {-0.5, 0}, {32767.4, 32767}, {-32768.0, -32768}, {-32768.5, -32768}, {1001, 1001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CInt(c.in), c.out);
    }
    for (double bad :
         {32767.5, 32768.0, -32769.0, -32768.6, 1e10, std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        try {
            CInt(bad);
            // Reached only when CInt returns instead of throwing.
            ADD_FAILURE() << "no overflow";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), RunErr::Overflow);
        }
        EXPECT_EQ(CIntOr(bad, -7), -7);
    }
    // 12.5 is in range, so the fallback is not used and the half goes to the even 12.
    EXPECT_EQ(CIntOr(12.5, -7), 12);
}

TEST(Text, DateAndTimeForms)
{
    EXPECT_EQ(FormatDate(QDate(2026, 12, 19)), "19-12-2026");
    EXPECT_EQ(FormatDate(QDate(2027, 1, 5)), "05-01-2027");
    EXPECT_EQ(FormatTime(QTime(9, 5)), "9:05");
    // Seconds are cut, not rounded: 14:30:59 stays 14:30.
    EXPECT_EQ(FormatTime(QTime(14, 30, 59)), "14:30");
    EXPECT_EQ(FormatTime(QTime(0, 0)), "0:00");
    EXPECT_EQ(FormatTimeHHMM(QTime(9, 5)), "09:05");
}

TEST(Text, CodePageRoundTripsEveryByte)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = FromStored(all);
    // Must stop the test on a mismatch, since the lines below index up to 0xE9.
    ASSERT_EQ(text.size(), 256);
    EXPECT_TRUE(IsStorable(text));
    EXPECT_EQ(ToStored(text), all);
    EXPECT_EQ(text[0x80], QChar(0x20AC));  // euro sign
    EXPECT_EQ(text[0x92], QChar(0x2019));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0x81], QChar(0x0081));  // a byte without a character keeps its value
    EXPECT_EQ(text[0xE9], QChar(0x00E9));
}

// A field is mostly plain ASCII: one code page byte at any place of a name still decodes.
TEST(Text, OneCodePageByteAnywhereInANameIsDecoded)
{
    for (int at = 0; at < 25; ++at) {
        SCOPED_TRACE(at);
        QByteArray name(25, 'a');
        name[at] = '\x80';
        const QString text = FromStored(name);
        ASSERT_EQ(text.size(), 25);
        EXPECT_EQ(text[at], QChar(0x20AC));
        EXPECT_EQ(text.count(QLatin1Char('a')), 24);
    }
}

TEST(Text, CharactersOutsideTheCodePageAreRefused)
{
    // The last entry is U+0080: byte 0x80 already means the euro sign, so no byte is left for that
    // character.
    for (const char* s : {"\xce\xa9", "\xe2\x86\x92", "\xf0\x9f\x98\x80", "\xc2\x80"}) {
        SCOPED_TRACE(s);
        const QString t = QString::fromUtf8(s);
        EXPECT_FALSE(IsStorable(t));
        try {
            // One character that cannot be stored refuses the whole string, even after a storable
            // "ab".
            ToStored(QStringLiteral("ab") + t);
            ADD_FAILURE() << "stored";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), RunErr::BadFileName);
        }
    }
    EXPECT_TRUE(IsStorable(QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac \xc5\x93")));
}

// The result keeps its length: sharp s stays as it is instead of becoming "SS". The capital of
// U+00FF is U+0178, far from the fixed distance of 0x20 that separates most accented pairs.
TEST(Text, UCaseOnCodePageLetters)
{
    EXPECT_EQ(
        UCase(QString::fromUtf8("john smith, caf\xc3\xa9 \xc3\xbf \xc5\xa1\xc5\x93 \xc3\x9f 1")),
        QString::fromUtf8("JOHN SMITH, CAF\xc3\x89 \xc5\xb8 \xc5\xa0\xc5\x92 \xc3\x9f 1"));
    EXPECT_EQ(UCase(QString::fromUtf8("\xc3\xb7")),
              QString::fromUtf8("\xc3\xb7"));  // division sign
}

TEST(RunErrors, TextsAndHostMapping)
{
    for (int n : {6, 7, 13, 52, 53, 57, 61, 64, 68, 70, 71, 75, 76, 282, 285, 286}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(Error(n).isEmpty());
        // 9999 has no text of its own, so a listed number must not fall back to the same general
        // text.
        EXPECT_NE(Error(n), Error(9999));
    }
    EXPECT_EQ(Error(70), "Permission denied");
    EXPECT_EQ(Error(53), "File not found");
    EXPECT_EQ(Error(75), "Path/File access error");
    EXPECT_EQ(Error(76), "Path not found");
    EXPECT_FALSE(Error(9999).isEmpty());

    const struct {
        int host;
        bool mkdir;
        int number;
    } map[] = {
        {EACCES, false, 75}, {EPERM, false, 75},  {EROFS, false, 75},   {ENOLCK, false, 70},
        {EAGAIN, false, 70}, {ENOENT, false, 53}, {ENOTDIR, false, 76}, {EEXIST, true, 75},
        {ENOSPC, false, 61}, {EFBIG, false, 61},  {EIO, false, 57},
    };
    for (const auto& m : map) {
        SCOPED_TRACE(m.host);
        EXPECT_EQ(MapHostError(m.host, m.mkdir), m.number);
    }
    // A lock held by another process may be reported as EACCES or EAGAIN, so here EACCES gives 70,
    // where the general mapping above gives 75.
    EXPECT_EQ(MapHostLockError(EACCES), 70);
    EXPECT_EQ(MapHostLockError(EAGAIN), 70);
    EXPECT_EQ(MapHostLockError(ENOLCK), 70);
    EXPECT_EQ(MapHostLockError(EIO), 57);

    RunError e(70, "H:\\X");
    EXPECT_EQ(e.text(), "Permission denied");
    EXPECT_STREQ(e.what(), "Error 70: Permission denied (H:\\X)");
}

TEST(ClockTest, SetAndReset)
{
    const QDateTime fixed(QDate(2026, 12, 19), QTime(9, 5));
    SetTestClock(fixed);
    // EXPECT rather than ASSERT lets the reset below run even on a mismatch; otherwise the fixed
    // time would leak into later tests.
    EXPECT_EQ(Now(), fixed);
    ResetTestClock();
    EXPECT_LT(std::llabs(Now().secsTo(QDateTime::currentDateTime())), 5);
}

// Tabs survive trimming, although Val skips them.
TEST(Trim, OnlyBlanks)
{
    EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
    EXPECT_EQ(RTrim(QStringLiteral(" a ")), QStringLiteral(" a"));
}

}  // namespace

namespace {

// Names and texts from shared files on a terminal or in a log: no control character gets
// through as itself.
TEST(Printable, ControlCharactersShowEscaped)
{
    // Each control character, DEL and the C1 range included, becomes \x and two lowercase hex
    // digits. A backslash already in the text is not doubled, so the shown form cannot be turned
    // back into the original with certainty.
    struct Case {
        QString text, shown;
    };
    const Case cases[] = {
        {QStringLiteral("Ann Brown"), QStringLiteral("Ann Brown")},
        {QStringLiteral("Eve\x1b[2J"), QStringLiteral("Eve\\x1b[2J")},
        {QStringLiteral("\x1b]0;title\x07"), QStringLiteral("\\x1b]0;title\\x07")},
        {QStringLiteral("a\r\nb\tc"), QStringLiteral("a\\x0d\\x0ab\\x09c")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("\\x00x")},
        {QStringLiteral("del\x7f"), QStringLiteral("del\\x7f")},
        {QString(QChar(0x9b)) + QStringLiteral("31m"), QStringLiteral("\\x9b31m")},  // C1 CSI
        {QStringLiteral("H:\\VANTAMSG \u00e9\u20ac"), QStringLiteral("H:\\VANTAMSG \u00e9\u20ac")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Printable(c.text), c.shown) << c.shown.toStdString();
}

}  // namespace
