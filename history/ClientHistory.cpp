#include "history/ClientHistory.h"

#include "common/Config.h"
#include "history/HistoryNotices.h"
#include "platform/files/AtomicFile.h"
#include "platform/runtime/Clock.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

using namespace platform;

Q_LOGGING_CATEGORY(LogHistory, "vantamsg.history", QtWarningMsg)

namespace History {

namespace {

const QString HistoryDir = QStringLiteral("C:\\VANTAMSG\\HISTORY");
const QString DatabaseName = QStringLiteral("history.db");
constexpr qint64 Day = 86400000;
// A log this long is copied into the file by a fetch that took nothing.
constexpr int CopyLogPages = 1000;
// After sends, a shorter one: a process that opens the file while no other holds it reads the
// whole log to rebuild its index (about a millisecond a thousand pages), as every `kivora
// --send` without a running client does. The copy costs two syncs, and the log's new start one.
constexpr int CopyLogPagesAfterSend = 100;

struct Local {
    HistoryStore store;
    bool settingsRead = false;
    HistorySettings settings;
    bool failureLogged = false;
    qint64 lastPrune = 0;
    QList<SentMessage> unsent;  // sends the history could not take yet
    QString damageNotice;
    QString lastFailure;
};

Local& Here()
{
    static Local local;
    return local;
}

qint64 NowMs() { return Now().toMSecsSinceEpoch(); }

// After a call that wrote to the history.
void TellWritten(bool wrote)
{
    if (wrote)
        emit Notices().Written();
}

void LogFailure(const QString& what)
{
    Local& l = Here();
    l.lastFailure = what;
    if (l.failureLogged)
        return;
    l.failureLogged = true;
    qCWarning(LogHistory).noquote() << "the history cannot be written (" + what
                                           + "); the notes go on, and what the journal holds is "
                                             "entered once it works again";
}

// Moves the damaged database and its companions aside under a name with the date, so that a
// new one can start; the DOS path it went to.
QString MoveAside()
{
    const QString stamp = Now().date().toString(QStringLiteral("yyyy-MM-dd"));
    for (int k = 1; k < 1000; ++k) {
        const QString to = HistoryDir + QStringLiteral("\\history-") + stamp
                           + (k > 1 ? QLatin1Char('-') + QString::number(k) : QString())
                           + QStringLiteral(".damaged");
        if (PathExists(to))
            continue;
        const QString from = DatabaseDosPath();
        for (const char* companion : {"-wal", "-shm"}) {
            if (PathExists(from + QLatin1String(companion)))
                RenameFile(from + QLatin1String(companion), to + QLatin1String(companion));
        }
        if (PathExists(from))
            RenameFile(from, to);
        return to;
    }
    throw RunError(RunErr::DiskFull);
}

// After a call that found the file damaged: moved aside, a new one opened.
bool StartAgain(const HistoryFailure& why)
{
    Local& l = Here();
    l.store.Close();
    try {
        const QString aside = MoveAside();
        l.damageNotice = QStringLiteral("The history was damaged (") + why.failure.text
                         + QStringLiteral("). It is kept as ") + aside
                         + QStringLiteral(" and a new history was started.");
        qCWarning(LogHistory).noquote() << l.damageNotice;
        const Result<void, HistoryFailure> again = l.store.Open(HostPath(DatabaseDosPath(), false));
        if (!again.ok()) {
            LogFailure(again.error().failure.text);
            return false;
        }
        return true;
    } catch (const RunError& e) {
        LogFailure(QStringLiteral("the damaged history could not be moved aside: ") + e.text());
        return false;
    }
}

}  // namespace

void TakeFailure(const HistoryFailure& why)
{
    if (why.damaged)
        StartAgain(why);
    else
        LogFailure(why.failure.text);
}

namespace {

// The same message of the store (a journal entry's name may come back for another one).
bool SameMessage(const NoteSource& a, const NoteSource& b)
{
    return a.record == b.record && a.messageFile.compare(b.messageFile, Qt::CaseInsensitive) == 0
           && a.slot == b.slot && a.readBefore == b.readBefore;
}

// The sends kept for the history, in one transaction; true when they are written.
bool WriteUnsent(HistoryStore& store)
{
    Local& l = Here();
    if (l.unsent.isEmpty())
        return true;
    if (!Checked(store.AddSent(l.unsent)))
        return false;
    l.unsent.clear();
    return true;
}

void PruneDaily()
{
    Local& l = Here();
    const qint64 now = NowMs();
    if (l.settings.keepDays <= 0 || (l.lastPrune != 0 && now - l.lastPrune < Day))
        return;
    if (Checked(l.store.Prune(now, l.settings.keepDays)))
        l.lastPrune = now;
}

}  // namespace

QString DatabaseDosPath() { return HistoryDir + QLatin1Char('\\') + DatabaseName; }

HistorySettings ReadHistorySettings(const ClientSettings& settings)
{
    HistorySettings h;
    const QString ini = settings.ProgramDir + QLatin1String(WorkstationConfigFile);
    const QString enabled =
        ReadProfileText(ini, QStringLiteral("History"), QStringLiteral("Enabled")).trimmed();
    h.enabled = enabled.isEmpty() || ProfileNumber(enabled, 1) != 0;
    const QString days =
        ReadProfileText(ini, QStringLiteral("History"), QStringLiteral("KeepDays")).trimmed();
    bool ok = false;
    const int n = days.toInt(&ok);
    if (ok && n >= 0)
        h.keepDays = n;
    return h;
}

Result<HistoryStore*> LocalStore(const ClientSettings& settings)
{
    Local& l = Here();
    if (!l.settingsRead) {
        l.settings = ReadHistorySettings(settings);
        l.settingsRead = true;
    }
    if (!l.settings.enabled)
        return nullptr;
    if (!l.store.IsOpen()) {
        try {
            MkDirs(HistoryDir);
            const Result<void, HistoryFailure> r = l.store.Open(HostPath(DatabaseDosPath(), false));
            if (!r.ok() && (!r.error().damaged || !StartAgain(r.error()))) {
                if (!r.error().damaged)
                    LogFailure(r.error().failure.text);
                return Failure{l.lastFailure};
            }
        } catch (const RunError& e) {
            LogFailure(HistoryDir + QStringLiteral(": ") + e.text());
            return Failure{l.lastFailure};
        }
    }
    PruneDaily();
    if (!l.store.IsOpen())
        return Failure{l.lastFailure};
    return &l.store;
}

namespace {
// LocalStore's database for a routine that goes on without it (its failure is logged).
HistoryStore* StoreOrNone(const ClientSettings& settings)
{
    return LocalStore(settings).value_or(nullptr);
}

// Follows the journal; true when it wrote something.
bool Follow(const ClientSettings& settings)
{
    HistoryStore* store = StoreOrNone(settings);
    if (!store) {
        if (!Here().settings.enabled)  // no history takes the closed entries in
            for (const QString& name : Journal::ClosedNames())
                Journal::RemoveClosed(name);
        return false;
    }
    bool wrote = false;
    // The journal's files read as they are: damaged ones are the client's to put aside.
    QStringList names;
    try {
        if (IsDirectory(Journal::Dir()))
            for (const QString& file : Dir(Journal::Dir() + QStringLiteral("\\*.NOT")))
                names << file.section(QLatin1Char('.'), 0, 0).toUpper();
    } catch (const RunError& e) {
        LogFailure(Journal::Dir() + QStringLiteral(": ") + e.text());
        return false;  // a journal not read closes no note
    }
    const Result<QList<OpenReceived>, HistoryFailure> entries = store->OpenEntries();
    if (!Checked(entries))
        return false;
    const QList<OpenReceived>& open = entries.value();
    QHash<QString, OpenReceived> openByName;
    for (const OpenReceived& o : open)
        openByName.insert(o.journalName, o);
    const qint64 now = NowMs();
    QHash<QString, std::optional<NoteSource>> present;  // a damaged entry: nothing known
    for (const QString& name : std::as_const(names)) {
        const std::optional<NoteEntry> e = Journal::Read(name);
        present.insert(name, e ? std::optional(e->source) : std::nullopt);
        if (!e)
            continue;
        const bool alarm = e->alarm[0] != 0;
        const auto known = openByName.constFind(name);
        if (known == openByName.cend() || !SameMessage(known->source, e->source)) {
            const ReceivedNote note{name, e->source, e->record, now, alarm};
            if (!Checked(store->AddReceived(note)))
                return true;
            wrote = true;
        } else if (alarm && !known->alarmSet) {
            if (!Checked(store->SetAlarm(known->id, true)))
                return true;
            wrote = true;
        }
    }
    for (const OpenReceived& o : open) {
        const auto there = present.constFind(o.journalName);
        const bool gone = there == present.cend() || (*there && !SameMessage(**there, o.source));
        if (!gone)
            continue;
        // Read once the entry was seen gone: a note closed by its viewer has its closed entry
        // by then, with the alarm as it was at the close.
        const std::optional<NoteEntry> closed = Journal::ReadClosed(o.journalName);
        const bool itsOwn = closed && SameMessage(closed->source, o.source);
        if (itsOwn && closed->alarm[0] != 0 && !o.alarmSet) {
            if (!Checked(store->SetAlarm(o.id, true)))
                return true;
        }
        if (!Checked(store->SetClosed(o.id, now)))
            return true;
        wrote = true;
        if (itsOwn)
            Journal::RemoveClosed(o.journalName);
    }
    // A closed entry the history has no open entry for is a note closed before it was entered
    // (during the fetch that took it), or one taken in already when the client ended before
    // removing it: entered closed unless the history holds it. One whose entry was still
    // listed is being closed this moment and waits for the next follow.
    for (const QString& name : Journal::ClosedNames()) {
        if (present.contains(name) || openByName.contains(name))
            continue;
        if (const std::optional<NoteEntry> closed = Journal::ReadClosed(name)) {
            const ReceivedNote note{name, closed->source, closed->record, now,
                                    closed->alarm[0] != 0};
            const Result<bool, HistoryFailure> added = store->AddClosedReceived(note, now);
            if (!Checked(added))
                return wrote;
            wrote = wrote || added.value();
        }
        Journal::RemoveClosed(name);
    }
    return wrote;
}
}  // namespace

HistoryNotices& Notices()
{
    static HistoryNotices notices;
    return notices;
}

void FollowJournal(const ClientSettings& settings) { TellWritten(Follow(settings)); }

namespace {
// The sends still to enter, then the waiting ones judged; true when it wrote something.
bool JudgeSent(const ClientSettings& settings, RandomFile& userList, bool followWrote)
{
    bool wrote = followWrote;
    HistoryStore* store = StoreOrNone(settings);
    if (!store)
        return wrote;
    // A fetch that took nothing new has the time to copy the log into the file.
    if (!wrote && store->LogPages() >= CopyLogPages)
        Checked(store->Checkpoint());
    if (const bool had = !Here().unsent.isEmpty(); WriteUnsent(*store) && had)
        wrote = true;
    Result<QList<WaitingSent>, HistoryFailure> listed = store->Waiting();
    if (!Checked(listed) || listed.value().isEmpty())
        return wrote;
    QList<WaitingSent>& waiting = listed.value();
    QHash<int, std::optional<UserRecord>> records;  // each receiver's record read once
    const qint64 now = NowMs();
    for (WaitingSent& w : waiting) {
        auto found = records.find(w.to.record);
        if (found == records.end()) {
            std::optional<UserRecord> r;
            QByteArray bytes;
            try {
                if (userList.IsOpen() && userList.Get(w.to.record, bytes))
                    r = UserRecord::fromBytes(bytes);
                else if (userList.IsOpen())
                    r = UserRecord();  // beyond the end: no such user any more
            } catch (const RunError&) {
                // Held by a writer this moment: asked again at the next fetch.
            }
            found = records.insert(w.to.record, r);
        }
        if (!*found)
            continue;
        const TakenWatch before = w.watch;
        const SentState state = CheckTaken(w.watch, w.to, **found);
        if (state == SentState::Waiting && before.readsLeft == w.watch.readsLeft
            && before.lastRead == w.watch.lastRead)
            continue;
        if (!Checked(store->SetState(w.id, state, now, w.watch)))
            return wrote;
        wrote = true;
    }
    return wrote;
}
}  // namespace

void AfterFetch(const ClientSettings& settings, RandomFile& userList)
{
    TellWritten(JudgeSent(settings, userList, Follow(settings)));
}

void RecordSent(const ClientSettings& settings, const QString& record, const DeliveredTo& to)
{
    RecordSent(settings, {{record, to}});
}

void RecordSent(const ClientSettings& settings, const QList<std::pair<QString, DeliveredTo>>& sends)
{
    Local& l = Here();
    HistoryStore* store = StoreOrNone(settings);
    if (!l.settings.enabled || sends.isEmpty())
        return;
    const qint64 now = NowMs();
    for (const auto& [record, to] : sends)
        l.unsent.append({record, now, to});
    if (!store || !WriteUnsent(*store))
        return;
    TellWritten(true);
    if (store->LogPages() >= CopyLogPagesAfterSend)
        Checked(store->Checkpoint(true));
}

Result<void> ClearHistory(const ClientSettings& settings)
{
    HistoryStore* store = StoreOrNone(settings);
    if (!store)
        return Failure{QStringLiteral("the history cannot be opened")};
    const Result<void, HistoryFailure> r = store->Clear();
    if (!Checked(r))
        return r.error().failure;
    return {};
}

Result<void, HistoryFailure> OpenForReading(HistoryStore& store)
{
    try {
        return store.Open(HostPath(DatabaseDosPath(), false), HistoryStore::Mode::Read);
    } catch (const RunError& e) {
        return HistoryFailure{{HistoryDir + QStringLiteral(": ") + e.text()}};
    }
}

QString TakeDamageNotice() { return std::exchange(Here().damageNotice, {}); }

void Close()
{
    Local& l = Here();
    l.store.Close();
    l.settingsRead = false;
    l.settings = {};
    l.failureLogged = false;
    l.lastPrune = 0;
    l.unsent.clear();
    l.damageNotice.clear();
    l.lastFailure.clear();
}

}  // namespace History
