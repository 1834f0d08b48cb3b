#include "platform/bus/Dde.h"

#include "platform/bus/Bus.h"
#include "platform/runtime/RunError.h"

#include <QAtomicInteger>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QHash>

#include <future>
#include <map>
#include <mutex>

namespace platform {

namespace {

const QString kObjectPath = QStringLiteral("/dde");
const QString kInterface = QStringLiteral("org.vantamsg.dde.Server");
const QString kErrNoItem = QStringLiteral("org.vantamsg.dde.Error.NoItem");
const QString kErrRefused = QStringLiteral("org.vantamsg.dde.Error.Refused");
// RequestName's flags for a place in the queue behind earlier owners, never taken from them.
constexpr uint QueueWithoutReplacement = 0;

// Servers of this process by the unique name of their connection. A link whose topic is
// answered by one of them calls it directly: a blocking bus call into our own thread could not
// be answered until it timed out.
QHash<QString, DdeServer*>& localServers()
{
    static QHash<QString, DdeServer*> servers;
    return servers;
}

QString ownerOf(const QDBusConnection& bus, const QString& name)
{
    if (!bus.isConnected() || !bus.interface())
        return {};
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(name);
    return owner.isValid() ? owner.value() : QString();
}

// "A|T" -> application and topic; 282 when there is no bar (nobody can answer such a topic).
void splitLinkTopic(const QString& linkTopic, QString& application, QString& topic)
{
    const qsizetype bar = linkTopic.indexOf(u'|');
    if (bar < 0)
        throw RunError(RunErr::DdeNoResponse, linkTopic);
    application = linkTopic.left(bar);
    topic = linkTopic.mid(bar + 1);
}

}  // namespace

QString DdeBusName(const QString& application, const QString& topic)
{
    return QStringLiteral("org.vantamsg.dde.") + BusNameElement(application) + u'.'
           + BusNameElement(topic);
}

// The bus face of a server: /dde, org.vantamsg.dde.Server.
class DdeServerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantamsg.dde.Server")
public:
    explicit DdeServerAdaptor(DdeServer* server) : QDBusAbstractAdaptor(server), server_(server)
    {
        setAutoRelaySignals(false);
    }

public slots:
    void Poke(const QString& item, const QString& text, const QDBusMessage& call)
    {
        QString refusal;
        if (!server_->poke(item, text, refusal))
            refuse(call, kErrRefused, refusal);
    }

    QString Request(const QString& item, const QDBusMessage& call)
    {
        QString text;
        if (!server_->lookup(item, text))
            refuse(call, kErrNoItem, QStringLiteral("no item ") + item);
        return text;
    }

public:
    // Calls from a link of this process, which must not go through the bus.
    static bool localPoke(DdeServer* server, const QString& item, const QString& text,
                          QString& refusal)
    {
        return server->poke(item, text, refusal);
    }
    static bool localRequest(const DdeServer* server, const QString& item, QString& text)
    {
        return server->lookup(item, text);
    }

private:
    void refuse(const QDBusMessage& call, const QString& name, const QString& text)
    {
        call.setDelayedReply(true);
        QDBusConnection(server_->connectionName_).send(call.createErrorReply(name, text));
    }
    DdeServer* server_;
};

namespace {

QAtomicInteger<quint64> serverSerial;

QString ServerConnectionName(quint64 serial)
{
    return QStringLiteral("vantamsg-dde-%1").arg(serial);
}

// Connections made ahead, by connection name.
std::mutex aheadMutex;
std::map<QString, std::future<void>> connectsAhead;

void WaitForConnectAhead(const QString& name)
{
    std::future<void> connecting;
    {
        const std::lock_guard<std::mutex> lock(aheadMutex);
        const auto it = connectsAhead.find(name);
        if (it == connectsAhead.end())
            return;
        connecting = std::move(it->second);
        connectsAhead.erase(it);
    }
    connecting.wait();
}

}  // namespace

DdeServer::DdeServer(const QString& application, const QString& topic,
                     std::unique_ptr<DdeFormItems> form, QObject* parent)
    : QObject(parent), application_(application), topic_(topic), form_(std::move(form))
{
    connectionName_ = ServerConnectionName(++serverSerial);
    new DdeServerAdaptor(this);
}

void DdeServer::ConnectAhead(int servers)
{
    const quint64 next = serverSerial.loadAcquire() + 1;
    const std::lock_guard<std::mutex> lock(aheadMutex);
    for (int i = 0; i < servers; ++i) {
        const QString name = ServerConnectionName(next + quint64(i));
        // The bus library keeps the connection under its name; Start() takes it from there.
        connectsAhead[name] = std::async(std::launch::async, [name] {
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        });
    }
}

DdeServer::~DdeServer()
{
    if (!registered_)
        return;
    QDBusConnection bus(connectionName_);
    localServers().remove(bus.baseService());
    bus.unregisterObject(kObjectPath);
    if (bus.interface())
        bus.interface()->unregisterService(DdeBusName(application_, topic_));
    QDBusConnection::disconnectFromBus(connectionName_);
}

bool DdeServer::Start()
{
    if (registered_)
        return true;
    WaitForConnectAhead(connectionName_);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    if (!bus.isConnected() || !bus.interface()) {
        QDBusConnection::disconnectFromBus(connectionName_);
        return false;
    }
    if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        QDBusConnection::disconnectFromBus(connectionName_);
        return false;
    }
    connect(bus.interface(), &QDBusConnectionInterface::serviceRegistered, this,
            &DdeServer::nameAcquired);
    connect(bus.interface(), &QDBusConnectionInterface::serviceUnregistered, this,
            &DdeServer::nameLost);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(DdeBusName(application_, topic_),
                                         QDBusConnectionInterface::QueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        bus.unregisterObject(kObjectPath);
        QDBusConnection::disconnectFromBus(connectionName_);
        return false;
    }
    registered_ = true;
    owned_ = reply.value() == QDBusConnectionInterface::ServiceRegistered;
    localServers().insert(bus.baseService(), this);
    return true;
}

QString DdeServer::Topic() const { return topic_; }

void DdeServer::SetTopic(const QString& topic)
{
    if (topic == topic_)
        return;
    if (!registered_) {
        topic_ = topic;
        return;
    }
    // Sent without waiting for the answers: the note shows its record meanwhile. The bus takes
    // a connection's messages in order, so whoever learns of the new topic from a later message
    // of this server (a poke's answer) finds it answered, and the old one let go.
    QDBusConnection bus(connectionName_);
    owned_ = false;
    bus.interface()->asyncCall(QStringLiteral("ReleaseName"), DdeBusName(application_, topic_));
    topic_ = topic;
    bus.interface()->asyncCall(QStringLiteral("RequestName"), DdeBusName(application_, topic_),
                               QueueWithoutReplacement);
}

bool DdeServer::OwnsTopic() const
{
    if (!registered_)
        return false;
    QDBusConnection bus(connectionName_);
    const QString owner = ownerOf(bus, DdeBusName(application_, topic_));
    return !owner.isEmpty() && owner == bus.baseService();
}

void DdeServer::SetItem(const QString& item, const QString& text) { items_.insert(item, text); }

QString DdeServer::Item(const QString& item) const
{
    QString text;
    lookup(item, text);
    return text;
}

bool DdeServer::lookup(const QString& item, QString& text) const
{
    const auto it = items_.constFind(item);
    if (it != items_.constEnd()) {
        text = it.value();
        return true;
    }
    return form_ && form_->Text(item, text);
}

bool DdeServer::poke(const QString& item, const QString& text, QString& refusal)
{
    // The bus hands a call to whoever owned the name when it was sent; a server that has let
    // its topic go since then does not take it. A granted name stays this server's until it
    // lets it go, so only a server not yet granted its topic asks the bus.
    if (!owned_ && !OwnsTopic()) {
        refusal = QStringLiteral("topic ") + topic_ + QStringLiteral(" is not answered here");
        return false;
    }
    const auto result =
        form_ ? form_->Poke(item, text, refusal) : DdeFormItems::PokeResult::NotATextBox;
    if (result == DdeFormItems::PokeResult::Refused)
        return false;
    if (result == DdeFormItems::PokeResult::NotATextBox)
        items_.insert(item, text);
    emit Poked(item, text);
    return true;
}

void DdeServer::nameAcquired(const QString& name)
{
    if (name != DdeBusName(application_, topic_))
        return;
    owned_ = true;
    emit TopicOwned(topic_);
}

void DdeServer::nameLost(const QString& name)
{
    if (name == DdeBusName(application_, topic_))
        owned_ = false;
}

// ---- the client link

void DdeLink::SetLinkMode(int mode)
{
    if (mode == 0) {
        mode_ = 0;
        return;
    }
    QString application, topic;
    splitLinkTopic(LinkTopic, application, topic);
    if (!TopicAnswers(application, topic))
        throw RunError(RunErr::DdeNoResponse, LinkTopic);
    mode_ = mode;
}

int DefaultLinkTimeoutMs()
{
    static const int ms = [] {
        bool number = false;
        const int set = qEnvironmentVariableIntValue("VANTAMSG_DDE_TIMEOUT_MS", &number);
        return number && set > 0 ? set : 5000;
    }();
    return ms;
}

bool DdeLink::TopicAnswers(const QString& application, const QString& topic)
{
    return !ownerOf(QDBusConnection::sessionBus(), DdeBusName(application, topic)).isEmpty();
}

namespace {

// One call to the server that answers the link's topic now. Returns the reply's first argument.
QString callServer(const QString& linkTopic, int timeoutMs, const QString& method,
                   const QVariantList& args)
{
    QString application, topic;
    splitLinkTopic(linkTopic, application, topic);
    const QString name = DdeBusName(application, topic);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only a process with servers of its own asks who answers first: the bus tells a name
    // without an owner by its error as well.
    DdeServer* local = nullptr;
    if (!localServers().isEmpty()) {
        const QString owner = ownerOf(bus, name);
        if (owner.isEmpty())
            throw RunError(RunErr::DdeNoResponse, linkTopic);
        local = localServers().value(owner);
    }
    if (local) {
        const QString item = args.value(0).toString();
        QString text;
        if (method == QLatin1String("Poke")) {
            QString refusal;
            if (!DdeServerAdaptor::localPoke(local, item, args.value(1).toString(), refusal))
                throw RunError(RunErr::DdeRefused, refusal);
        } else if (!DdeServerAdaptor::localRequest(local, item, text)) {
            throw RunError(RunErr::DdeRefused, QStringLiteral("no item ") + item);
        }
        return text;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(name, kObjectPath, kInterface, method);
    call.setArguments(args);
    call.setAutoStartService(false);  // no server is ever started by the bus
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return reply.arguments().value(0).toString();
    ThrowCallError(reply, linkTopic);
}

}  // namespace

void DdeLink::LinkPoke(const QString& text)
{
    if (mode_ == 0)
        throw RunError(RunErr::DdeNoResponse, LinkTopic);
    const qsizetype nul = text.indexOf(QChar(0));
    const QString sent = nul < 0 ? text : text.left(nul);
    callServer(LinkTopic, LinkTimeoutMs, QStringLiteral("Poke"), {LinkItem, sent});
}

QString DdeLink::LinkRequest()
{
    if (mode_ == 0)
        throw RunError(RunErr::DdeNoResponse, LinkTopic);
    return callServer(LinkTopic, LinkTimeoutMs, QStringLiteral("Request"), {LinkItem});
}

}  // namespace platform

#include "Dde.moc"
