#include "platform/runtime/Log.h"

#include "platform/runtime/CommandLineOptions.h"
#include "platform/runtime/Text.h"

#include <QCoreApplication>

namespace platform {

// Debug lines only when asked for; warnings and information always.
Q_LOGGING_CATEGORY(LogStore, "vantamsg.store", QtInfoMsg)
Q_LOGGING_CATEGORY(LogLock, "vantamsg.lock", QtInfoMsg)
Q_LOGGING_CATEGORY(LogSend, "vantamsg.send", QtInfoMsg)
Q_LOGGING_CATEGORY(LogReceive, "vantamsg.receive", QtInfoMsg)
Q_LOGGING_CATEGORY(LogHandoff, "vantamsg.handoff", QtInfoMsg)
Q_LOGGING_CATEGORY(LogSetup, "vantamsg.setup", QtInfoMsg)
Q_LOGGING_CATEGORY(LogWindow, "vantamsg.window", QtInfoMsg)
Q_LOGGING_CATEGORY(LogSound, "vantamsg.sound", QtInfoMsg)

namespace {
QtMessageHandler qtHandler = nullptr;

// Log lines carry names and texts from shared files: one line per event, nothing a terminal
// would take as a command.
void PrintableLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    qtHandler(type, context, Printable(message));
}
}

void SetProgramIdentity(const QString& program)
{
    QCoreApplication::setApplicationName(program);
    QCoreApplication::setApplicationVersion(SuiteVersion());
    // The viewers write into the client's standard error, so each line says whose it is.
    // QT_MESSAGE_PATTERN still overrides this.
    qSetMessagePattern(QStringLiteral("%{appname}[%{pid}] %{if-category}%{category} %{endif}"
                                      "%{if-warning}warning: %{endif}%{if-critical}error: %{endif}"
                                      "%{message}"));
    if (!qtHandler)
        qtHandler = qInstallMessageHandler(PrintableLine);
}

}  // namespace platform
