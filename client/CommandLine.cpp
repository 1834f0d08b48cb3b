#include "client/CommandLine.h"

#include "client/Sending.h"
#include "client/StartClient.h"
#include "client/posend.h"
#include "common/Config.h"
#include "common/MessageRecord.h"
#include "common/MessageStore.h"
#include "common/MessageTypes.h"
#include "common/Utilities.h"
#include "platform/Clock.h"
#include "platform/Program.h"
#include "platform/RunError.h"
#include "platform/Text.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

const char* const ClientUsage =
    "usage: kivora [NAME]                 the window; NAME overrides the configured user\n"
    "       kivora --send --to NAME [--type info|tele|warn|remi|urge] [--from TEXT]\n"
    "              [--tel TEXT] [--ext TEXT] [--taken-by TEXT] [--date TEXT] [--time TEXT]\n"
    "              [--] TEXT...             the text; \"-\" alone reads it from standard input\n"
    "       kivora --get-messages         the client running in this session fetches now\n"
    "       kivora --users                the receivers the client offers\n";

namespace {

enum Exit { Done = 0, Refused = 1, Malformed = 2 };

const QString SendAction = QStringLiteral("--send");
const QString GetMessagesAction = QStringLiteral("--get-messages");
const QString UsersAction = QStringLiteral("--users");
const QString HelpAction = QStringLiteral("--help");

void Print(FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stream);
}

int Refuse(const QString& why)
{
    Print(stderr, QStringLiteral("kivora: ") + why);
    return Refused;
}

int MalformedCall(const QString& why)
{
    Print(stderr, QStringLiteral("kivora: ") + why);
    std::fputs(ClientUsage, stderr);
    return Malformed;
}

// The workstation's settings and the user table as the window's start reads them, for the
// user configured on this workstation; false after the message. The user list stays open.
bool LoadWorkstation()
{
    UserName.clear();
    if (!ReadClientSettings())
        return false;
    KnownUserCount = LoadKnownUsers();
    if (KnownUserCount < 0) {
        UserListFile.Close();
        return false;
    }
    if (KnownUsers[0].recordNumber == -1) {
        ShowUnknownOwnUser();
        UserListFile.Close();
        return false;
    }
    return true;
}

QString ComparableName(const QString& name)
{
    return UCase(Trim(name));
}

// The receiver list's line of `name` (0 is the own user); -1 when no line has it, -2 when
// several have.
int FindReceiver(const QString& name)
{
    const QString wanted = ComparableName(name);
    int found = -1;
    for (int k = 0; k <= KnownUserCount; ++k) {
        if (ComparableName(KnownUsers[k].name) != wanted)
            continue;
        if (found >= 0)
            return -2;
        found = k;
    }
    return found;
}

QString ReadStandardInput()
{
    const std::string bytes{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    QString text = QString::fromLocal8Bit(bytes.data(), qsizetype(bytes.size()));
    // The line end that closes the last line is no part of the message.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

struct FieldRule {
    const char* option;
    const QString* value;
    int limit;                                   // 0: no limit of its own
};

// The window takes only what its fields take: at most their lengths, only storable characters.
QString FieldRefusal(const SendOptions& o, const QString& text)
{
    const FieldRule rules[] = {
        {"--from", &o.from, FromFieldLength},       {"--tel", &o.telephone, TelFieldLength},
        {"--ext", &o.extension, ExtFieldLength},    {"--date", &*o.date, DateFieldLength},
        {"--time", &*o.time, TimeFieldLength},      {"--taken-by", &o.takenBy, TakenFieldLength},
        {"the text", &text, 0},
    };
    for (const FieldRule& rule : rules) {
        const QString name = QString::fromLatin1(rule.option);
        if (!IsStorable(*rule.value))
            return name + QStringLiteral(" holds a character that the message store cannot keep");
        if (rule.limit > 0 && rule.value->size() > rule.limit)
            return name + QStringLiteral(" is longer than the ") + QString::number(rule.limit)
                   + QStringLiteral(" characters its field takes");
    }
    return {};
}

int SendMessage(SendOptions o)
{
    const QDateTime now = Now();
    if (!o.date)
        o.date = FormatDate(now.date());
    if (!o.time)
        o.time = FormatTime(now.time());
    const QString text = WithRecordLineBreaks(
        o.words.size() == 1 && o.words.front() == QLatin1String("-") ? ReadStandardInput()
                                                                     : o.words.join(u' '));
    const QString refusal = FieldRefusal(o, text);
    if (!refusal.isEmpty())
        return Refuse(refusal + QStringLiteral("; the message was not sent."));

    if (!LoadWorkstation())
        return Refused;
    const int receiver = FindReceiver(o.to);
    if (receiver < 0) {
        UserListFile.Close();
        return Refuse(receiver == -2
                          ? QStringLiteral("several users are called ") + o.to
                                + QStringLiteral("; the message was not sent.")
                          : o.to + QStringLiteral(" is not in the user list (or was deleted); "
                                                  "kivora --users lists the receivers."));
    }

    MessageFields f;
    f.typeCode = o.typeCode;
    f.to = KnownUsers[receiver].name;            // the list's line: 25 characters, padded
    f.from = o.from;
    f.telephone = o.telephone;
    f.extension = o.extension;
    f.date = *o.date;
    f.time = *o.time;
    f.takenBy = o.takenBy;
    f.text = text;
    if (!FieldsKeepTheirPlaces(f)) {
        UserListFile.Close();
        return Refused;
    }
    // A note to the own user is stored too: a script has no window to show it in, and the
    // running client fetches it like any other.
    const int result = SendToUser(int16_t(receiver), JoinMessageRecord(f));
    UserListFile.Close();
    const QString name = RTrim(f.to);
    if (result != SendOk) {
        Print(stderr, QStringLiteral("Send Error - ") + name);
        return Refused;
    }
    Print(stdout, QStringLiteral("Message Sent - ") + name);
    return Done;
}

int ListUsers()
{
    if (!LoadWorkstation())
        return Refused;
    for (int k = 0; k <= KnownUserCount; ++k)
        Print(stdout, RTrim(KnownUsers[k].name));
    UserListFile.Close();
    return Done;
}

int AskForMessages()
{
    QString answer;
    try {
        answer = SingleInstance::SendCommand(QStringLiteral("Kivora"),
                                             QLatin1String(GetMessagesCommand));
    } catch (const RunError& e) {
        if (e.number() == RunErr::DdeNoResponse)
            return Refuse(QStringLiteral("no client runs in this session; start kivora first."));
        return Refuse(QStringLiteral("the running client did not take the request (it may "
                                     "still be starting): ") + e.text());
    }
    if (answer != QLatin1String(CommandAccepted))
        return Refuse(QStringLiteral("the running client refused: ") + answer);
    return Done;
}

} // namespace

QStringList ProgramArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

bool IsClientAction(const QStringList& args)
{
    if (args.isEmpty())
        return false;
    const QString& first = args.front();
    return first == SendAction || first == GetMessagesAction || first == UsersAction
           || (first == HelpAction && args.size() == 1);
}

bool ParseSendOptions(const QStringList& args, SendOptions& o, QString& error)
{
    bool textOnly = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (textOnly || !a.startsWith(QLatin1String("--"))) {
            o.words << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            textOnly = true;
            continue;
        }
        QString* text = nullptr;
        std::optional<QString>* optional = nullptr;
        if (a == QLatin1String("--to"))
            text = &o.to;
        else if (a == QLatin1String("--type"))
            text = &o.typeCode;
        else if (a == QLatin1String("--from"))
            text = &o.from;
        else if (a == QLatin1String("--tel"))
            text = &o.telephone;
        else if (a == QLatin1String("--ext"))
            text = &o.extension;
        else if (a == QLatin1String("--taken-by"))
            text = &o.takenBy;
        else if (a == QLatin1String("--date"))
            optional = &o.date;
        else if (a == QLatin1String("--time"))
            optional = &o.time;
        else {
            error = QStringLiteral("unknown option ") + a;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = a + QStringLiteral(" needs a value");
            return false;
        }
        const QString& value = args.at(++i);
        if (text)
            *text = value;
        else
            *optional = value;
    }
    if (Trim(o.to).isEmpty()) {
        error = QStringLiteral("--to NAME is needed");
        return false;
    }
    const MessageType* type = MessageTypeByCode(o.typeCode);
    if (!type) {
        error = QStringLiteral("unknown message type ") + o.typeCode;
        return false;
    }
    o.typeCode = QString::fromLatin1(type->code);
    if (o.words.isEmpty()) {
        error = QStringLiteral("the message text is missing (\"-\" reads it from standard input)");
        return false;
    }
    return true;
}

int RunClientAction(const QStringList& args)
{
    const QString& action = args.front();
    if (action == HelpAction) {
        std::fputs(ClientUsage, stdout);
        return Done;
    }
    if (action == SendAction) {
        SendOptions options;
        QString error;
        if (!ParseSendOptions(args.mid(1), options, error))
            return MalformedCall(error);
        return SendMessage(options);
    }
    if (args.size() > 1)
        return MalformedCall(action + QStringLiteral(" takes no arguments"));
    return action == UsersAction ? ListUsers() : AskForMessages();
}
