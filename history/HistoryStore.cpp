#include "history/HistoryStore.h"

#include "history/HistorySearch.h"
#include "platform/runtime/Seams.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace {

// The schema, as the file must hold it word for word: a file with anything else in it is
// not this history (another program's database, or one made to look like it).
constexpr int SchemaVersion = 1;
const char* const SchemaObjects[][2] = {
    {"entry",
     "CREATE TABLE entry(id INTEGER PRIMARY KEY, outgoing INTEGER NOT NULL, at INTEGER NOT "
     "NULL, type TEXT NOT NULL, receiver TEXT NOT NULL, sender TEXT NOT NULL, telephone TEXT NOT "
     "NULL, extension TEXT NOT NULL, date TEXT NOT NULL, time TEXT NOT NULL, taken_by TEXT NOT "
     "NULL, body TEXT NOT NULL, journal TEXT, source TEXT, closed_at INTEGER, alarm INTEGER NOT "
     "NULL DEFAULT 0, to_record INTEGER, to_name TEXT, to_file TEXT, write_count INTEGER, "
     "read_before INTEGER, state INTEGER NOT NULL DEFAULT 0, taken_at INTEGER, reads_left "
     "INTEGER, last_read INTEGER)"},
    {"entry_open",
     "CREATE UNIQUE INDEX entry_open ON entry(journal, source) WHERE outgoing = 0 AND closed_at "
     "IS NULL"},
    {"entry_waiting", "CREATE INDEX entry_waiting ON entry(state) WHERE state = 1"},
    {"entry_text",
     "CREATE VIRTUAL TABLE entry_text USING fts5(sender, receiver, telephone, extension, "
     "taken_by, body, content='entry', content_rowid='id', tokenize='unicode61 "
     "remove_diacritics 2', prefix='1 2')"},
    {"entry_text_added",
     "CREATE TRIGGER entry_text_added AFTER INSERT ON entry BEGIN INSERT INTO entry_text(rowid, "
     "sender, receiver, telephone, extension, taken_by, body) VALUES (new.id, new.sender, "
     "new.receiver, new.telephone, new.extension, new.taken_by, new.body); END"},
    {"entry_text_removed",
     "CREATE TRIGGER entry_text_removed AFTER DELETE ON entry BEGIN INSERT INTO "
     "entry_text(entry_text, rowid, sender, receiver, telephone, extension, taken_by, body) "
     "VALUES ('delete', old.id, old.sender, old.receiver, old.telephone, old.extension, "
     "old.taken_by, old.body); END"},
};
// A log this large is copied into the file by the write that made it, whatever the caller.
constexpr int LargeLogPages = 20000;
// The index's own tables, made by the full-text module.
const char* const IndexTables[] = {"entry_text_data", "entry_text_idx", "entry_text_docsize",
                                   "entry_text_config"};

// Whether a failure lies in the file's bytes rather than around it. This program's statements
// on its own schema (checked at the open) fail for nothing else than what the file holds,
// unless the failure is one of the system's: a lock, the disk, memory, access.
bool IsDamage(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_NOLFS:
    case SQLITE_MISUSE: return false;
    default: return true;
    }
}

// A plain "read-only database" on a connection opened for writing, of a file this account
// may write: the file's own header forbids writing, which is damage like any other.
bool ReadOnlyByItsBytes(sqlite3* db, int code)
{
    if (!db || (code & 0xff) != SQLITE_READONLY || sqlite3_extended_errcode(db) != SQLITE_READONLY)
        return false;
    const char* file = sqlite3_db_filename(db, "main");
    return file && *file && ::access(file, W_OK) == 0;
}

// A failed SQLite call inside this file is thrown as the failure; the public calls return it.
// `text` is the connection's own message unless given.
HistoryFailure FailureOf(sqlite3* db, int code, const char* text = nullptr)
{
    if (!text)
        text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return {{QString::fromUtf8(text)}, IsDamage(code) || ReadOnlyByItsBytes(db, code)};
}

[[noreturn]] void Fail(sqlite3* db, int code) { throw FailureOf(db, code); }

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
        if (rc != SQLITE_OK)
            Fail(db, rc);
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int k, qint64 v)
    {
        check(sqlite3_bind_int64(s_, k, v));
        return *this;
    }
    Statement& bind(int k, const QString& v)
    {
        const QByteArray utf8 = v.toUtf8();
        check(sqlite3_bind_text(s_, k, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindNull(int k)
    {
        check(sqlite3_bind_null(s_, k));
        return *this;
    }
    // True while there is a row.
    bool step()
    {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        Fail(db_, rc);
    }
    // Ready to run again with new values.
    void reset()
    {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    void run()
    {
        while (step()) {
        }
    }
    qint64 integer(int k) const { return sqlite3_column_int64(s_, k); }
    bool isNull(int k) const { return sqlite3_column_type(s_, k) == SQLITE_NULL; }
    QString text(int k) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, k));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(s_, k)) : QString();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            Fail(db_, rc);
    }
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

void Exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        HistoryFailure f = FailureOf(db, rc, message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw f;
    }
}

QString SourceKey(const NoteSource& s)
{
    return QString::number(s.record) + QLatin1Char('|') + s.messageFile.toUpper() + QLatin1Char('|')
           + QString::number(s.slot) + QLatin1Char('|') + QString::number(s.readBefore);
}

NoteSource SourceOf(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('|'));
    NoteSource s;
    if (parts.size() != 4)
        return s;
    s.record = parts[0].toInt();
    s.messageFile = parts[1];
    s.slot = int16_t(parts[2].toInt());
    s.readBefore = int16_t(parts[3].toInt());
    return s;
}

// The file holds this schema and nothing else; a new file gets it.
void CheckSchema(sqlite3* db, bool mayCreate)
{
    QList<std::pair<QString, QString>> found;  // name, sql
    QStringList tables;
    {
        Statement s(db, "SELECT type, name, sql FROM sqlite_schema");
        while (s.step()) {
            found.append({s.text(1), s.text(2)});
            if (s.text(0) == QLatin1String("table"))
                tables << s.text(1);
        }
    }
    if (found.isEmpty() && mayCreate) {
        // A file of no pages turns to WAL with one write of its first page, journalled in
        // memory only: there is nothing in it to keep, and a rollback journal on disk would
        // cost three syncs more. The schema then goes into the log like every later write.
        bool empty = false;
        {
            Statement pages(db, "PRAGMA page_count");
            empty = pages.step() && pages.integer(0) == 0;
        }
        if (empty)
            Exec(db, "PRAGMA journal_mode = MEMORY");
        Exec(db, "PRAGMA journal_mode = WAL");
        Exec(db, "BEGIN IMMEDIATE");
        try {
            for (const auto& object : SchemaObjects)
                Exec(db, object[1]);
            Exec(db, "PRAGMA user_version = 1");
            platform::AtStep("schema");
            Exec(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return;
    }
    const HistoryFailure notOurs{{QStringLiteral("the file is not a history of this program")},
                                 true};
    if (found.size() != int(std::size(SchemaObjects) + std::size(IndexTables)))
        throw notOurs;
    for (const auto& object : SchemaObjects) {
        if (!found.contains(
                std::pair{QString::fromLatin1(object[0]), QString::fromLatin1(object[1])}))
            throw notOurs;
    }
    for (const char* table : IndexTables) {
        if (!tables.contains(QLatin1String(table)))
            throw notOurs;
    }
    Statement version(db, "PRAGMA user_version");
    if (!version.step() || version.integer(0) != SchemaVersion)
        throw notOurs;
}

HistoryEntry EntryOf(const Statement& s)
{
    HistoryEntry e;
    e.id = s.integer(0);
    e.outgoing = s.integer(1) != 0;
    e.at = s.integer(2);
    MessageFields& f = e.fields;
    f.typeCode = s.text(3);
    f.to = s.text(4);
    f.from = s.text(5);
    f.telephone = s.text(6);
    f.extension = s.text(7);
    f.date = s.text(8);
    f.time = s.text(9);
    f.takenBy = s.text(10);
    f.text = s.text(11);
    e.closedAt = s.integer(12);
    e.alarmSet = s.integer(13) != 0;
    const qint64 state = s.integer(14);
    e.state = state >= 0 && state <= 3 ? SentState(state) : SentState::Unknown;
    e.takenAt = s.integer(15);
    e.receiverRecord = int16_t(s.integer(16));
    e.writeCount = int16_t(s.integer(17));
    return e;
}

constexpr char EntryColumns[] =
    "entry.id, outgoing, at, type, entry.receiver, entry.sender, entry.telephone, "
    "entry.extension, date, time, entry.taken_by, entry.body, closed_at, alarm, state, taken_at, "
    "to_record, write_count";

// Binds the nine fields at 3..11 of an insert.
void BindFields(Statement& s, const QString& record)
{
    const MessageFields f = SplitMessageRecord(record);
    const QString values[] = {f.typeCode, f.to.trimmed(), f.from,    f.telephone, f.extension,
                              f.date,     f.time,         f.takenBy, f.text};
    for (int k = 0; k < 9; ++k)
        s.bind(3 + k, values[k]);
}

}  // namespace

HistoryStore::HistoryStore() = default;
HistoryStore::~HistoryStore() { Close(); }

void HistoryStore::Close()
{
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

Result<void, HistoryFailure> HistoryStore::Open(const QString& hostPath, Mode mode)
{
    Close();
    path_ = hostPath;
    const bool write = mode == Mode::Write;
    if (write && !QFile::exists(hostPath)) {
        // Made for this account alone before SQLite writes a byte; its WAL and shared-memory
        // files take the same mode.
        QFile file(hostPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && !QFile::exists(hostPath))
            return HistoryFailure{{QStringLiteral("cannot create ") + hostPath
                                   + QStringLiteral(": ") + file.errorString()}};
    }
    if (!write && !QFile::exists(hostPath))
        return HistoryFailure{{QStringLiteral("there is no history at ") + hostPath}};
    const QByteArray path = hostPath.toUtf8();
    // A reader opens for writing too, since a WAL file needs its shared memory; it writes
    // nothing (query_only).
    const int rc = sqlite3_open_v2(path.constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        HistoryFailure f = FailureOf(db_, rc);
        Close();
        return f;
    }
    try {
        // Another process that holds the file is waited for a little, never for long.
        sqlite3_busy_timeout(db_, 250);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        // Until the schema is known to be this program's, nothing in it runs.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        Exec(db_, "PRAGMA cell_size_check = ON");
        // The last connection to close leaves the log as it is: copying it into the file at
        // every command line's end would cost two syncs, and a new log two more (its header and
        // its folder). Checkpoint copies it when it has grown.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // In WAL mode a killed process loses no committed transaction; a power cut may lose
        // the last ones not synced. Received notes are entered again from the journal, so their
        // writes are not synced; a send's are (AddSent), as nothing else brings them back.
        Exec(db_, "PRAGMA synchronous = NORMAL");
        CheckSchema(db_, write);
        if (write) {
            // A history of this program is in WAL mode already; this only reads its header.
            Exec(db_, "PRAGMA journal_mode = WAL");
            // The log is not removed at the close: a log that grew (many writes with no fetch
            // in between) is cut back to this once it has been copied and starts over.
            Exec(db_, "PRAGMA journal_size_limit = 4194304");
            // The log is copied into the file by Checkpoint, not inside a note's fetch.
            sqlite3_wal_hook(
                db_,
                [](void* self, sqlite3* db, const char* schema, int pages) {
                    auto* store = static_cast<HistoryStore*>(self);
                    store->logPages_ = pages;
                    if (pages >= LargeLogPages)
                        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                                  nullptr);
                    return SQLITE_OK;
                },
                this);
        }
        // The schema is this program's, word for word: its triggers may write the index.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 1, nullptr);
        if (!write)
            Exec(db_, "PRAGMA query_only = ON");
    } catch (const HistoryFailure& f) {
        Close();
        return f;
    }
    return {};
}

Result<void, HistoryFailure> HistoryStore::Checkpoint(bool restart)
{
    return Run(
        [&] {
            // A reader still in the log makes either a partial copy, not an error.
            Exec(db_,
                 restart ? "PRAGMA wal_checkpoint(TRUNCATE)" : "PRAGMA wal_checkpoint(PASSIVE)");
            logPages_ = 0;
        },
        false);
}

namespace {

// `work` in one write transaction; a failure rolls it back and is thrown on.
void InTransaction(sqlite3* db, const std::function<void()>& work, bool synced)
{
    // FULL syncs the log at this commit, and with it every earlier one.
    if (synced)
        Exec(db, "PRAGMA synchronous = FULL");
    struct Normal {
        sqlite3* db;
        bool on;
        ~Normal()
        {
            if (on)
                sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        }
    } normal{db, synced};
    Exec(db, "BEGIN IMMEDIATE");
    try {
        platform::AtStep("begin");
        work();
        platform::AtStep("written");
        platform::AtStep("commit-before");
        Exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    platform::AtStep("commit-after");
}

}  // namespace

template <class Work>
auto HistoryStore::Run(Work work, bool write, bool synced)
    -> Result<std::invoke_result_t<Work&>, HistoryFailure>
{
    using T = std::invoke_result_t<Work&>;
    if (!db_)
        return HistoryFailure{{QStringLiteral("the history is not open")}};
    try {
        if constexpr (std::is_void_v<T>) {
            if (write)
                InTransaction(db_, work, synced);
            else
                work();
            return {};
        } else {
            if (!write)
                return work();
            std::optional<T> value;
            InTransaction(
                db_, [&] { value = work(); }, synced);
            return std::move(*value);
        }
    } catch (const HistoryFailure& f) {
        return f;
    }
}

namespace {
// The columns of a received note, ?2 to ?14 of the insert: `at`, the fields, `journal`,
// `source`, `alarm`.
const char* const ReceivedColumns = "outgoing, at, type, receiver, sender, telephone, extension, "
                                    "date, time, taken_by, body, journal, source, alarm";
void BindReceived(Statement& s, const ReceivedNote& note)
{
    s.bind(2, note.takenAt);
    BindFields(s, note.record);
    s.bind(12, note.journalName).bind(13, SourceKey(note.source));
    s.bind(14, qint64(note.alarmSet));
}
}  // namespace

Result<bool, HistoryFailure> HistoryStore::AddReceived(const ReceivedNote& note)
{
    return Run(
        [&] {
            const QByteArray sql = QByteArray("INSERT OR IGNORE INTO entry(") + ReceivedColumns
                                   + ") VALUES (0, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                                     "?12, ?13, ?14)";
            Statement s(db_, sql.constData());
            BindReceived(s, note);
            s.run();
            return sqlite3_changes(db_) == 1;
        },
        true);
}

Result<bool, HistoryFailure> HistoryStore::AddClosedReceived(const ReceivedNote& note,
                                                             qint64 closedAt)
{
    return Run(
        [&] {
            const QByteArray sql =
                QByteArray("INSERT INTO entry(") + ReceivedColumns
                + ", closed_at) SELECT 0, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                  "?15 WHERE NOT EXISTS (SELECT 1 FROM entry WHERE outgoing = 0 AND journal = ?12 "
                  "AND source = ?13)";
            Statement s(db_, sql.constData());
            BindReceived(s, note);
            s.bind(15, closedAt);
            s.run();
            return sqlite3_changes(db_) == 1;
        },
        true);
}

Result<QList<OpenReceived>, HistoryFailure> HistoryStore::OpenEntries()
{
    return Run(
        [&] {
            QList<OpenReceived> out;
            Statement s(db_, "SELECT id, journal, source, alarm FROM entry "
                             "WHERE outgoing = 0 AND closed_at IS NULL");
            while (s.step())
                out.append({s.integer(0), s.text(1), SourceOf(s.text(2)), s.integer(3) != 0});
            return out;
        },
        false);
}

Result<void, HistoryFailure> HistoryStore::SetClosed(qint64 id, qint64 closedAt)
{
    return Run(
        [&] {
            Statement s(db_, "UPDATE entry SET closed_at = ?2 WHERE id = ?1 AND outgoing = 0");
            s.bind(1, id).bind(2, closedAt).run();
        },
        true);
}

Result<void, HistoryFailure> HistoryStore::SetAlarm(qint64 id, bool alarmSet)
{
    return Run(
        [&] {
            Statement s(db_, "UPDATE entry SET alarm = ?2 WHERE id = ?1");
            s.bind(1, id).bind(2, qint64(alarmSet)).run();
        },
        true);
}

Result<void, HistoryFailure> HistoryStore::AddSent(const SentMessage& sent)
{
    return AddSent(QList{sent});
}

Result<void, HistoryFailure> HistoryStore::AddSent(const QList<SentMessage>& sends)
{
    return Run(
        [&] {
            Statement s(db_,
                        "INSERT INTO entry(outgoing, at, type, receiver, sender, telephone, "
                        "extension, date, time, taken_by, body, to_record, to_name, to_file, "
                        "write_count, read_before, state, reads_left, last_read) VALUES (1, ?2, "
                        "?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, 1, ?17, "
                        "?18)");
            for (const SentMessage& sent : sends) {
                const TakenWatch watch =
                    History::WatchAfterSend(sent.to.writeCount, sent.to.readBefore);
                s.reset();
                s.bind(2, sent.sentAt);
                BindFields(s, sent.record);
                s.bind(12, qint64(sent.to.record))
                    .bind(13, sent.to.name)
                    .bind(14, sent.to.messageFile);
                s.bind(15, qint64(sent.to.writeCount)).bind(16, qint64(sent.to.readBefore));
                s.bind(17, qint64(watch.readsLeft)).bind(18, qint64(watch.lastRead));
                s.run();
            }
        },
        true, true);
}

Result<QList<WaitingSent>, HistoryFailure> HistoryStore::Waiting()
{
    return Run(
        [&] {
            QList<WaitingSent> out;
            Statement s(db_, "SELECT id, to_record, to_name, to_file, write_count, read_before, "
                             "reads_left, last_read FROM entry WHERE state = 1");
            while (s.step()) {
                WaitingSent w;
                w.id = s.integer(0);
                w.to = {int16_t(s.integer(1)), s.text(2), s.text(3), int16_t(s.integer(4)),
                        int16_t(s.integer(5))};
                w.watch = {int16_t(w.to.writeCount % 1000), int16_t(s.integer(6)),
                           int16_t(s.integer(7))};
                out.append(w);
            }
            return out;
        },
        false);
}

Result<void, HistoryFailure> HistoryStore::SetState(qint64 id, SentState state, qint64 at,
                                                    const TakenWatch& watch)
{
    return Run(
        [&] {
            Statement s(db_, "UPDATE entry SET state = ?2, taken_at = ?3, reads_left = ?4, "
                             "last_read = ?5 WHERE id = ?1 AND outgoing = 1");
            s.bind(1, id).bind(2, qint64(state));
            if (state == SentState::Taken)
                s.bind(3, at);
            else
                s.bindNull(3);
            s.bind(4, qint64(watch.readsLeft)).bind(5, qint64(watch.lastRead)).run();
        },
        true);
}

Result<QList<HistoryEntry>, HistoryFailure> HistoryStore::List(const HistoryFilter& filter)
{
    const QString match = History::MatchExpression(filter.search);
    // Only the words are bound; the statement is one of these two, whatever was typed. Entries
    // are numbered as they are written, so the newest come first by their number: the index
    // hands its matches over in that order and stops at the page's end.
    static const QByteArray plain = QByteArray("SELECT ") + EntryColumns
                                    + " FROM entry WHERE at >= ?2 AND (?3 < 0 OR outgoing = ?3) "
                                      "AND (?4 = '' OR type = ?4) AND id < ?7 ORDER BY id DESC "
                                      "LIMIT ?5 OFFSET ?6";
    static const QByteArray searched =
        QByteArray("SELECT ") + EntryColumns
        + " FROM entry_text JOIN entry ON entry.id = entry_text.rowid WHERE entry_text MATCH ?1 "
          "AND at >= ?2 AND (?3 < 0 OR outgoing = ?3) AND (?4 = '' OR type = ?4) AND "
          "entry_text.rowid < ?7 ORDER BY entry_text.rowid DESC LIMIT ?5 OFFSET ?6";
    return Run(
        [&] {
            QList<HistoryEntry> out;
            Statement s(db_, match.isEmpty() ? plain.constData() : searched.constData());
            if (!match.isEmpty())
                s.bind(1, match);
            s.bind(2, filter.since);
            s.bind(3, filter.direction == HistoryFilter::Direction::Both  ? qint64(-1)
                      : filter.direction == HistoryFilter::Direction::Out ? qint64(1)
                                                                          : qint64(0));
            s.bind(4, filter.typeCode);
            s.bind(5, filter.limit > 0 ? qint64(filter.limit) : qint64(-1));
            s.bind(6, qint64(filter.offset));
            s.bind(7, filter.beforeId > 0 ? filter.beforeId : std::numeric_limits<qint64>::max());
            while (s.step())
                out.append(EntryOf(s));
            return out;
        },
        false);
}

Result<qint64, HistoryFailure> HistoryStore::Count()
{
    return Run(
        [&] {
            Statement s(db_, "SELECT count(*) FROM entry");
            return s.step() ? s.integer(0) : qint64(0);
        },
        false);
}

Result<void, HistoryFailure> HistoryStore::Remove(qint64 id)
{
    return Run([&] { Statement(db_, "DELETE FROM entry WHERE id = ?1").bind(1, id).run(); }, true);
}

Result<int, HistoryFailure> HistoryStore::Prune(qint64 now, int keepDays)
{
    if (keepDays <= 0)
        return 0;
    const qint64 before = now - qint64(keepDays) * 86400000;
    return Run(
        [&] {
            // Entries are numbered as they are written, so the first one that may go is the
            // oldest: while it stays, the delete (which reads every entry, some milliseconds
            // at 100,000 of them, in every command line's run) is not made. One written while
            // the clock was behind goes with the entries before it.
            {
                Statement first(db_, "SELECT at FROM entry WHERE NOT (outgoing = 0 AND closed_at "
                                     "IS NULL) ORDER BY id LIMIT 1");
                if (!first.step() || first.integer(0) >= before)
                    return 0;
            }
            Statement s(db_, "DELETE FROM entry WHERE at < ?1 AND NOT (outgoing = 0 AND "
                             "closed_at IS NULL)");
            s.bind(1, before).run();
            return sqlite3_changes(db_);
        },
        true);
}

Result<void, HistoryFailure> HistoryStore::Clear()
{
    const Result<void, HistoryFailure> r =
        Run([&] { Exec(db_, "DELETE FROM entry WHERE NOT (outgoing = 0 AND closed_at IS NULL)"); },
            true);
    if (!r.ok())
        return r;
    // What was cleared leaves no text behind in the file's free pages.
    return Run(
        [&] {
            Exec(db_, "VACUUM");
            Exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
        },
        false);
}
