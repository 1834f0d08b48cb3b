#pragma once
// The client's one watch on the folder of the journal of open notes: the tray's count and the
// history both follow it. The folder is made when it is not there yet, so that it can be
// watched from the start.
#include <QObject>

class JournalWatch : public QObject {
    Q_OBJECT
public:
    // Without the folder or a watch on it (it cannot be made, the kernel gives no more
    // watches) the log says so: the tray's count then stays as it is, and the history follows
    // the journal at the fetches only.
    explicit JournalWatch(QObject* parent);
    bool Watching() const { return watching_; }

signals:
    // A journal entry was added, written, renamed or removed; more may come right after.
    void Changed();

private:
    bool watching_ = false;
};
