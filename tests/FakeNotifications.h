/*
 * Stands in for the desktop's notification service so that a test can see what a program sent and
 * answer as a user would. Construction claims the object path and service name, incoming messages
 * go through handleMessage into calls, and invoke sends a signal back with an id taken from there.
 * Replies and signals need a running Qt event loop to be delivered.
 */
#pragma once
// A notification service on the test's session bus, on a connection of its own: it records
// each Notify call's arguments and can invoke a notification's default action.
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

struct NotifyCall {
    QString app, icon, summary, body;
    QStringList actions;
    QVariantMap hints;
    uint id = 0;
    // A call without this hint reads as 0.
    int urgency() const { return hints.value(QStringLiteral("urgency")).toInt(); }
};

class FakeNotifications : public QDBusVirtualObject {
public:
    FakeNotifications()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-notifications")))
    {
        // The object goes first, so a client that finds the service name also finds the object
        // behind it. The result stays false when another service owns the name; a test should
        // check it before relying on calls.
        registered = bus_.registerVirtualObject(Path, this)
                     && bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~FakeNotifications() override
    {
        bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus_.unregisterObject(Path);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }
    // The person takes the notification's default action.
    void invoke(uint id)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(Path, Interface, QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        bus_.send(signal);
    }

    bool registered = false;
    QList<NotifyCall> calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override
    {
        // Returning false leaves the message unhandled, and Qt answers the caller with an error.
        if (m.member() != QLatin1String("Notify") || m.arguments().size() != 8)
            return false;
        const QList<QVariant> a = m.arguments();
        NotifyCall call;
        call.app = a[0].toString();
        call.icon = a[2].toString();
        call.summary = a[3].toString();
        call.body = a[4].toString();
        call.actions = a[5].toStringList();
        // A nested map arrives still marshalled as a QDBusArgument, so it needs qdbus_cast where
        // the plain strings do not.
        call.hints = qdbus_cast<QVariantMap>(a[6]);
        // Ids follow the position in calls: the first call gets 1, the second 2. Emptying calls
        // starts the ids at 1 again.
        call.id = uint(calls.size() + 1);
        calls.append(call);
        // Returning true tells Qt the message was dealt with, so the reply must be sent here; a
        // caller waiting for its id would otherwise run into its timeout.
        connection.send(m.createReply(QVariant::fromValue(call.id)));
        return true;
    }

private:
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString Interface = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus_;
};
