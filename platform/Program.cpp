#include "platform/Program.h"

#include "platform/Bus.h"
#include "platform/DosPath.h"
#include "platform/RunError.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QWidget>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<QStringList>& recordedArguments()
{
    static std::optional<QStringList> args;
    return args;
}

const QString kAppPath = QStringLiteral("/app");
const QString kAppInterface = QStringLiteral("org.vantamsg.app.Instance");

QString instanceBusName(const QString& name)
{
    return QStringLiteral("org.vantamsg.app.") + BusNameElement(name);
}

} // namespace

void SetCommandLine(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    recordedArguments() = args;
}

void SetCommandLine(const QStringList& args)
{
    recordedArguments() = args;
}

QString Command()
{
    if (recordedArguments())
        return recordedArguments()->join(u' ');
    if (QCoreApplication::instance())
        return QCoreApplication::arguments().mid(1).join(u' ');
    return {};
}

long Shell(const QString& dosCommandLine, int windowStyle)
{
    // The program is everything up to the first blank; blanks before it do not count.
    qsizetype start = 0;
    while (start < dosCommandLine.size() && dosCommandLine.at(start) == u' ')
        ++start;
    const QString line = dosCommandLine.mid(start);
    const qsizetype blank = line.indexOf(u' ');
    const QString program = blank < 0 ? line : line.left(blank);
    const QString rest = blank < 0 ? QString() : line.mid(blank + 1);
    if (program.isEmpty())
        throw RunError(RunErr::BadFileName, dosCommandLine);

    const QString host = HostPath(program, true);
    const QFileInfo info(host);
    if (!info.isFile() || !info.isExecutable())
        throw RunError(RunErr::PathFileAccess, program);

    QProcess process;
    process.setProgram(host);
    process.setArguments(rest.isEmpty() ? QStringList() : QStringList{rest});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTAMSG_WINDOW_STYLE"), QString::number(windowStyle));
    process.setProcessEnvironment(env);
    // A started program is a window of its own: it must not hold the starter's pipes open, or a
    // script that reads a running client's output would wait until every note is closed. Its log
    // goes where the starter's goes (a terminal, a file, the session's journal), unless that is
    // such a pipe.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    struct stat standardError {};
    if (::fstat(STDERR_FILENO, &standardError) != 0 || S_ISFIFO(standardError.st_mode))
        process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0)
        throw RunError(RunErr::OutOfMemory, program);
    return static_cast<long>(pid);
}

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
        if (!instance_->handler_) {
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
    bus.call(activate, QDBus::Block, 5000);
    return true;
}

void SingleInstance::SetWindow(QWidget* window)
{
    window_ = window;
}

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
    ThrowCallError(reply, name);
}

void SingleInstance::activate()
{
    if (window_) {
        if (window_->isMinimized())
            window_->showNormal();
        window_->raise();
        window_->activateWindow();
    }
    emit Activated();
}

QString SingleInstance::call(const QString& command)
{
    return handler_ ? handler_(command) : QString();
}

} // namespace platform

#include "Program.moc"
