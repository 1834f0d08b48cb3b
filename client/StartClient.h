#pragma once
// The client's start: one instance per session, the user name, the settings, the main window.
#include <QString>
#include <memory>

class QWidget;
namespace platform { class SingleInstance; }
class posend;

enum class StartOutcome {
    Running,         // the main window is shown
    OtherInstance,   // another client runs; it was asked to come to the front
    Ended,           // a start check failed after its message
};

// `instance` holds the session's one-instance name for the whole run; `window` receives the
// shown main window.
StartOutcome StartClient(platform::SingleInstance& instance, std::unique_ptr<posend>& window);

// What StartClient reads after the user name: the settings and the own user record's name.
// False after the message that ends the program.
bool ReadClientSettings();

// The command another process of the session sends to have the running client fetch now.
extern const char* const GetMessagesCommand;      // "get-messages"
// The running client's answer to a command from another process: CommandAccepted, or why not.
extern const char* const CommandAccepted;         // "ok"
QString AnswerClientCommand(posend& w, const QString& command);

// The readers, in the order StartClient calls them; false after the message that ends the
// program.
void ReadUserNameArgument();
bool ReadProgramDir();
bool ReadWorkstationConfig(const QString& checkFile);
void ReadDisplayConfig();
// Writes beep, display and CheckMessage back to "VantaMsg.ini", so the options hold at the next
// start; false when the file could not be written.
bool SaveDisplayConfig();

void ShowHelpContents(QWidget* window, const QString& helpFile);
// Removes Switch To... and both separators from the window's system menu.
void TrimSystemMenu(QWidget* window);
