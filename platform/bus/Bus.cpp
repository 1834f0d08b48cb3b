/*
 * Passes a failed reply's error name and message to ThrowBusError.
 */
#include "platform/bus/Bus.h"

#include <QDBusMessage>

namespace platform {

void ThrowCallError(const QDBusMessage& reply, const QString& detail)
{
    ThrowBusError(reply.errorName(), reply.errorMessage(), detail);
}

}  // namespace platform
