#include "platform/Log.h"

#include "platform/CommandLineOptions.h"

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

void SetProgramIdentity(const QString& program)
{
    QCoreApplication::setApplicationName(program);
    QCoreApplication::setApplicationVersion(SuiteVersion());
    // The viewers write into the client's standard error, so each line says whose it is.
    // QT_MESSAGE_PATTERN still overrides this.
    qSetMessagePattern(QStringLiteral("%{appname}[%{pid}] %{if-category}%{category} %{endif}"
                                      "%{if-warning}warning: %{endif}%{if-critical}error: %{endif}"
                                      "%{message}"));
}

}  // namespace platform
