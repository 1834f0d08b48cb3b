/*
 * Separates Qt's window options from a program's own arguments, checks the latter, and prints the
 * help, the version and the errors. The arguments are decoded from the local encoding and stripped
 * of window options before they reach parse. There mistake() goes over them first and words the
 * errors, then QCommandLineParser reads the same list and keeps the values, so isSet, value,
 * values and words are of use only after parse. One table of window options serves both the
 * stripping and the help text.
 */
#include "platform/runtime/CommandLineOptions.h"

#include <cstdio>

namespace platform {

#ifndef VANTAMSG_VERSION
#error "VANTAMSG_VERSION comes from the build's project version"
#endif

namespace {

// Qt's window options; a value name for those that take the next argument. The described ones
// are those a person uses; --help names the others in one list.
struct WindowOption {
    const char* name;
    const char* valueName;  // nullptr: stands alone
    const char* description;
};
// The value name is more than help text: WithoutWindowOptions skips the next argument because of
// it, so it must be nullptr for a plain flag.
const WindowOption WindowOptions[] = {
    {"geometry", "+X+Y", "where the first window opens (X11)"},
    {"qwindowgeometry", "+X+Y", "where the first window opens (any window system)"},
    {"display", "DISPLAY", "the X display the windows open on"},
    {"platform", "NAME", "the window system: xcb, wayland, offscreen, ..."},
    {"style", "NAME", "the look of the controls (Fusion, Windows, ...)"},
    {"reverse", nullptr, "lays the windows out right to left"},
    {"platformpluginpath", "DIR", nullptr},
    {"platformtheme", "NAME", nullptr},
    {"plugin", "NAME", nullptr},
    {"qwindowicon", "FILE", nullptr},
    {"qwindowtitle", "TITLE", nullptr},
    {"session", "ID", nullptr},
    {"name", "NAME", nullptr},
    {"title", "TITLE", nullptr},
    {"icon", "FILE", nullptr},
    {"visual", "TYPE", nullptr},
    {"stylesheet", "FILE", nullptr},
    {"qmljsdebugger", "PORT", nullptr},
    {"dialogs", "TYPE", nullptr},
    {"fontengine", "NAME", nullptr},
    {"widgetcount", nullptr, nullptr},
    {"sync", nullptr, nullptr},
    {"nograb", nullptr, nullptr},
    {"dograb", nullptr, nullptr},
};

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// `words` appended to `line` and wrapped at 79 columns; a continued line begins with `indent`.
QString Wrapped(QString line, const QStringList& words, const QString& indent)
{
    QString out;
    // False while the line holds only its start or indent. The first word then goes in without a
    // blank or a width check, so a word too long for a line stays whole and causes no empty line.
    bool lineHasWord = false;
    for (const QString& word : words) {
        // The 1 is the blank between: a line of 70 characters still takes a word of 8 (79 in all),
        // but a word of 9 goes to the next line.
        if (lineHasWord && line.size() + 1 + word.size() > 79) {
            out += line + QLatin1Char('\n');
            line = indent;
            lineHasWord = false;
        }
        if (lineHasWord)
            line += QLatin1Char(' ');
        line += word;
        lineHasWord = true;
    }
    return out + line + QLatin1Char('\n');
}

// One entry of the option list: the option, then its description from column 26.
QString OptionLine(const QString& option, const QString& description)
{
    constexpr int Column = 26;
    QString line = QStringLiteral("  ") + option;
    // At least two blanks part the option from its description. A start of 16 characters gets 10
    // blanks, one of 24 gets 2; from 25 on the description begins past the column, and only its
    // continued lines are back at 26.
    line += line.size() < Column - 1 ? QString(Column - line.size(), QLatin1Char(' '))
                                     : QStringLiteral("  ");
    return Wrapped(line, description.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                   QString(Column, QLatin1Char(' ')));
}

}  // namespace

QStringList ArgumentsAsGiven(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

QStringList ProgramArguments(int argc, char** argv)
{
    return WithoutWindowOptions(ArgumentsAsGiven(argc, argv));
}

// Goes by the names alone, before the program's own options are known: an own option named like
// one in the table would be taken out here and not reach parse.
QStringList WithoutWindowOptions(const QStringList& args)
{
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--")) {  // the words after it are nobody's options
            // The "--" itself stays in the list, because mistake() and the parser must also see
            // where the options end.
            rest << args.mid(i);
            break;
        }
        // A plain word and a lone "-" both leave the name empty, which matches nothing in the
        // table, so they are kept.
        QString name = a.startsWith(QLatin1String("--")) ? a.mid(2)
                       : a.startsWith(QLatin1Char('-'))  ? a.mid(1)
                                                         : QString();
        const bool joinedValue = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        bool taken = false;
        for (const WindowOption& option : WindowOptions) {
            if (name != QLatin1String(option.name))
                continue;
            // From "-geometry +5+5 note" two arguments go and "note" stays; from "-geometry=+5+5
            // note" only the first goes. A value option that comes last, without its value, is
            // dropped without a message.
            if (option.valueName) {
                taken = true;
                if (!joinedValue && i + 1 < args.size())
                    ++i;
            } else {
                // A flag with a value, such as "-reverse=1", is left in for the program's own
                // check to judge.
                taken = !joinedValue;
            }
        }
        if (!taken)
            rest << a;
    }
    return rest;
}

QString SuiteVersion() { return QStringLiteral(VANTAMSG_VERSION); }

QString SuiteCopyright()
{
    return QStringLiteral("Copyright (C) 2026-2027 VantaMsg maintainers");
}

int ReportMalformedCall(const QString& program, const QString& why)
{
    // Both texts go in with one arg call, so a "%1" that the person typed and `why` repeats is not
    // replaced in turn.
    Print(stderr,
          QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, why));
    return ExitMalformed;
}

QCommandLineOption FlagOption(const char* name, const char* description)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description));
}

QCommandLineOption ValueOption(const char* name, const char* valueName, const char* description)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description),
                              QString::fromLatin1(valueName));
}

ProgramCommandLine::ProgramCommandLine(QString program, QString synopsis,
                                       const QList<QCommandLineOption>& options, Windows windows)
    : program_(std::move(program)), synopsis_(std::move(synopsis)), options_(options),
      windows_(windows)
{
    // Added to the same list as the program's own options, so mistake(), help() and the parser all
    // work from one set.
    options_ << QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                   QStringLiteral("shows this help and ends"))
             << QCommandLineOption(QStringLiteral("version"),
                                   QStringLiteral("shows the version and the copyright and ends"));
    // A single dash then starts a whole name: "-help" means --help, not the letters h, e, l and p.
    // mistake() strips one dash or two alike and depends on this mode.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOptions(options_);
}

QString ProgramCommandLine::mistake(const QStringList& args) const
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--"))
            break;
        if (a.size() < 2 || !a.startsWith(QLatin1Char('-')))
            continue;  // a word, or "-" (standard input)
        // The part before "=" keeps its dashes for the messages: "--to=Anna" gives "--to" here and
        // "to" as the name to look up.
        const QString typed = a.section(QLatin1Char('='), 0, 0);
        const QString name = typed.mid(typed.startsWith(QLatin1String("--")) ? 2 : 1);
        const QCommandLineOption* option = nullptr;
        for (const QCommandLineOption& o : options_) {
            if (o.names().contains(name))
                option = &o;
        }
        if (!option)
            return QStringLiteral("unknown option '%1'").arg(typed);
        // True as soon as there is an "=", so "--to=" counts as given an empty value and does not
        // take the next argument.
        const bool joinedValue = a.size() > typed.size();
        // For an option with a value the test below also steps over the next argument, whatever it
        // looks like: in "--to -x" the "-x" is the value and is not looked up as an option.
        if (option->valueName().isEmpty()) {
            if (joinedValue)
                return QStringLiteral("option '%1' doesn't allow an argument").arg(typed);
        } else if (!joinedValue && ++i == args.size()) {
            return QStringLiteral("option '%1' requires an argument").arg(typed);
        }
    }
    return {};
}

std::optional<int> ProgramCommandLine::parse(const QStringList& args)
{
    // Mistakes are looked for before --help is answered, so "--help --bogus" prints the error and
    // ends with 2. Of --help and --version together, --help wins.
    const QString why = mistake(args);
    if (!why.isEmpty())
        return malformed(why);
    // The parser skips the first entry as the program's name.
    if (!parser_.parse(QStringList{program_} + args))
        return malformed(parser_.errorText());
    if (parser_.isSet(QStringLiteral("help"))) {
        Print(stdout, help());
        return ExitDone;
    }
    if (parser_.isSet(QStringLiteral("version"))) {
        Print(stdout, QStringLiteral("%1 (VantaMsg) %2\n%3\n")
                          .arg(program_, SuiteVersion(), SuiteCopyright()));
        return ExitDone;
    }
    return std::nullopt;
}

QString ProgramCommandLine::help() const
{
    QString text =
        synopsis_ + QStringLiteral("       %1 --help | --version\n\nOptions:\n").arg(program_);
    for (const QCommandLineOption& o : options_) {
        QStringList names;
        for (const QString& name : o.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString option = names.join(QStringLiteral(", "));
        if (names.size() == 1)
            option.prepend(QStringLiteral("    "));  // under the long names of "-h, --help"
        if (!o.valueName().isEmpty())
            option += QLatin1Char(' ') + o.valueName();
        text += OptionLine(option, o.description());
    }
    if (windows_ == Windows::None)
        return text;
    text += QStringLiteral("\nQt's window options, read by the windows (also with two dashes):\n");
    // Each entry joins option, value name and comma into one word for Wrapped, so a line break
    // cannot part an option from its value.
    QStringList others;
    for (const WindowOption& w : WindowOptions) {
        const QString option =
            QLatin1Char('-') + QLatin1String(w.name)
            + (w.valueName ? QLatin1Char(' ') + QLatin1String(w.valueName) : QString());
        if (w.description)
            text += OptionLine(option, QLatin1String(w.description));
        else
            others << option + QLatin1Char(',');
    }
    // Takes the comma off the last name. The list must not be empty here, so the table needs at
    // least one entry without a description.
    others.last().chop(1);
    return text + Wrapped(QStringLiteral("  and "), others, QStringLiteral("  "));
}

int ProgramCommandLine::malformed(const QString& why) const
{
    return ReportMalformedCall(program_, why);
}

}  // namespace platform
