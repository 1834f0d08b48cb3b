#include "platform/Bus.h"

#include "platform/RunError.h"

#include <QDBusError>
#include <QDBusMessage>

namespace platform {

static bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

static bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString BusNameElement(const QString& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (isAsciiLetter(c) || (isAsciiDigit(c) && i > 0)) {
            out += c;
            continue;
        }
        // A surrogate pair is one character: encode both halves together.
        qsizetype len = (c.isHighSurrogate() && i + 1 < name.size()) ? 2 : 1;
        const QByteArray bytes = name.mid(i, len).toUtf8();
        i += len - 1;
        for (const char b : bytes)
            out += u'_' + QString::number(static_cast<unsigned char>(b), 16).toUpper().rightJustified(2, u'0');
    }
    // An element may not be empty.
    return out.isEmpty() ? QStringLiteral("_") : out;
}

void ThrowCallError(const QDBusMessage& reply, const QString& detail)
{
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        throw RunError(RunErr::DdeNoResponse, detail);
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
        throw RunError(RunErr::DdeNoResponse, detail);
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        throw RunError(RunErr::DdeTimeout, detail);
    default:
        throw RunError(RunErr::DdeRefused, detail + QStringLiteral(": ") + reply.errorMessage());
    }
}

} // namespace platform
