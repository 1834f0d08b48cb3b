// The one-instance rule over the session bus (apart from Program.cpp, so a program that only
// starts others loads no bus library).
#include "platform/Program.h"

#include "platform/Bus.h"
#include "platform/RunError.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace platform {

namespace {

// SingleInstance exports itself at this path, and both PrevInstance and SendCommand address it, so
// the ends must agree.
const QString kAppPath = QStringLiteral("/app");
// Has to match the "D-Bus Interface" string on SingleInstanceAdaptor, which is spelled out
// separately; calls name this interface.
const QString kAppInterface = QStringLiteral("org.vantamsg.app.Instance");

QString instanceBusName(const QString& name)
{
    return QStringLiteral("org.vantamsg.app.") + BusNameElement(name);
}

} // namespace

// The bus face of a running instance: /app, org.vantamsg.app.Instance.
class SingleInstanceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantamsg.app.Instance")
public:
    // Being a child of the instance ties the adaptor's lifetime to it, and lets ExportAdaptors
    // find it when PrevInstance registers the instance.
    explicit SingleInstanceAdaptor(SingleInstance* instance)
        : QDBusAbstractAdaptor(instance), instance_(instance)
    {
        setAutoRelaySignals(false);
    }

public slots:
    void Activate() { instance_->activate(); }

    QString Command(const QString& text, const QDBusMessage& call)
    {
        if (!instance_->handler_) {
            // Marks the reply as handled by hand. Otherwise Qt would also send the empty string
            // returned below, after the error.
            call.setDelayedReply(true);
            QDBusConnection::sessionBus().send(call.createErrorReply(
                QStringLiteral("org.vantamsg.app.Error.NoHandler"),
                QStringLiteral("this program takes no commands")));
            return {};
        }
        return instance_->call(text);
    }

private:
    SingleInstance* instance_;
};

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name)
{
    new SingleInstanceAdaptor(this);
}

SingleInstance::~SingleInstance()
{
    // A run that did not win the name has nothing on the bus to take back.
    if (!owner_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kAppPath);
    if (bus.interface())
        bus.interface()->unregisterService(instanceBusName(name_));
}

bool SingleInstance::PrevInstance()
{
    if (owner_)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is nobody to ask: this run counts as the first.
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString busName = instanceBusName(name_);
    // The object goes on the bus before the name is requested, so a caller that finds the name
    // also finds something to answer it. If the name is refused, the object is removed again
    // below.
    if (!bus.registerObject(kAppPath, this, QDBusConnection::ExportAdaptors))
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(busName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        owner_ = true;
        return false;
    }
    bus.unregisterObject(kAppPath);
    QDBusMessage activate =
        QDBusMessage::createMethodCall(busName, kAppPath, kAppInterface, QStringLiteral("Activate"));
    // Waits up to five seconds for the first instance to handle Activate. The reply is not
    // examined: the name was refused, so the result is true either way.
    bus.call(activate, QDBus::Block, 5000);
    return true;
}

// An empty function takes the handler away again, and Command then answers with the NoHandler
// error.
void SingleInstance::SetCommandHandler(std::function<QString(const QString&)> handler)
{
    handler_ = std::move(handler);
}

QString SingleInstance::SendCommand(const QString& name, const QString& command)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        throw RunError(RunErr::DdeNoResponse, name);
    QDBusMessage call = QDBusMessage::createMethodCall(instanceBusName(name), kAppPath,
                                                       kAppInterface, QStringLiteral("Command"));
    call << command;
    const QDBusMessage reply = bus.call(call, QDBus::Block);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return reply.arguments().value(0).toString();
    // Must not return, since no value is returned after it.
    ThrowCallError(reply, name);
}

void SingleInstance::activate()
{
    emit Activated();
}

QString SingleInstance::call(const QString& command)
{
    return handler_ ? handler_(command) : QString();
}

} // namespace platform

#include "Instance.moc"
