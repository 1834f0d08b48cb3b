/*
 * Sends notices to the desktop's notification service and runs a caller's callback when its notice
 * is activated. Notify calls without blocking, and the finished handler files the callback in
 * actions_ under the id the service returned. The signals subscribed to in the constructor carry
 * that id: the default action runs the callback, a close removes it.
 */
#include "platform/bus/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace platform {

const char* const DesktopNotifications::Service = "org.freedesktop.Notifications";
const char* const DesktopNotifications::Path = "/org/freedesktop/Notifications";

namespace {
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString DefaultAction = QStringLiteral("default");
// uchar makes the hint a D-Bus byte, the type the notification specification gives urgency.
constexpr uchar NormalUrgency = 1;
constexpr uchar CriticalUrgency = 2;

// A service with "body-markup" renders a subset of HTML in the body; a sender's text is text.
QString BodyMarkup(const QString& text)
{
    QString out = text;
    // The ampersand goes first: "<" becomes "&lt;", which a later pass over "&" would turn into
    // "&amp;lt;".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}
}

DesktopNotifications::DesktopNotifications(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(QString::fromLatin1(Service), QString::fromLatin1(Path), Interface,
                QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    bus.connect(QString::fromLatin1(Service), QString::fromLatin1(Path), Interface,
                QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
}

void DesktopNotifications::Notify(const DesktopNotice& notice, std::function<void()> activated)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                       Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(notice.critical ? CriticalUrgency : NormalUrgency));
    if (!notice.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), notice.desktopEntry);
    if (!notice.category.isEmpty())
        hints.insert(QStringLiteral("category"), notice.category);
    // Pairs of key and label; the key comes back in ActionInvoked. Without a callback the list
    // stays empty.
    QStringList actions;
    if (activated)
        actions << DefaultAction << QStringLiteral("Show");
    // Argument types must match Notify's signature, hence uint and int. 0 replaces no earlier
    // notice; -1 leaves the expiry time to the service.
    call << QStringLiteral("VantaMsg") << uint(0) << notice.icon << notice.summary
         << BodyMarkup(notice.body) << actions << hints << int(-1);
    // Asynchronous: a service that is slow or missing never holds up a note or a fetch.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, activated = std::move(activated)](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<uint> reply = *w;
                if (!reply.isError() && activated)
                    actions_.insert(reply.value(), activated);
                w->deleteLater();
            });
}

void DesktopNotifications::actionInvoked(uint id, const QString& action)
{
    // Ids without a stored callback are ignored. The entry stays after it runs, until the notice
    // closes.
    const auto it = actions_.constFind(id);
    if (it != actions_.constEnd() && action == DefaultAction)
        (*it)();
}

void DesktopNotifications::closed(uint id, uint) { actions_.remove(id); }

}  // namespace platform
