#pragma once
// DDE over the D-Bus session bus. A server (application A, topic T) owns the bus name
// org.vantamsg.dde.A.T, queued behind earlier owners: of several servers of one topic the first
// answers, and when it lets the name go the next takes over. Items live on object /dde,
// interface org.vantamsg.dde.Server: Poke(item, text) and Request(item) -> text.
#include <QObject>
#include <QMap>
#include <QString>
#include <functional>

class QWidget;

QString DdeBusName(const QString& application, const QString& topic);

class DdeServer : public QObject {
    Q_OBJECT
public:
    // `form`: its child controls are served as items named after them (objectName), with their
    // shown text (label caption, text box text, panel caption, button caption).
    DdeServer(const QString& application, const QString& topic, QWidget* form = nullptr,
              QObject* parent = nullptr);
    ~DdeServer() override;

    bool Start();                                // false when there is no session bus
    QString Topic() const;
    void SetTopic(const QString& topic);         // lets the old name go, queues for the new one
    bool OwnsTopic() const;                      // this server is the one that answers now

    void SetItem(const QString& item, const QString& text);
    QString Item(const QString& item) const;     // explicit items first, then form controls

signals:
    void Poked(const QString& item, const QString& text);   // after the item was set
    void TopicOwned(const QString& topic);                  // the queued name was granted

private:
    friend class DdeServerAdaptor;
    QString application_, topic_;
    QWidget* form_;
    QMap<QString, QString> items_;
    bool registered_ = false;
};

// A client link: LinkTopic "A|T", LinkItem, LinkMode (0 none, 1 automatic, 2 manual).
class DdeLink {
public:
    QString LinkTopic;
    QString LinkItem;
    int LinkTimeoutMs = 5000;

    int LinkMode() const { return mode_; }
    // Opening a link (mode other than 0) to a topic that nobody answers throws RunError(282).
    void SetLinkMode(int mode);
    void LinkPoke(const QString& text);          // throws 282 when nobody answers, 285 if refused
    QString LinkRequest();

    // True when some server answers the application's topic now.
    static bool TopicAnswers(const QString& application, const QString& topic);

private:
    int mode_ = 0;
};
