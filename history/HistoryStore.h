#pragma once
// The history database: one SQLite file in WAL mode, its entries and a full-text index of their
// fields. Every call is one transaction, so a process killed at any point leaves the file as
// it was before the call or after it. A file that is not a sound history (damaged, cut, another
// program's database) is reported as `damaged` by the call that finds it.
#include "common/Result.h"
#include "history/HistoryTypes.h"
#include "history/TakenState.h"

#include <QList>
#include <QString>
#include <memory>
#include <type_traits>

struct sqlite3;

// Why a call on the history failed, and whether the file's bytes are to blame (the client then
// puts the file aside and starts a new one) rather than what lies around it (a lock, the disk).
struct HistoryFailure {
    Failure failure;
    bool damaged = false;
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
    Result<void, HistoryFailure> Open(const QString& hostPath, Mode mode = Mode::Write);
    bool IsOpen() const { return db_ != nullptr; }
    void Close();
    const QString& Path() const { return path_; }

    // A received note; nothing when the open entry of that journal entry is there already.
    // True when it was added.
    Result<bool, HistoryFailure> AddReceived(const ReceivedNote& note);
    // A received note closed before it was entered; nothing when the history holds that
    // message of that journal entry already, open or closed. True when it was added. Looks
    // through the closed entries without an index: it is for the rare note closed that soon.
    Result<bool, HistoryFailure> AddClosedReceived(const ReceivedNote& note, qint64 closedAt);
    Result<QList<OpenReceived>, HistoryFailure> OpenEntries();
    Result<void, HistoryFailure> SetClosed(qint64 id, qint64 closedAt);
    Result<void, HistoryFailure> SetAlarm(qint64 id, bool alarmSet);

    // Sends, in one transaction synced at its commit: nothing else could enter them again.
    Result<void, HistoryFailure> AddSent(const QList<SentMessage>& sends);
    Result<void, HistoryFailure> AddSent(const SentMessage& sent);
    Result<QList<WaitingSent>, HistoryFailure> Waiting();
    // The state judged now; a waiting one keeps its moved watch.
    Result<void, HistoryFailure> SetState(qint64 id, SentState state, qint64 at,
                                          const TakenWatch& watch);

    // Entries newest first (in the order they were written).
    Result<QList<HistoryEntry>, HistoryFailure> List(const HistoryFilter& filter);
    Result<qint64, HistoryFailure> Count();
    Result<void, HistoryFailure> Remove(qint64 id);
    // Drops entries older than `keepDays` days before `now` (0 keeps all); the entries of
    // notes still open stay. The number dropped.
    Result<int, HistoryFailure> Prune(qint64 now, int keepDays);
    // Every entry, but those of notes still open (their journal would bring them back).
    Result<void, HistoryFailure> Clear();

    // Copies the write-ahead log into the file, as far as no reader holds it back. Writes and
    // the close do not do it themselves: a caller runs it when it has time (after a fetch that
    // took nothing, after sends), and a write does it once the log has grown very large.
    // `restart` also waits a little for readers and then empties the log: a process that
    // opens the file while no other holds it rebuilds its index from the whole log, and would
    // take a copied log that was not emptied for new.
    Result<void, HistoryFailure> Checkpoint(bool restart = false);
    int LogPages() const { return logPages_; }

private:
    // `work` in one transaction (when it writes), its value or why it failed.
    template <class Work>
    auto Run(Work work, bool write, bool synced = false)
        -> Result<std::invoke_result_t<Work&>, HistoryFailure>;

    sqlite3* db_ = nullptr;
    QString path_;
    int logPages_ = 0;
};
