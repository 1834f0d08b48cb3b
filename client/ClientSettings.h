#pragma once
#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <optional>

struct ClientSettings;
struct ClientState;

// What the client reads before any window: the user name, the settings and the own user's
// record name; the window's start and the command line both read them.

// What StartClient reads after the user name: the settings and the own user record's name.
// A failure ends the program; its text and title are the box's (ShowClientFailure).
Result<void> ReadClientSettings(ClientState& state);

enum class UserListLoad { Loaded, OwnUserUnknown };
// Loads the user list for the settings' user, as the window's load and the command line need
// it: Loaded leaves the user list file open; otherwise it is closed again. Fails with the user
// list's own message (ShowClientFailure); for OwnUserUnknown the caller shows UnknownOwnUser. `onlyNames`
// as LoadKnownUsers takes it.
Result<UserListLoad> LoadClientUserList(ClientState& state,
                                        const std::optional<QStringList>& onlyNames = std::nullopt);

// The readers, in the order StartClient calls them; a failure ends the program.
void ReadUserNameArgument(ClientSettings& settings);
Result<void> ReadProgramDir(ClientSettings& settings);
Result<void> ReadWorkstationConfig(ClientSettings& settings, const QString& checkFile);
void ReadDisplayConfig(ClientSettings& settings);
// Writes beep, display and CheckMessage back to "VantaMsg.ini", so the options hold at the next
// start; fails when the file could not be written.
Result<void> SaveDisplayConfig(const ClientSettings& settings);

// The failure of a start whose own user is not (or no longer) in the user list.
Failure UnknownOwnUser(const ClientState& state);

// The command another process of the session sends to have the running client fetch now.
extern const char* const GetMessagesCommand;  // "get-messages"
// The running client's answer to a command from another process: CommandAccepted, or why not.
extern const char* const CommandAccepted;  // "ok"
