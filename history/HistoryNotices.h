#pragma once
// Tells the process that its history was written: the History window takes in the new
// entries and states while it is open, with no timer of its own.
#include <QObject>

class HistoryNotices : public QObject {
    Q_OBJECT
signals:
    // From the call that wrote (following the journal, judging the sends, a send entered), on
    // the thread it ran on; more may come right after.
    void Written();
};

namespace History {
HistoryNotices& Notices();  // the process's one
}
