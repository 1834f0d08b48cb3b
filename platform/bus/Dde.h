#pragma once
// DDE over the D-Bus session bus. A server (application A, topic T) owns the bus name
// org.vantamsg.dde.A.T, queued behind earlier owners: of several servers of one topic the first
// answers, and when it lets the name go the next takes over. Items live on object /dde,
// interface org.vantamsg.dde.Server: Poke(item, text) and Request(item) -> text.
#include <QObject>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

QString DdeBusName(const QString& application, const QString& topic);

// The controls of a form that a server serves as items (platform/gui/FormItems.h serves a
// widget form), so the bus side needs no widgets.
class DdeFormItems {
public:
    enum class PokeResult { NotATextBox, Set, Refused };
    virtual ~DdeFormItems() = default;
    // The shown text of the control named `item`; false when the form has no such control.
    virtual bool Text(const QString& item, QString& text) const = 0;
    // Sets the text box named `item`; NotATextBox leaves the item to the server.
    virtual PokeResult Poke(const QString& item, const QString& text, QString& refusal) = 0;
};

class DdeServer : public QObject {
    Q_OBJECT
public:
    // `form`: its controls are served as items after the explicit ones; a poke to one of its
    // text boxes sets that box's text, so its change handling runs; a poke to any other item
    // sets the explicit item. Each server has its own bus connection, so several servers of one
    // process queue for a topic like servers of separate processes.
    DdeServer(const QString& application, const QString& topic,
              std::unique_ptr<DdeFormItems> form = nullptr, QObject* parent = nullptr);
    ~DdeServer() override;

    bool Start();  // false when there is no session bus
    // Connects the bus connections of the next `servers` servers made in this process on another
    // thread while the caller goes on (building its window); each server's Start() waits for
    // its own connection.
    static void ConnectAhead(int servers);
    QString Topic() const;
    void SetTopic(const QString& topic);  // lets the old name go, queues for the new one;
                                          // the same topic again changes nothing
    bool OwnsTopic() const;               // this server is the one that answers now

    void SetItem(const QString& item, const QString& text);
    QString Item(const QString& item) const;  // explicit items first, then form controls

signals:
    // After the item was set; `text` is exactly what was sent (a text box of several lines
    // folds CR LF to LF, a QLineEdit keeps it but refuses more than its maxLength).
    void Poked(const QString& item, const QString& text);
    void TopicOwned(const QString& topic);  // the queued name was granted

private:
    friend class DdeServerAdaptor;
    bool lookup(const QString& item, QString& text) const;
    bool poke(const QString& item, const QString& text, QString& refusal);
    void nameAcquired(const QString& name);
    void nameLost(const QString& name);
    QString application_, topic_;
    std::unique_ptr<DdeFormItems> form_;
    QMap<QString, QString> items_;
    QString connectionName_;
    bool registered_ = false;
    bool owned_ = false;  // granted its topic, as far as the bus has told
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

}  // namespace platform
