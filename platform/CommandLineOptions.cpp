/*
 * Turns a program's raw arguments into parsed options and words, or into an exit status when the
 * program should end at once. ProgramArguments decodes argv and drops what Qt's windows read; its
 * result is meant for ProgramCommandLine::parse, since the parser there would reject window
 * options it was never told about. The constructor has to register the options before parse runs,
 * and the accessors have values to give only after it. Messages go out through one helper that
 * encodes them for the locale and flushes.
 */
#include "platform/CommandLineOptions.h"

#include <cstdio>

namespace platform {

#ifndef VANTAMSG_VERSION
#error "VANTAMSG_VERSION comes from the build's project version"
#endif

namespace {

// Qt's window options: those that take the next argument, and those that stand alone.
const char* const WindowOptionsWithValue[] = {"platform",
                                              "platformpluginpath",
                                              "platformtheme",
                                              "plugin",
                                              "qwindowgeometry",
                                              "qwindowicon",
                                              "qwindowtitle",
                                              "session",
                                              "display",
                                              "geometry",
                                              "name",
                                              "title",
                                              "icon",
                                              "visual",
                                              "style",
                                              "stylesheet",
                                              "qmljsdebugger",
                                              "dialogs",
                                              "fontengine"};
const char* const WindowFlags[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace

QStringList ProgramArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return WithoutWindowOptions(args);
}

QStringList WithoutWindowOptions(const QStringList& args)
{
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--")) {  // the words after it are nobody's options
            // The "--" itself is kept, so that the parser also stops looking for options there.
            rest << args.mid(i);
            break;
        }
        // A plain word gets an empty name, which matches no table entry, so it is kept.
        QString name = a.startsWith(QLatin1String("--")) ? a.mid(2)
                       : a.startsWith(QLatin1Char('-'))  ? a.mid(1)
                                                         : QString();
        // With "-geometry=80x24" the name is cut to "geometry" and the next argument stays; with
        // "-geometry 80x24" both arguments go.
        const bool joinedValue = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        bool taken = false;
        for (const char* option : WindowOptionsWithValue) {
            if (name == QLatin1String(option)) {
                taken = true;
                // The value is skipped whatever it looks like, even with a leading dash; as the
                // last argument, the option is dropped alone.
                if (!joinedValue && i + 1 < args.size())
                    ++i;
            }
        }
        // A flag takes no value, so "-sync" is dropped but "-sync=1" stays and reaches the parser.
        for (const char* flag : WindowFlags)
            taken = taken || (name == QLatin1String(flag) && !joinedValue);
        if (!taken)
            rest << a;
    }
    return rest;
}

QString SuiteVersion() { return QStringLiteral(VANTAMSG_VERSION); }

ProgramCommandLine::ProgramCommandLine(QString program, QString usage,
                                       const QList<QCommandLineOption>& options)
    : program_(std::move(program)), usage_(std::move(usage))
{
    // Makes "-help" mean "--help"; by default the parser would split it into the short options h,
    // e, l and p.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOptions(options);
    parser_.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                         QStringLiteral("Shows this help.")));
    parser_.addOption(
        QCommandLineOption(QStringLiteral("version"), QStringLiteral("Shows the version.")));
}

std::optional<int> ProgramCommandLine::parse(const QStringList& args)
{
    // The parser skips the first entry as the program's name.
    if (!parser_.parse(QStringList{program_} + args))
        return malformed(parser_.errorText());
    // Errors are handled first, so an unknown option beside --help still gives 2; with both --help
    // and --version, help wins.
    if (parser_.isSet(QStringLiteral("help"))) {
        Print(stdout, usage_);
        Print(stdout, QStringLiteral("       %1 --help | --version\n"
                                     "Qt's window options (-geometry +X+Y, -display D, "
                                     "-qwindowgeometry +X+Y, ...) are left to the windows.\n")
                          .arg(program_));
        return ExitDone;
    }
    if (parser_.isSet(QStringLiteral("version"))) {
        Print(stdout, QStringLiteral("%1 (VantaMsg) %2\n").arg(program_, SuiteVersion()));
        return ExitDone;
    }
    return std::nullopt;
}

int ProgramCommandLine::malformed(const QString& why) const
{
    // The usage must end in its own newline, as nothing is added after it here or before the
    // further help lines in parse.
    Print(stderr, program_ + QStringLiteral(": ") + why + QLatin1Char('\n') + usage_);
    return ExitMalformed;
}

QCommandLineOption ValueOption(const char* name, const char* valueName)
{
    // The value name is what makes the parser expect a value, so it must not be empty; the
    // description stays empty because help prints the usage text instead.
    return QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(valueName));
}

}  // namespace platform
