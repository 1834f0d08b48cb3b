#pragma once
// The history database: one SQLite file in WAL mode, its entries and a full-text index of their
// fields. Every call is one transaction, so a process killed at any point leaves the file as
// it was before the call or after it. A file that is not a sound history (damaged, cut, another
// program's database) is reported as `damaged` by the call that finds it.
#include "history/HistoryTypes.h"
#include "history/TakenState.h"

#include <QList>
#include <QString>
#include <memory>

struct sqlite3;

struct HistoryResult {
    QString error;  // empty when the call succeeded
    bool damaged = false;
    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// A received note whose entry is open: the journal entry it follows.
struct OpenReceived {
    qint64 id = 0;
    QString journalName;
    NoteSource source;
    bool alarmSet = false;
};

// A sent message still waiting, with what its state is judged by.
struct WaitingSent {
    qint64 id = 0;
    DeliveredTo to;
    TakenWatch watch;
};

class HistoryStore {
public:
    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Opens (for writing: creates, mode 0600) the database at the host path. A reader leaves
    // the file as it is and fails when there is none.
    enum class Mode { Write, Read };
    HistoryResult Open(const QString& hostPath, Mode mode = Mode::Write);
    bool IsOpen() const { return db_ != nullptr; }
    void Close();
    const QString& Path() const { return path_; }

    // A received note; nothing when the open entry of that journal entry is there already.
    // `added` tells which.
    HistoryResult AddReceived(const ReceivedNote& note, bool* added = nullptr);
    HistoryResult OpenEntries(QList<OpenReceived>& out);
    HistoryResult SetClosed(qint64 id, qint64 closedAt);
    HistoryResult SetAlarm(qint64 id, bool alarmSet);

    // Sends, in one transaction synced at its commit: nothing else could enter them again.
    HistoryResult AddSent(const QList<SentMessage>& sends);
    HistoryResult AddSent(const SentMessage& sent);
    HistoryResult Waiting(QList<WaitingSent>& out);
    // The state judged now; a waiting one keeps its moved watch.
    HistoryResult SetState(qint64 id, SentState state, qint64 at, const TakenWatch& watch);

    // Entries newest first (in the order they were written).
    HistoryResult List(const HistoryFilter& filter, QList<HistoryEntry>& out);
    HistoryResult Count(qint64& out);
    HistoryResult Remove(qint64 id);
    // Drops entries older than `keepDays` days before `now` (0 keeps all); the entries of
    // notes still open stay.
    HistoryResult Prune(qint64 now, int keepDays, int* dropped = nullptr);
    // Every entry, but those of notes still open (their journal would bring them back).
    HistoryResult Clear();

    // Copies the write-ahead log into the file, as far as no reader holds it back. Writes and
    // the close do not do it themselves: a caller runs it when it has time (after a fetch that
    // took nothing, after sends), and a write does it once the log has grown very large.
    // `restart` also waits a little for readers and then empties the log: a process that
    // opens the file while no other holds it rebuilds its index from the whole log, and would
    // take a copied log that was not emptied for new.
    HistoryResult Checkpoint(bool restart = false);
    int LogPages() const { return logPages_; }

private:
    template <class Work> HistoryResult Run(Work work, bool write, bool synced = false);

    sqlite3* db_ = nullptr;
    QString path_;
    int logPages_ = 0;
};
