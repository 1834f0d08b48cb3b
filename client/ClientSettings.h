#pragma once
#include <QString>

// What the client reads before any window: the user name, the settings and the own user's
// record name; the window's start and the command line both read them.

// What StartClient reads after the user name: the settings and the own user record's name.
// False after the message that ends the program.
bool ReadClientSettings();

// The readers, in the order StartClient calls them; false after the message that ends the
// program.
void ReadUserNameArgument();
bool ReadProgramDir();
bool ReadWorkstationConfig(const QString& checkFile);
void ReadDisplayConfig();
// Writes beep, display and CheckMessage back to "VantaMsg.ini", so the options hold at the next
// start; false when the file could not be written.
bool SaveDisplayConfig();

// [MessDispConfig] notify: 0 turns the desktop notifications of new notes and alarms off.
extern bool NotifyOnReceipt;

// The message of a start whose own user is not (or no longer) in the user list.
void ShowUnknownOwnUser();

// The command another process of the session sends to have the running client fetch now.
extern const char* const GetMessagesCommand;      // "get-messages"
// The running client's answer to a command from another process: CommandAccepted, or why not.
extern const char* const CommandAccepted;         // "ok"
