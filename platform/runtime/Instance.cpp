// The one-instance rule over the session bus (apart from Program.cpp, so a program that only
// starts others loads no bus library).
#include "platform/runtime/Program.h"

#include "platform/bus/Bus.h"
#include "platform/runtime/RunError.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace platform {

namespace {

const QString kAppPath = QLatin1String(InstancePath);
const QString kAppInterface = QLatin1String(InstanceInterface);

}  // namespace

// The bus face of a running instance: /app, org.vantamsg.app.Instance.
class SingleInstanceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantamsg.app.Instance")
public:
    explicit SingleInstanceAdaptor(SingleInstance* instance)
        : QDBusAbstractAdaptor(instance), instance_(instance)
    {
        setAutoRelaySignals(false);
    }

public slots:
    void Activate() { instance_->activate(); }

    QString Command(const QString& text, const QDBusMessage& call)
    {
        // The refusal is sent by hand as a bus error. Marking the reply as delayed keeps Qt from
        // also sending the empty return value as a successful answer.
        if (!instance_->handler_) {
            call.setDelayedReply(true);
            QDBusConnection::sessionBus().send(
                call.createErrorReply(QStringLiteral("org.vantamsg.app.Error.NoHandler"),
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
    // Owned by this object as its child. It must exist before PrevInstance registers the object,
    // since only adaptors are exported.
    new SingleInstanceAdaptor(this);
}

SingleInstance::~SingleInstance()
{
    // A run that did not get the name has nothing to undo: PrevInstance already took its object
    // off the bus.
    if (!owner_)
        return;
    // The entry's function holds `this`, so it must not outlive the object.
    LocalInstances().remove(InstanceBusName(name_));
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kAppPath);
    if (bus.interface())
        bus.interface()->unregisterService(InstanceBusName(name_));
}

// Claims the name instead of asking whether it is taken, so of two runs started together the bus
// gives it to one. The owner may call this again and still gets false.
bool SingleInstance::PrevInstance()
{
    if (owner_)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is nobody to ask: this run counts as the first.
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString busName = InstanceBusName(name_);
    // The object is registered before the name, so a call arriving as soon as the name appears
    // finds it there.
    if (!bus.registerObject(kAppPath, this, QDBusConnection::ExportAdaptors))
        return false;
    // Without queueing, a refused run does not inherit the name later, when the first one ends.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(busName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        owner_ = true;
        // The handler is looked up at each command, so SetCommandHandler may also be called after
        // PrevInstance.
        LocalInstances().insert(busName, [this](const QString& command) {
            if (!handler_)
                throw RunError(RunErr::DdeRefused, name_ + QStringLiteral(": takes no commands"));
            return call(command);
        });
        return false;
    }
    bus.unregisterObject(kAppPath);
    QDBusMessage activate = QDBusMessage::createMethodCall(busName, kAppPath, kAppInterface,
                                                           QStringLiteral("Activate"));
    // Waits up to 5 seconds for the other run. Its answer is not looked at, so the result is true
    // even when it does not respond.
    bus.call(activate, QDBus::Block, 5000);
    return true;
}

void SingleInstance::SetCommandHandler(std::function<QString(const QString&)> handler)
{
    handler_ = std::move(handler);
}

void SingleInstance::activate() { emit Activated(); }

QString SingleInstance::call(const QString& command)
{
    return handler_ ? handler_(command) : QString();
}

}  // namespace platform

#include "Instance.moc"
