#pragma once
// Configuration: the client's settings and the readers of the profile files.
#include "common/Constants.h"
#include "platform/files/Profile.h"

#include <QString>
#include <cstdint>

// Loaded at the client's start; the option dialogs change the last three.
struct ClientSettings {
    QString ProgramDir;  // with drive and trailing "\"
    QString ServerDir;   // with drive and trailing "\"
    QString UserName;
    int16_t MaxRetries = DefaultMaxRetries;
    QString VantaProgram;
    // [MessDispConfig] beep and display: -1 in the file switches each on, any other value off.
    bool BeepOnReceipt = false;     // the note beeps when it opens
    bool DisplayOnReceipt = false;  // the note opens in a normal window, else minimised
    int16_t CheckInterval = 0;
    bool NotifyOnReceipt = true;  // [MessDispConfig] notify: 0 turns notifications off
    // [MessDispConfig] QuickCheck=0 turns the check of the own record between fetches off;
    // QuickCheckSeconds (1-60) is its interval.
    bool QuickCheck = true;
    int QuickCheckSeconds = DefaultQuickCheckSeconds;
};

// The client's reading rule: a buffer of 128 blanks, default "", StripTrailing.
QString ReadProfileText(const QString& dosFile, const QString& section, const QString& key);
QString ReadWinIniText(const QString& section, const QString& key);
// Numeric value of such a text as a 16-bit integer; a value outside the range gives `fallback`.
int16_t ProfileNumber(const QString& text, int16_t fallback = 0);

// "VMShare.ini" in `serverDir`.
int16_t CountListedUsers(const QString& serverDir);
// One reading of VMShare.ini's user list, for a caller that goes through many of its keys.
class ListedUsers {
public:
    explicit ListedUsers(const QString& serverDir);
    int16_t count() const;
    // The count of characters of key "User<keyNumber>" (0 when it is missing or empty); the
    // name before the comma and the record number after it.
    int read(int16_t keyNumber, QString& name, int16_t& number) const;
    // The file was too large to read (platform::MaxProfileSize): it lists nobody.
    bool tooLarge() const { return file_.tooLarge(); }

private:
    int readKey(const QString& key, QString& buffer) const;
    platform::ProfileReading file_;
};

// Names of the files.
extern const char* const WorkstationConfigFile;  // "VantaMsg.ini"
extern const char* const SharedConfigFile;       // "VMShare.ini"
extern const char* const UserListFileName;       // "LUMETA.LMF"
extern const char* const VantaUserFileName;      // "VANTA.VTF"
extern const char* const MessageDirName;         // "Message"
