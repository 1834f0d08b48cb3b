// The bus's names and errors, apart from Bus.cpp so that CallSessionBus needs no bus library.
#include "platform/bus/Bus.h"

#include "platform/runtime/RunError.h"

namespace platform {

const char* const InstancePath = "/app";
const char* const InstanceInterface = "org.vantamsg.app.Instance";

static bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

static bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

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
            out += u'_'
                   + QString::number(static_cast<unsigned char>(b), 16)
                         .toUpper()
                         .rightJustified(2, u'0');
    }
    // An element may not be empty.
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QHash<QString, std::function<QString(const QString& command)>>& LocalInstances()
{
    // Never destroyed: an instance kept in a static may end after it.
    static auto* instances = new QHash<QString, std::function<QString(const QString&)>>;
    return *instances;
}

QString InstanceBusName(const QString& name)
{
    return QStringLiteral("org.vantamsg.app.") + BusNameElement(name);
}

void ThrowBusError(const QString& errorName, const QString& message, const QString& detail)
{
    const QString suffix = errorName.section(u'.', -1);
    if (errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error."))) {
        if (suffix == QLatin1String("NameHasNoOwner") || suffix == QLatin1String("ServiceUnknown")
            || suffix == QLatin1String("NoServer") || suffix == QLatin1String("Disconnected"))
            throw RunError(RunErr::DdeNoResponse, detail);
        if (suffix == QLatin1String("NoReply") || suffix == QLatin1String("Timeout")
            || suffix == QLatin1String("TimedOut"))
            throw RunError(RunErr::DdeTimeout, detail);
    }
    throw RunError(RunErr::DdeRefused, detail + QStringLiteral(": ") + message);
}

}  // namespace platform
