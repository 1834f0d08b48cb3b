#pragma once
// Desktop notifications over the session bus (org.freedesktop.Notifications). Without a
// notification service nothing fails: the notice is dropped.
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace platform {

struct DesktopNotice {
    QString summary;
    QString body;  // plain text: sent with &, < and > escaped, so no service renders it as markup
    QString icon;  // an icon name of the theme or a file path
    bool critical = false;  // urgency critical, else normal
    QString desktopEntry;   // the hint "desktop-entry": the sending program's entry id
    QString category;       // the hint "category", "im.received" for example
};

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject* parent = nullptr);
    // Sends the notice; `activated` runs when the person takes its default action, "Show".
    void Notify(const DesktopNotice& notice, std::function<void()> activated = {});

    static const char* const Service;  // "org.freedesktop.Notifications"
    static const char* const Path;     // "/org/freedesktop/Notifications"

private slots:
    void actionInvoked(uint id, const QString& action);
    void closed(uint id, uint reason);

private:
    QHash<uint, std::function<void()>> actions_;
};

}  // namespace platform
