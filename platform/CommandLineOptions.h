#pragma once
// The one reader of every program's command line: the program's own options and words, --help
// and --version, and Qt's window options left to Qt. It needs only QtCore, so a program reads
// its command line before it decides whether it opens a window at all.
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

// An option that takes a value: --name VALUE (valueName is what the usage calls it).
QCommandLineOption ValueOption(const char* name, const char* valueName);

// The suite's version, the build's project version.
QString SuiteVersion();

class ProgramCommandLine {
public:
    // usage: the lines that --help prints and a malformed call shows on standard error.
    ProgramCommandLine(QString program, QString usage, const QList<QCommandLineOption>& options);

    // Reads the arguments (after the program name, window options taken out). Returns the exit
    // status when the program ends here: 0 after --help or --version on standard output, 2 after
    // a malformed call (its reason and the usage on standard error); nothing when it goes on.
    std::optional<int> parse(const QStringList& args);

    bool isSet(const QString& option) const { return parser_.isSet(option); }
    QString value(const QString& option) const { return parser_.value(option); }
    QStringList values(const QString& option) const { return parser_.values(option); }
    // The words that are no options, in their order ("--" ends the options).
    QStringList words() const { return parser_.positionalArguments(); }

    // The reason and the usage on standard error; returns 2.
    int malformed(const QString& why) const;

private:
    QString program_;
    QString usage_;
    QCommandLineParser parser_;
};

}  // namespace platform
