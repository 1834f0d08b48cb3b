#pragma once
// The run time's number and text conversions, and the single-byte code page (Windows-1252)
// of every text stored in a file.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace platform {

// Numeric value of a text: leading blanks skipped, then the leading number (sign, digits,
// decimal point, exponent); text that does not start with a number gives 0.
double Val(const QString& text);

// Number-to-text: a blank before a non-negative number, "-" before a negative one (Str(5) = " 5").
QString Str(double value);
QString Str(int value);

// To a 16-bit signed integer at the nearest whole number (halves to even); out of range throws
// RunError(6).
int16_t CInt(double value);
// Same, but a value outside the range gives `fallback` instead of an error.
int16_t CIntOr(double value, int16_t fallback);

// Date and time in the forms the programs use.
QString FormatDate(const QDate& d);      // "19-12-2026"  (dd-mm-yyyy)
QString FormatTime(const QTime& t);      // "9:05", "14:30" (h:mm, 24-hour)
QString FormatTimeHHMM(const QTime& t);  // "09:05"

// Windows-1252. A text is storable when every character has a byte in the code page.
bool IsStorable(const QString& text);
bool IsStorable(QChar c);
// Throws RunError(64) when the text holds a character the code page cannot store.
QByteArray ToStored(const QString& text);
// Every byte maps to a character (undefined bytes map to the same code point).
QString FromStored(const QByteArray& bytes);
char16_t FromStoredByte(unsigned char b);  // one byte as FromStored gives it

// Upper case as the run time does it for stored text (code page letters only).
QString UCase(const QString& text);
char16_t UCaseChar(char16_t c);  // one character as UCase gives it

// The run time's RTrim and Trim: blanks only (not tabs or NULs).
QString RTrim(const QString& text);
qsizetype RTrimLength(QStringView text);  // the length RTrim would leave
QString Trim(const QString& text);

// A text for a terminal or a log line: every control character (C0, DEL, C1) as \xHH, so that
// a name or text read from a shared file can move no cursor and start no escape sequence.
QString Printable(const QString& text);
// Whether Printable would leave `text` as it is.
bool IsPrintable(QStringView text);

}  // namespace platform
