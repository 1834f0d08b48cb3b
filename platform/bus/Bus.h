#pragma once
// Shared pieces of the services on the session bus (DDE, program instances).
#include <QHash>
#include <QString>
#include <functional>

class QDBusMessage;

namespace platform {

// One element of a bus name: letters and digits stay; every other character (and a leading
// digit) becomes "_" plus its UTF-8 bytes in hex, so different names never share an element.
QString BusNameElement(const QString& name);

// A program instance on the bus: org.vantamsg.app.NAME, object /app, its interface.
QString InstanceBusName(const QString& name);
extern const char* const InstancePath;       // "/app"
extern const char* const InstanceInterface;  // "org.vantamsg.app.Instance"

// The instances this process owns, by bus name: a command from the same process is answered
// here, as a blocking call into our own thread could not be answered until it timed out.
QHash<QString, std::function<QString(const QString& command)>>& LocalInstances();

// A failed call as a run-time error: 282 nobody owns the name (or no bus), 286 no answer in
// time, 285 the callee refused.
[[noreturn]] void ThrowCallError(const QDBusMessage& reply, const QString& detail);
[[noreturn]] void ThrowBusError(const QString& errorName, const QString& message,
                                const QString& detail);

// One method call with one text argument and a text answer, straight over the session bus's
// socket: a command line that calls once and ends needs no bus library. Throws as
// ThrowBusError; no session bus is 282.
QString CallSessionBus(const QString& destination, const QString& path, const QString& interface,
                       const QString& member, const QString& argument, int timeoutMs);

}  // namespace platform
