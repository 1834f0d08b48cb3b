#pragma once
// The client's command line:
//   kivora [NAME]                     the window; NAME overrides the configured user
//   kivora --send --to NAME [--to NAME ...] [--type info|tele|warn|remi|urge] [--from TEXT]
//          [--tel TEXT] [--ext TEXT] [--taken-by TEXT] [--date TEXT] [--time TEXT] TEXT...
//   kivora --get-messages
//   kivora --users
//   kivora --history [--search WORDS] [--since DATE] [--in | --out] [--limit N]
//          [--format text|tsv|json]
// The actions run beside a running client (the one-instance rule is the window's), read the
// workstation's settings and the user list as the window does, and never change the own user's
// status. Messages go to standard error through the console message interface.
// Exit status: 0 done (for --send: stored for every receiver), 1 refused or failed, 2 malformed.
#include "history/HistoryListing.h"
#include "history/HistoryTypes.h"

#include <QString>
#include <QStringList>
#include <optional>

struct SendOptions {
    QStringList to;  // each receiver once, in the order given
    QString typeCode = QStringLiteral("info");
    std::optional<QString> from;  // the workstation's user name when not given
    QString telephone, extension, takenBy;
    std::optional<QString> date, time;  // now when not given
    QStringList words;                  // the text, joined by blanks; "-" alone: stdin
};

struct HistoryOptions {
    HistoryFilter filter;
    History::ListingFormat format = History::ListingFormat::Text;
};

struct ClientCall {
    enum Action { Window, Send, GetMessages, Users, ListHistory } action = Window;
    QStringList userName;  // the window's words, joined by blanks
    SendOptions send;
    HistoryOptions history;
};

// Reads the arguments after the program name (window options taken out). Returns the exit
// status when the program ends here (--help, --version, a malformed call).
std::optional<int> ReadClientCommandLine(const QStringList& args, ClientCall& call);
struct ClientState;
// Runs a command-line action on a fresh `state`.
int RunClientAction(ClientState& state, const ClientCall& call);

extern const char* const ClientUsage;
