#pragma once
// Profile files (WIN.INI and private .ini files) with the behaviour the programs rely on:
// section and key names matched without case; the value cut to size - 1 characters; the count
// of characters returned; the default for a missing file, section or key; writes change only
// the line concerned and replace the file atomically, keeping its group and mode. Files are read
// and written in the code page.
#include <QString>
#include <memory>

namespace platform {

// A profile file larger than this is refused: not read (it answers as a missing file) and not
// written (false). The shared user list of 32,000 users is about 1 MB; a file far beyond any
// office is a damaged or planted one, and reading it would take the program's memory.
constexpr qint64 MaxProfileSize = 16 * 1024 * 1024;
// True when the file exists and is larger than MaxProfileSize.
bool ProfileTooLarge(const QString& dosFile);
// The callers' words for such a file: "<file> is larger than 16 MB and is not read".
QString ProfileTooLargeText(const QString& dosFile);

// `buffer` keeps its length where it is long enough: the value, a NUL, then what the buffer
// held (so a buffer of blanks comes back as value + NUL + blanks). Returns the count of
// characters copied (without the NUL). Never throws. A null key (QString()) lists the section's
// keys, a null section the file's sections: names each ended by a NUL, with one more at the end.
int GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                            QString& buffer, int size, const QString& dosFile);
int GetProfileString(const QString& section, const QString& key, const QString& defaultValue,
                     QString& buffer, int size);  // on C:\WINDOWS\WIN.INI

// One reading of a profile file: `get` answers as GetPrivateProfileString did at the moment
// of the reading, for as many keys as a caller asks without reading the file again. A file
// that cannot be read answers as an empty one.
struct ParsedProfile;
class ProfileReading {
public:
    explicit ProfileReading(const QString& dosFile);
    int get(const QString& section, const QString& key, const QString& defaultValue,
            QString& buffer, int size) const;
    // The file was larger than MaxProfileSize and was not read.
    bool tooLarge() const { return tooLarge_; }

private:
    std::shared_ptr<const ParsedProfile> parsed_;
    bool tooLarge_ = false;
};

// One key read straight from the file, looking no further than that key: no parse of the
// rest, none kept. For one key ahead of thousands (the count of listed users); answers as
// GetPrivateProfileString. Section and key must not be null.
int GetPrivateProfileKey(const QString& section, const QString& key, const QString& defaultValue,
                         QString& buffer, int size, const QString& dosFile);

// Returns true on success, false when the file cannot be written (the old file is kept) or a
// name or value cannot be stored (line breaks, characters outside the code page). A null value
// removes the key, a null key the whole section. A bare file name means the Windows directory.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& dosFile);
bool WriteProfileString(const QString& section, const QString& key, const QString& value);
// Where C:\WINDOWS\WIN.INI lies on this host, for a message that names it. Never throws.
QString WinIniHostPath();

}  // namespace platform
