#pragma once
// The one reader of every program's command line: the program's own options and words, --help
// and --version, and Qt's window options left to Qt. It needs only QtCore, so a program reads
// its command line before it decides whether it opens a window at all. Mistakes are answered as
// GNU tools answer them: the reason and a pointer to --help on standard error, exit status 2.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Exit statuses shared by the programs' command lines.
enum CommandLineExit { ExitDone = 0, ExitFailed = 1, ExitMalformed = 2 };

// The program's arguments after its name, without the options Qt's windows read themselves
// (-geometry G, -display D, -style S, -reverse, ... also written with two dashes or "=VALUE").
QStringList ProgramArguments(int argc, char** argv);
QStringList WithoutWindowOptions(const QStringList& args);
// All arguments after the name, for a program that opens no window.
QStringList ArgumentsAsGiven(int argc, char** argv);

// Options for the usage: a flag, and one that takes a value (--name VALUE, valueName is what
// the usage calls it).
QCommandLineOption FlagOption(const char* name, const char* description);
QCommandLineOption ValueOption(const char* name, const char* valueName, const char* description);

// The suite's version, the build's project version, and its copyright line.
QString SuiteVersion();
QString SuiteCopyright();

// "PROGRAM: why" and "Try 'PROGRAM --help' for more information." on standard error; returns 2.
int ReportMalformedCall(const QString& program, const QString& why);

class ProgramCommandLine {
public:
    enum class Windows { Opens, None };
    // synopsis: the "usage:" lines that --help prints above the options, which it lists from
    // `options` (their descriptions), then --help, --version and, for a program with windows,
    // Qt's window options.
    ProgramCommandLine(QString program, QString synopsis, const QList<QCommandLineOption>& options,
                       Windows windows = Windows::Opens);

    // Reads the arguments (after the program name, window options taken out). Returns the exit
    // status when the program ends here: 0 after --help or --version on standard output, 2 after
    // a malformed call (on standard error); nothing when it goes on.
    std::optional<int> parse(const QStringList& args);

    bool isSet(const QString& option) const { return parser_.isSet(option); }
    QString value(const QString& option) const { return parser_.value(option); }
    QStringList values(const QString& option) const { return parser_.values(option); }
    // The words that are no options, in their order ("--" ends the options).
    QStringList words() const { return parser_.positionalArguments(); }

    // What --help prints.
    QString help() const;
    // The reason and the pointer to --help on standard error; returns 2.
    int malformed(const QString& why) const;

private:
    // The first mistake in the options as typed ("unknown option '--bogus'"); empty when none.
    QString mistake(const QStringList& args) const;

    QString program_;
    QString synopsis_;
    QList<QCommandLineOption> options_;  // the program's own, then --help and --version
    Windows windows_;
    QCommandLineParser parser_;
};

}  // namespace platform
