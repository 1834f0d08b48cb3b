#pragma once
// The client's actions for scripts, without a window:
//   kivora --send --to NAME [--type info|tele|warn|remi|urge] [--from TEXT] [--tel TEXT]
//          [--ext TEXT] [--taken-by TEXT] [--date TEXT] [--time TEXT] TEXT...
//   kivora --get-messages
//   kivora --users
// They run beside a running client (the one-instance rule is the window's), read the
// workstation's settings and the user list as the window does, and never change the own user's
// status. Messages go to standard error through the console message interface.
// Exit status: 0 done (for --send: the message is stored), 1 refused or failed, 2 malformed call.
#include <QString>
#include <QStringList>
#include <optional>

// The program's arguments after its name.
QStringList ProgramArguments(int argc, char** argv);
// True when the arguments ask for one of the actions; any other command line is the window's
// (a user name).
bool IsClientAction(const QStringList& args);
int RunClientAction(const QStringList& args);

struct SendOptions {
    QString to;
    QString typeCode = QStringLiteral("info");
    QString from, telephone, extension, takenBy;
    std::optional<QString> date, time;           // now when not given
    QStringList words;                           // the text, joined by blanks; "-" alone: stdin
};

// The arguments after "--send". False with the reason when they are malformed.
bool ParseSendOptions(const QStringList& args, SendOptions& options, QString& error);

extern const char* const ClientUsage;
