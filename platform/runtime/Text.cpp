/*
 * Converts between values and the text forms the programs use: numbers, dates, times, and
 * Windows-1252 bytes for stored text. ToStored and FromStored read the same table in opposite
 * directions, so stored bytes come back unchanged after a round trip. Upper-casing, trimming and
 * the display of control characters work on single UTF-16 units. No state is kept between calls.
 */
#include "platform/runtime/Text.h"
#include "platform/runtime/RunError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes without a character map to the same code point,
// so every byte survives a round trip.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte for a character, or -1.
int StoredByte(char16_t u)
{
    // In these ranges the code page and Unicode agree. The gap from 0x80 to 0x9F goes through the
    // table: U+20AC becomes byte 0x80, while U+0080 is not in the table and gives -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

bool IsAscii(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    // All bytes are ORed together, so a top bit set in one of them is still set at the end. The
    // mask tests that bit in each byte position, which makes the byte order of the machine
    // irrelevant. Empty input counts as ASCII.
    std::uint64_t high = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {  // eight bytes at a time
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        high |= word;
    }
    for (; i < n; ++i)
        high |= static_cast<unsigned char>(p[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

int HexDigit(QChar c)
{
    char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// "&H1F", "&O17": 16-bit when it fits in four hex (six octal) digits, else 32-bit, as the run
// time reads such constants.
double RadixValue(const QString& t, qsizetype i)
{
    int base = 0;
    QChar k = i < t.size() ? t[i].toUpper() : QChar();
    if (k == QLatin1Char('H')) {
        base = 16;
        ++i;
    } else if (k == QLatin1Char('O')) {
        base = 8;
        ++i;
    } else
        base = 8;  // "&17" is octal too
    quint64 v = 0;
    int digits = 0;
    for (; i < t.size(); ++i) {
        if (IsBlank(t[i]))
            continue;
        int d = HexDigit(t[i]);
        if (d < 0 || d >= base)
            break;
        v = v * base + d;
        if (++digits > 22)
            break;
    }
    // The casts go through the signed type of the same width, so "&HFFFF" is -1. For hexadecimal
    // the digits count, leading zeros included: "&H0FFFF" has five, falls to the 32-bit case and
    // gives 65535. Octal goes by value alone.
    if (v <= 0xFFFF && ((base == 16 && digits <= 4) || (base == 8 && v <= 0177777)))
        return static_cast<int16_t>(static_cast<uint16_t>(v));
    if (v <= 0xFFFFFFFFull)
        return static_cast<int32_t>(static_cast<uint32_t>(v));
    return static_cast<double>(v);
}

}  // namespace

double Val(const QString& text)
{
    // Blanks, tabs and line feeds are skipped anywhere, as the run time does ("1 2" is 12).
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skip = [&] {
        while (i < n && IsBlank(text[i]))
            ++i;
    };
    skip();
    if (i < n && text[i] == QLatin1Char('&'))
        return RadixValue(text, i + 1);

    // Only a sign, digits, one point and an exponent are collected here, so strtod never sees
    // words such as "inf" or a hexadecimal prefix.
    std::string num;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        num += char(text[i].unicode());
        ++i;
    }
    bool digits = false;
    auto takeDigits = [&] {
        for (;;) {
            skip();
            if (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
                num += char(text[i].unicode());
                digits = true;
                ++i;
            } else {
                break;
            }
        }
    };
    takeDigits();
    if (i < n && text[i] == QLatin1Char('.')) {
        num += '.';
        ++i;
        takeDigits();
    }
    // A lone sign or point ends here with 0.
    if (!digits)
        return 0;
    if (i < n && (text[i].toUpper() == QLatin1Char('E') || text[i].toUpper() == QLatin1Char('D'))) {
        qsizetype save = i;
        std::string exp = "e";
        ++i;
        skip();
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            exp += char(text[i].unicode());
            ++i;
        }
        bool expDigits = false;
        for (;;) {
            skip();
            if (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
                exp += char(text[i].unicode());
                expDigits = true;
                ++i;
            } else {
                break;
            }
        }
        // An exponent letter without digits after it is not part of the number: "12E" is 12.
        if (expDigits)
            num += exp;
        else
            i = save;
    }
    // Reading stops at the first character that does not fit, and the rest is ignored. "- 1 2 D 2
    // x" has become "-12e2" and gives -1200. A number too large for a double comes back as
    // infinity, which CInt refuses.
    return std::strtod(num.c_str(), nullptr);
}

QString Str(double value)
{
    if (std::isnan(value))
        return QStringLiteral(" NaN");
    // Up to 15 significant digits; exponent form for very large and very small numbers; no
    // leading zero before the decimal point (" .5").
    QString s = QString::asprintf("%.15G", value);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    // Negative zero is printed as "-0" and would otherwise show a sign.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    // The leading blank stands in the place of the sign, so 0.5 gives " .5" and -0.25 gives
    // "-.25".
    return s.startsWith(QLatin1Char('-')) ? s : QLatin1Char(' ') + s;
}

QString Str(int value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

int16_t CInt(double value)
{
    // NaN needs its own test: it compares false with both limits below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(value))
        throw RunError(RunErr::Overflow);
    double r = std::nearbyint(value);  // default rounding: halves to even
    // The range is tested after rounding. 32767.4 rounds to 32767 and passes, 32767.5 rounds to
    // 32768 and overflows, and -32768.5 rounds to the even -32768 and passes.
    if (r < -32768.0 || r > 32767.0)
        throw RunError(RunErr::Overflow);
    return static_cast<int16_t>(r);
}

// Rounds and tests as CInt does, but answers with the fallback where CInt throws.
int16_t CIntOr(double value, int16_t fallback)
{
    if (std::isnan(value))
        return fallback;
    double r = std::nearbyint(value);
    if (r < -32768.0 || r > 32767.0)
        return fallback;
    return static_cast<int16_t>(r);
}

QString FormatDate(const QDate& d)
{
    // An invalid date has 0 for all three parts and gives "00-00-0000".
    return QString::asprintf("%02d-%02d-%04d", d.day(), d.month(), d.year());
}

// The hour is not padded: five past nine is "9:05" here and "09:05" from FormatTimeHHMM.
QString FormatTime(const QTime& t) { return QString::asprintf("%d:%02d", t.hour(), t.minute()); }

QString FormatTimeHHMM(const QTime& t)
{
    return QString::asprintf("%02d:%02d", t.hour(), t.minute());
}

bool IsStorable(QChar c) { return StoredByte(c.unicode()) >= 0; }

bool IsStorable(const QString& text)
{
    for (QChar c : text)
        if (StoredByte(c.unicode()) < 0)
            return false;
    return true;
}

QByteArray ToStored(const QString& text)
{
    // Each UTF-16 unit becomes exactly one byte, so the size is known beforehand. A character made
    // of two surrogates is refused at the first of them.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* p = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        int b = StoredByte(text[i].unicode());
        // There is no substitute character: one that does not fit fails the whole text with error
        // 64. IsStorable tells beforehand whether that will happen.
        if (b < 0)
            throw RunError(RunErr::BadFileName,
                           QStringLiteral("character U+%1 cannot be stored")
                               .arg(uint(text[i].unicode()), 4, 16, QLatin1Char('0')));
        p[i] = static_cast<char>(b);
    }
    return out;
}

QString FromStored(const QByteArray& bytes)
{
    // Below 0x80 the code page is ASCII, and Qt's Latin-1 conversion is vectorised: most
    // stored texts (a user list's names) take that way.
    if (IsAscii(bytes) && !bytes.isEmpty())  // an empty text stays a non-null one
        return QString::fromLatin1(bytes);
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* q = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        q[i] = QChar(FromStoredByte(static_cast<unsigned char>(bytes[i])));
    return out;
}

char16_t FromStoredByte(unsigned char b)
{
    return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b);
}

char16_t UCaseChar(char16_t u)
{
    if (u >= 'a' && u <= 'z')
        return char16_t(u - 32);
    // The small letters of this range lie 32 above their capitals. 0xF7 is the division sign, and
    // taking 32 off would turn it into the multiplication sign 0xD7.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return char16_t(u - 32);
    // The capital of this letter lies outside Latin-1 but is in the table above, so text that can
    // be stored still can be after upper-casing.
    if (u == 0xFF)
        return char16_t(0x0178);
    if (u == 0x0161 || u == 0x017E)
        return char16_t(u - 1);
    if (u == 0x0153)
        return char16_t(0x0152);
    return u;
}

QString UCase(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = QChar(UCaseChar(c.unicode()));
    return out;
}

qsizetype RTrimLength(QStringView text)
{
    qsizetype n = text.size();
    // Only the blank itself is trimmed; tabs and line feeds stay. A text of blanks alone gives 0.
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return n;
}

QString RTrim(const QString& text) { return text.left(RTrimLength(text)); }

QString Trim(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    return RTrim(text.mid(start));
}

bool IsPrintable(QStringView text)
{
    // Printable ASCII needs no look into the character tables: most names are only that.
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() < 0x20 || c.unicode() >= 0x7F) && c.category() == QChar::Other_Control;
    });
}

QString Printable(const QString& text)
{
    if (IsPrintable(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A tab becomes "\x09". A backslash already in the text is not doubled, so the result is
        // for showing and cannot be reliably turned back.
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

}  // namespace platform
