#include "client/CommandLine.h"

#include "client/ClientSettings.h"
#include "client/ClientState.h"
#include "client/Delivery.h"
#include "client/ErrorBoxes.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageRecord.h"
#include "common/MessageStore.h"
#include "common/MessageTypes.h"
#include "common/UserRecord.h"
#include "common/Utilities.h"
#include "history/ClientHistory.h"
#include "history/HistoryListing.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/CommandLineOptions.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Program.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"

#include <cstdio>

using namespace platform;

const char* const ClientUsage =
    "usage: kivora [NAME]                the window, for the user NAME if given\n"
    "       kivora --send --to NAME [--to NAME ...] [--type TYPE] [--from TEXT]\n"
    "              [--tel TEXT] [--ext TEXT] [--taken-by TEXT] [--date TEXT]\n"
    "              [--time TEXT] [--] TEXT...\n"
    "       kivora --get-messages        the client running in this session fetches\n"
    "       kivora --users               the receivers the client offers\n"
    "       kivora --history [--search WORDS] [--since DATE] [--in | --out]\n"
    "              [--limit N] [--format text|tsv|json]  the history, newest first\n";

namespace {

enum Exit { Done = ExitDone, Refused = ExitFailed };

// Every line may hold a name from the user list.
void Print(FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", Printable(line).toLocal8Bit().constData());
    std::fflush(stream);
}

// Returns the failure status, so a caller can report and leave in a single return statement.
int Refuse(const QString& why)
{
    Print(stderr, QStringLiteral("kivora: ") + why);
    return Refused;
}

// The workstation's settings and the user table as the window's start reads them, for the
// user configured on this workstation; false after the message. The user list stays open.
// With `onlyNames` the table holds only those users beside the own one (LoadKnownUsers).
bool LoadWorkstation(ClientState& state, const std::optional<QStringList>& onlyNames = std::nullopt)
{
    state.Settings.UserName.clear();
    if (const Result<void> read = ReadClientSettings(state); !read.ok()) {
        ShowClientFailure(read.error());
        return false;
    }
    const Result<UserListLoad> loaded = LoadClientUserList(state, onlyNames);
    if (!loaded.ok())
        ShowClientFailure(loaded.error());
    else if (loaded.value() == UserListLoad::OwnUserUnknown)
        ShowClientFailure(UnknownOwnUser(state));
    return loaded.ok() && loaded.value() == UserListLoad::Loaded;
}

// The receiver list's line of `name` (0 is the own user); -1 when no line has it, -2 when
// several have.
int FindReceiver(const KnownUserList& users, const QString& name)
{
    const QString wanted = ComparableName(name);
    int found = -1;
    for (int k = 0; k <= users.KnownUserCount; ++k) {
        if (!HasComparableName(users.KnownUsers[k].name, wanted))
            continue;
        if (found >= 0)
            return -2;
        found = k;
    }
    return found;
}

// The most a text the store can hold takes on standard input: each of its characters is at most
// three bytes of UTF-8.
constexpr qsizetype MaxInputBytes = 3 * qsizetype(MaxRecordLength);

QString TooLongText()
{
    return QStringLiteral("text too long: a message holds at most ")
           + QString::number(MaxRecordLength) + QStringLiteral(" characters with its fields");
}

// The text on standard input; nothing when it cannot be read or there is more than any message
// holds, which is read no further.
std::optional<QString> ReadStandardInput()
{
    QByteArray bytes(MaxInputBytes + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const size_t n = std::fread(bytes.data() + got, 1, size_t(bytes.size() - got), stdin);
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    if (got > MaxInputBytes || std::ferror(stdin))
        return std::nullopt;
    QString text = QString::fromLocal8Bit(bytes.constData(), got);
    // The line end that closes the last line is no part of the message.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// The first control character of `text` as it is printed, or an empty text.
QString FirstControl(const QString& text, bool onlyNul)
{
    for (const QChar c : text) {
        if (onlyNul ? c == QChar(0) : c.category() == QChar::Other_Control)
            return Printable(QString(c));
    }
    return {};
}

// The record's fields of a send to `to` with the options and text given.
MessageFields FieldsFor(const QString& to, const SendOptions& o, const QString& text)
{
    MessageFields f;
    f.typeCode = o.typeCode;
    f.to = to;
    f.from = *o.from;
    f.telephone = o.telephone;
    f.extension = o.extension;
    f.date = *o.date;
    f.time = *o.time;
    f.takenBy = o.takenBy;
    f.text = text;
    return f;
}

// Points into the caller's options and text instead of copying them, so a rule is valid only as
// long as those are.
struct FieldRule {
    const char* option;
    const QString* value;
    int limit;  // 0: no limit of its own
};

// The window takes only what its fields take (date, time and From filled in first): at most their lengths, only storable characters.
QString FieldRefusal(const SendOptions& o, const QString& text)
{
    const FieldRule rules[] = {
        {"--from", &*o.from, FromFieldLength},
        {"--tel", &o.telephone, TelFieldLength},
        {"--ext", &o.extension, ExtFieldLength},
        {"--date", &*o.date, DateFieldLength},
        {"--time", &*o.time, TimeFieldLength},
        {"--taken-by", &o.takenBy, TakenFieldLength},
        {"the text", &text, 0},
    };
    for (const FieldRule& rule : rules) {
        const QString name = QString::fromLatin1(rule.option);
        // A one-line field holds no line break or other control character; the text holds
        // line breaks and tabs, but no NUL.
        const QString control = FirstControl(*rule.value, rule.limit == 0);
        if (!control.isEmpty())
            return name + QStringLiteral(" holds the control character ") + control
                   + (rule.limit == 0 ? QString()
                                      : QStringLiteral(", which its one-line field cannot hold"));
        if (!IsStorable(*rule.value))
            return name + QStringLiteral(" holds a character that the message store cannot keep");
        if (rule.limit > 0 && rule.value->size() > rule.limit)
            return name + QStringLiteral(" is longer than the ") + QString::number(rule.limit)
                   + QStringLiteral(" characters its field takes");
    }
    // The record as the longest receiver's name makes it.
    const MessageFields longest = FieldsFor(QString(UserNameWidth, QLatin1Char(' ')), o, text);
    if (JoinMessageRecord(longest).size() > MaxRecordLength)
        return TooLongText();
    return {};
}

// One receiver's send; its result line on standard output or standard error. Its history
// entry is committed before the next receiver's send starts, so a run cut short keeps the
// entries of the messages it stored.
int SendTo(ClientState& state, const QString& receiverName, const SendOptions& o,
           const QString& text)
{
    const int receiver = FindReceiver(state.Users, receiverName);
    if (receiver < 0)
        return Refuse(receiver == -2 ? QStringLiteral("several users are called ") + receiverName
                                           + QStringLiteral("; the message was not sent to them.")
                                     : receiverName
                                           + QStringLiteral(" is not in the user list (or was "
                                                            "deleted); kivora --users lists the "
                                                            "receivers."));
    // The list's line: 25 characters, padded.
    const MessageFields f = FieldsFor(state.Users.KnownUsers[receiver].name, o, text);
    const QString name = RTrim(f.to);
    if (const Result<void> kept = FieldsKeepTheirPlaces(f); !kept.ok()) {
        ShowErrorBox(kept.error());
        return Refuse(QStringLiteral("the message was not sent to ") + name + QLatin1Char('.'));
    }
    // A note to the own user is stored too: a script has no window to show it in, and the
    // running client fetches it like any other.
    const Result<DeliveredTo, SendFailure> sent =
        SendToUser(state, int16_t(receiver), JoinMessageRecord(f));
    if (!sent.ok()) {
        ShowErrorBoxes(sent.error().messages);
        Print(stderr, QStringLiteral("Send Error - ") + name);
        return Refused;
    }
    Print(stdout, QStringLiteral("Message Sent - ") + name);
    History::RecordSent(state.Settings, JoinMessageRecord(f), sent.value());
    return Done;
}

int SendMessage(ClientState& state, SendOptions o)
{
    const QDateTime now = Now();
    if (!o.date)
        o.date = FormatDate(now.date());
    if (!o.time)
        o.time = FormatTime(now.time());
    const std::optional<QString> given =
        o.words.size() == 1 && o.words.front() == QLatin1String("-") ? ReadStandardInput()
                                                                     : o.words.join(u' ');
    if (!given)
        return Refuse((std::ferror(stdin) ? QStringLiteral("standard input could not be read")
                                          : TooLongText())
                      + QStringLiteral("; the message was not sent."));
    const QString text = WithRecordLineBreaks(*given);
    // The table needs only the receivers: FindReceiver finds them there as in the whole list.
    QStringList receivers;
    for (const QString& receiver : o.to)
        receivers << ComparableName(receiver);
    if (!LoadWorkstation(state, receivers))
        return Refused;
    // A scripted note says who sent it: the person this workstation is set up for.
    if (!o.from)
        o.from = Trim(state.Settings.UserName).left(FromFieldLength);
    const QString refusal = FieldRefusal(o, text);
    if (!refusal.isEmpty()) {
        state.Users.UserListFile.Close();
        return Refuse(refusal + QStringLiteral("; the message was not sent."));
    }
    int status = Done;
    for (const QString& receiver : o.to) {
        if (SendTo(state, receiver, o, text) != Done)
            status = Refused;
    }
    state.Users.UserListFile.Close();
    return status;
}

int ListUsers(ClientState& state)
{
    if (!LoadWorkstation(state))
        return Refused;
    const KnownUserList& users = state.Users;
    // One write for the whole list: a write for each line costs a large office milliseconds.
    // Each name is escaped on its own, so the line ends between them stay line ends.
    QString lines;
    lines.reserve(qsizetype(users.KnownUserCount + 1) * (UserNameWidth + 1));
    for (int k = 0; k <= users.KnownUserCount; ++k) {
        const QString& stored = users.KnownUsers[k].name;
        const QStringView name = QStringView(stored).left(RTrimLength(stored));
        if (IsPrintable(name))
            lines += name;
        else
            lines += Printable(name.toString());
        lines += QLatin1Char('\n');
    }
    const QByteArray bytes = lines.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    state.Users.UserListFile.Close();
    return Done;
}

// Passes the request to the running client and waits for its answer, without reading any settings.
// Success means that the client accepted the command, not that messages have arrived.
int AskForMessages()
{
    QString answer;
    try {
        answer = SingleInstance::SendCommand(QStringLiteral("Kivora"),
                                             QLatin1String(GetMessagesCommand));
    } catch (const RunError& e) {
        // This error number alone is taken to mean that no client is running; any other error is
        // reported with its own text.
        if (e.number() == RunErr::DdeNoResponse)
            return Refuse(QStringLiteral("no client runs in this session; start kivora first."));
        return Refuse(QStringLiteral("the running client did not take the request (it may "
                                     "still be starting): ")
                      + e.text());
    }
    // Any answer but the accepted one is the client's reason for refusing, and is shown as it
    // came.
    if (answer != QLatin1String(CommandAccepted))
        return Refuse(QStringLiteral("the running client refused: ") + answer);
    return Done;
}

int PrintHistory(const HistoryOptions& o)
{
    // No history yet (none kept on this workstation so far): nothing to list.
    if (!PathExists(History::DatabaseDosPath()))
        return Done;
    const auto refuse = [](const HistoryFailure& why) {
        return Refuse(QStringLiteral("the history cannot be read: ") + why.failure.text
                      + (why.damaged ? QStringLiteral(" (the client puts a damaged history aside "
                                                      "and starts a new one)")
                                     : QString()));
    };
    HistoryStore store;
    if (const Result<void, HistoryFailure> opened = History::OpenForReading(store); !opened.ok())
        return refuse(opened.error());
    const Result<QList<HistoryEntry>, HistoryFailure> entries = store.List(o.filter);
    if (!entries.ok())
        return refuse(entries.error());
    // Each line is printable as it is made, its tabs separating its columns.
    for (const HistoryEntry& e : entries.value())
        std::fprintf(stdout, "%s\n", History::ListingLine(e, o.format).toLocal8Bit().constData());
    std::fflush(stdout);
    return Done;
}

// The start of `text` as a day (YYYY-MM-DD, local midnight) or a local time
// (YYYY-MM-DDTHH:MM[:SS]); 0 when it is neither.
qint64 SinceTime(const QString& text)
{
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid() && text.size() == 10)
        return day.startOfDay().toMSecsSinceEpoch();
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

// The history's options; a message when one is malformed.
QString ReadHistoryOptions(const ProgramCommandLine& line, HistoryOptions& o)
{
    const QStringList single = {QStringLiteral("search"), QStringLiteral("since"),
                                QStringLiteral("limit"), QStringLiteral("format")};
    for (const QString& option : single) {
        if (line.values(option).size() > 1)
            return QStringLiteral("--") + option + QStringLiteral(" is given twice");
    }
    if (line.isSet(QStringLiteral("in")) && line.isSet(QStringLiteral("out")))
        return QStringLiteral("give --in or --out, not both");
    o.filter.direction = line.isSet(QStringLiteral("in"))    ? HistoryFilter::Direction::In
                         : line.isSet(QStringLiteral("out")) ? HistoryFilter::Direction::Out
                                                             : HistoryFilter::Direction::Both;
    if (!line.isSet(QStringLiteral("search")) && !line.words().isEmpty())
        return QStringLiteral("--history takes its words after --search");
    QStringList words = line.words();
    words.prepend(line.value(QStringLiteral("search")));
    o.filter.search = words.join(u' ').trimmed();
    if (line.isSet(QStringLiteral("since"))) {
        o.filter.since = SinceTime(line.value(QStringLiteral("since")));
        if (o.filter.since <= 0)
            return QStringLiteral("--since takes a date as YYYY-MM-DD or YYYY-MM-DDTHH:MM, not ")
                   + line.value(QStringLiteral("since"));
    }
    if (line.isSet(QStringLiteral("limit"))) {
        bool ok = false;
        o.filter.limit = line.value(QStringLiteral("limit")).toInt(&ok);
        if (!ok || o.filter.limit < 1)
            return QStringLiteral("--limit takes a number of entries (1 or more), not ")
                   + line.value(QStringLiteral("limit"));
    }
    const QString format = line.isSet(QStringLiteral("format"))
                               ? line.value(QStringLiteral("format"))
                               : QStringLiteral("text");
    if (format == QLatin1String("text"))
        o.format = History::ListingFormat::Text;
    else if (format == QLatin1String("tsv"))
        o.format = History::ListingFormat::Tsv;
    else if (format == QLatin1String("json"))
        o.format = History::ListingFormat::Json;
    else
        return QStringLiteral("--format takes text, tsv or json, not ") + format;
    return {};
}

// The receivers as given, each once (a name given twice gets one note).
QStringList DistinctReceivers(const QStringList& names)
{
    // The list seen holds the comparable form and distinct the trimmed spelling of the first
    // mention: "Smith", " SMITH " and "Jones" give "Smith" and "Jones", in the order given.
    QStringList distinct, seen;
    for (const QString& name : names) {
        const QString key = ComparableName(name);
        if (!seen.contains(key)) {
            seen << key;
            distinct << Trim(name);
        }
    }
    return distinct;
}

}  // namespace

std::optional<int> ReadClientCommandLine(const QStringList& args, ClientCall& call)
{
    ProgramCommandLine line(
        QStringLiteral("kivora"), QLatin1String(ClientUsage),
        {FlagOption("send", "stores the text for every --to receiver; a text of \"-\" alone "
                            "is read from standard input"),
         ValueOption("to", "NAME", "a receiver as --users lists it; one --to for each"),
         ValueOption("type", "TYPE", "info (the default), tele, warn, remi or urge"),
         ValueOption("from", "TEXT", "the From field (default: this workstation's user)"),
         ValueOption("tel", "TEXT", "the telephone number of a telephone message"),
         ValueOption("ext", "TEXT", "the extension"),
         ValueOption("taken-by", "TEXT", "who took the message"),
         ValueOption("date", "TEXT", "the date field (default: today)"),
         ValueOption("time", "TEXT", "the time field (default: now)"),
         FlagOption("get-messages", "the client running in this session fetches now"),
         FlagOption("users", "lists the receivers the client offers, one per line"),
         FlagOption("history", "lists the notes received and the messages sent, newest first"),
         ValueOption("search", "WORDS",
                     "with --history: entries holding every word (as the "
                     "start of a word, case and accents aside)"),
         ValueOption("since", "DATE", "with --history: entries from DATE (YYYY-MM-DD) on"),
         FlagOption("in", "with --history: only notes received"),
         FlagOption("out", "with --history: only messages sent"),
         ValueOption("limit", "N", "with --history: the newest N entries"),
         ValueOption("format", "FORMAT",
                     "with --history: text (the default), tsv or json "
                     "(one object per line)")});
    if (const std::optional<int> status = line.parse(args))
        return status;
    call = ClientCall();
    int actions = 0;
    for (const auto& [option, action] :
         {std::pair{"send", ClientCall::Send}, std::pair{"get-messages", ClientCall::GetMessages},
          std::pair{"users", ClientCall::Users}, std::pair{"history", ClientCall::ListHistory}}) {
        if (line.isSet(QLatin1String(option))) {
            call.action = action;
            ++actions;
        }
    }
    if (actions > 1)
        return line.malformed(
            QStringLiteral("give one of --send, --get-messages, --users, --history"));
    const QStringList historyOptions = {QStringLiteral("search"), QStringLiteral("since"),
                                        QStringLiteral("in"),     QStringLiteral("out"),
                                        QStringLiteral("limit"),  QStringLiteral("format")};
    if (call.action != ClientCall::ListHistory) {
        for (const QString& option : historyOptions) {
            if (line.isSet(option))
                return line.malformed(QStringLiteral("--") + option
                                      + QStringLiteral(" belongs to --history"));
        }
    }
    const QStringList sendOptions = {QStringLiteral("to"),   QStringLiteral("type"),
                                     QStringLiteral("from"), QStringLiteral("tel"),
                                     QStringLiteral("ext"),  QStringLiteral("taken-by"),
                                     QStringLiteral("date"), QStringLiteral("time")};
    if (call.action == ClientCall::ListHistory) {
        for (const QString& option : sendOptions) {
            if (line.isSet(option))
                return line.malformed(QStringLiteral("--") + option
                                      + QStringLiteral(" belongs to --send"));
        }
        const QString mistake = ReadHistoryOptions(line, call.history);
        if (!mistake.isEmpty())
            return line.malformed(mistake);
        return std::nullopt;
    }
    if (call.action != ClientCall::Send) {
        for (const QString& option : sendOptions) {
            if (line.isSet(option))
                return line.malformed(QStringLiteral("--") + option
                                      + QStringLiteral(" belongs to --send"));
        }
        if (call.action != ClientCall::Window && !line.words().isEmpty())
            return line.malformed(QStringLiteral("--")
                                  + (call.action == ClientCall::Users
                                         ? QStringLiteral("users")
                                         : QStringLiteral("get-messages"))
                                  + QStringLiteral(" takes no words"));
        call.userName = line.words();
        return std::nullopt;
    }

    SendOptions& o = call.send;
    o.to = DistinctReceivers(line.values(QStringLiteral("to")));
    o.to.removeAll(QString());
    if (o.to.isEmpty())
        return line.malformed(QStringLiteral("--to NAME is needed"));
    if (line.isSet(QStringLiteral("type"))) {
        const MessageType* type = MessageTypeByCode(line.value(QStringLiteral("type")));
        if (!type)
            return line.malformed(QStringLiteral("unknown message type ")
                                  + line.value(QStringLiteral("type")));
        o.typeCode = QString::fromLatin1(type->code);
    }
    // A field given twice is a mistake in the call, not a choice of the last one.
    for (const QString& option : sendOptions.mid(1)) {
        if (line.values(option).size() > 1)
            return line.malformed(QStringLiteral("--") + option
                                  + QStringLiteral(" is given twice"));
    }
    if (line.isSet(QStringLiteral("from")))
        o.from = line.value(QStringLiteral("from"));
    o.telephone = line.value(QStringLiteral("tel"));
    o.extension = line.value(QStringLiteral("ext"));
    o.takenBy = line.value(QStringLiteral("taken-by"));
    if (line.isSet(QStringLiteral("date")))
        o.date = line.value(QStringLiteral("date"));
    if (line.isSet(QStringLiteral("time")))
        o.time = line.value(QStringLiteral("time"));
    o.words = line.words();
    if (o.words.isEmpty())
        return line.malformed(
            QStringLiteral("the message text is missing (\"-\" reads it from standard input)"));
    return std::nullopt;
}

int RunClientAction(ClientState& state, const ClientCall& call)
{
    switch (call.action) {
    case ClientCall::Send: return SendMessage(state, call.send);
    case ClientCall::Users: return ListUsers(state);
    case ClientCall::GetMessages: return AskForMessages();
    case ClientCall::ListHistory: return PrintHistory(call.history);
    case ClientCall::Window: break;
    }
    return Refused;
}
