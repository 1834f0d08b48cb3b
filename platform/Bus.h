#pragma once
// Shared pieces of the services on the session bus (DDE, program instances).
#include <QString>

class QDBusMessage;

namespace platform {

// One element of a bus name: letters and digits stay; every other character (and a leading
// digit) becomes "_" plus its UTF-8 bytes in hex, so different names never share an element.
QString BusNameElement(const QString& name);

// A failed call as a run-time error: 282 nobody owns the name (or no bus), 286 no answer in
// time, 285 the callee refused.
[[noreturn]] void ThrowCallError(const QDBusMessage& reply, const QString& detail);

} // namespace platform
