#pragma once
// The history follows the journal of open notes as it changes, not only at the fetches: a
// note's closing time is the moment it was closed, and an alarm set on it is entered then. The
// follow runs from the event loop a moment after a change (changes close together make one),
// never inside a fetch, which follows the journal itself once its records are free.
#include <QObject>
#include <QTimer>

struct ClientState;
class JournalWatch;

class HistoryFollow : public QObject {
    Q_OBJECT
public:
    // Without a watch on the journal (JournalWatch::Watching) the history follows it at the
    // fetches only.
    HistoryFollow(ClientState& state, JournalWatch& journal, QObject* parent);

private:
    void Follow();
    ClientState& state_;
    QTimer soon_;
};
