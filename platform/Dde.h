#pragma once
// DDE over the D-Bus session bus. A server (application A, topic T) owns the bus name
// org.vantamsg.dde.A.T, queued behind earlier owners: of several servers of one topic the first
// answers, and when it lets the name go the next takes over. Items live on object /dde,
// interface org.vantamsg.dde.Server: Poke(item, text) and Request(item) -> text.
#include <QObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace platform {

QString DdeBusName(const QString& application, const QString& topic);

class DdeServer : public QObject {
    Q_OBJECT
public:
    // `form`: its child controls are served as items named after them (objectName), with their
    // shown text (label caption, text box text, panel caption, button caption); the form itself
    // by its objectName gives its caption. A poke to an item that is one of the form's text boxes
    // (QLineEdit, QTextEdit, QPlainTextEdit) sets that box's text, so its change handling runs;
    // a poke to any other item sets the explicit item. Each server has its own bus connection,
    // so several servers of one process queue for a topic like servers of separate processes.
    DdeServer(const QString& application, const QString& topic, QWidget* form = nullptr,
              QObject* parent = nullptr);
    ~DdeServer() override;

    bool Start();                                // false when there is no session bus
    QString Topic() const;
    void SetTopic(const QString& topic);         // lets the old name go, queues for the new one;
                                                 // the same topic again changes nothing
    bool OwnsTopic() const;                      // this server is the one that answers now

    void SetItem(const QString& item, const QString& text);
    QString Item(const QString& item) const;     // explicit items first, then form controls

signals:
    // After the item was set; `text` is exactly what was sent (a text box of several lines
    // folds CR LF to LF, a QLineEdit keeps it but refuses more than its maxLength).
    void Poked(const QString& item, const QString& text);
    void TopicOwned(const QString& topic);                  // the queued name was granted

private:
    friend class DdeServerAdaptor;
    bool lookup(const QString& item, QString& text) const;
    bool poke(const QString& item, const QString& text, QString& refusal);
    void nameAcquired(const QString& name);
    QString application_, topic_;
    QPointer<QWidget> form_;
    QMap<QString, QString> items_;
    QString connectionName_;
    bool registered_ = false;
};

// 5000 ms, the links' time to wait for an answer. VANTAMSG_DDE_TIMEOUT_MS (a positive number of
// ms) replaces it, so tests on a loaded machine can give their links and the programs they
// start more time.
int DefaultLinkTimeoutMs();

// A client link: LinkTopic "A|T", LinkItem, LinkMode (0 none, 1 automatic, 2 manual).
class DdeLink {
public:
    QString LinkTopic;
    QString LinkItem;
    int LinkTimeoutMs = DefaultLinkTimeoutMs();

    int LinkMode() const { return mode_; }
    // Opening a link (mode other than 0) to a topic that nobody answers throws RunError(282);
    // so does a LinkTopic without "|".
    void SetLinkMode(int mode);
    // Poke and request go to the server that answers the topic at that moment. They throw 282
    // when no link is open or nobody answers, 285 when the server refuses (unknown item, a
    // server that no longer answers the topic), 286 after LinkTimeoutMs without an answer.
    // As with the old text format, a poked text ends at its first NUL character.
    void LinkPoke(const QString& text);
    QString LinkRequest();

    // True when some server answers the application's topic now.
    static bool TopicAnswers(const QString& application, const QString& topic);

private:
    int mode_ = 0;
};

} // namespace platform
