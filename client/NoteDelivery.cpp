#include "client/NoteDelivery.h"

#include "client/ClientState.h"
#include "common/Config.h"
#include "common/ViewerContract.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Seams.h"

#include <QSet>

#include <algorithm>

using namespace platform;

namespace {

// The read count is compared as well as the slot, since slots are used again for later messages.
// The pending mark is left out, as it changes while the message stays the same.
bool SameMessage(const NoteSource& a, const NoteSource& b)
{
    return a.record == b.record && a.messageFile.compare(b.messageFile, Qt::CaseInsensitive) == 0
           && a.slot == b.slot && a.readBefore == b.readBefore;
}

void MarkSettled(const QString& name)
{
    std::optional<NoteEntry> e = Journal::Read(name);
    if (!e || !e->source.pending)
        return;
    e->source.pending = false;
    try {
        Journal::Update(*e);
    } catch (const RunError& err) {
        // Still pending on disk: the next start settles it, since the read count has moved.
        qCWarning(LogReceive).noquote() << "note" << name << "not settled:" << err.text();
    }
}

// Shows an entry again in a new viewer of its own number, unless a viewer holds it or the person
// has closed it since the scan. A closing viewer removes the entry before its partner and lets
// go of the hold last, so an entry found unheld and then still there was never closed; the new
// viewer checks the same under the hold that shows the note, and refuses it otherwise.
void Offer(ClientState& state, const NoteEntry& entry, const FailureReport& report)
{
    if (Journal::IsShown(entry.name) || !Journal::Exists(entry.name))
        return;
    // The note announces itself as the settings say now. Nobody holds the entry, and a rewrite
    // never makes a removed entry again.
    std::optional<NoteEntry> now = Journal::Read(entry.name);
    if (now && now->notify != state.Settings.NotifyOnReceipt) {
        now->notify = state.Settings.NotifyOnReceipt;
        try {
            Journal::Update(*now);
        } catch (const RunError& e) {
            qCWarning(LogHandoff).noquote()
                << "note" << entry.name << "keeps its old notification setting:" << e.text();
        }
    }
    StartedViewer viewer;
    if (const Result<void> started = StartViewer(state.Settings, entry.noteNumber, viewer);
        !started.ok()) {
        report(started.error());
        return;
    }
    if (!viewer.Ready())
        return;
    AtStep("reoffer-before");
    const Result<Delivery> delivered = DeliverToViewer(viewer, entry.name, entry.record);
    if (!delivered.ok())
        report(delivered.error());  // offered again at the next fetch
    else if (delivered.value() == Delivery::NotTaken)
        EndUnusedViewer(viewer);
    else
        qCInfo(LogHandoff).noquote()
            << "note" << entry.name << "shown again in viewer" << viewer.pid;
}

// Every entry no viewer holds, each checked again when its turn comes.
void OfferUnshown(ClientState& state, const JournalScan& scan, const FailureReport& report)
{
    for (const NoteEntry& e : scan.entries)
        Offer(state, e, report);
}

}  // namespace

NoteEntry NewNoteEntry(const ClientState& state, const StartedViewer& viewer, const QString& record,
                       const NoteSource& source)
{
    NoteEntry e;
    e.noteNumber = viewer.number > 0 ? viewer.number : state.ViewerCounter;
    e.record = record;
    e.source = source;
    e.notify = state.Settings.NotifyOnReceipt;
    e.viewer = viewer.pid;
    return e;
}

QString JournalRefusedText(const RunError& e)
{
    return QStringLiteral("The message could not be kept on this workstation (") + Journal::Dir()
           + QStringLiteral(") and stays on the server.") + CR + e.text()
           + (e.detail().isEmpty() ? QString() : CR + e.detail());
}

Result<void> NothingKeptAside(const JournalScan& scan)
{
    if (scan.keptAside.isEmpty())
        return {};
    return Failure{.text = QStringLiteral("Notes kept on this workstation could not be read. They "
                                          "are kept aside for inspection:")
                           + CR + scan.keptAside.join(CR),
                   .beep = FailureBeep::Yes};
}

void ReopenJournalNotes(ClientState& state, const JournalScan& scan, const FailureReport& report)
{
    QList<NoteEntry>& Pending = state.Notes.Pending;
    Pending.clear();
    int16_t highest = state.ViewerCounter;
    for (const NoteEntry& e : scan.entries) {
        if (e.source.pending)
            Pending.append(e);
        highest = std::max(highest, e.noteNumber);
    }
    state.ViewerCounter = highest;
    OfferUnshown(state, scan, report);
}

void OfferUndeliveredNotes(ClientState& state, const FailureReport& report)
{
    // Every entry no viewer holds: a delivery that failed, a viewer that died meanwhile.
    const JournalScan scan = Journal::Scan();
    if (const Result<void> read = NothingKeptAside(scan); !read.ok())
        report(read.error());
    OfferUnshown(state, scan, report);
}

bool JournalAndDeliver(ClientState& state, const QString& text, const NoteSource& source,
                       StartedViewer& viewer, QVector<Failure>& later)
{
    NotesInHand& notes = state.Notes;
    QList<NoteEntry>& Pending = notes.Pending;
    QString& JustJournalled = notes.JustJournalled;
    JustJournalled.clear();
    for (const NoteEntry& e : std::as_const(Pending)) {
        if (SameMessage(e.source, source) && e.record == text) {
            JustJournalled = e.name;
            return true;
        }
    }
    AtStep("journal-before");
    state.ViewerCounter = viewer.Ready() ? viewer.number : int16_t(state.ViewerCounter + 1);
    NoteEntry entry = NewNoteEntry(state, viewer, text, source);
    try {
        Journal::Add(entry);
    } catch (const RunError& e) {
        qCWarning(LogReceive).noquote() << "message left in the store:" << e.text();
        later.append(Failure{.text = JournalRefusedText(e), .beep = FailureBeep::Yes});
        return false;
    }
    JustJournalled = entry.name;
    Pending.append(entry);
    AtStep("journal-after");
    // A delivery that failed leaves the entry to the next fetch, which offers it again.
    const Result<Delivery> delivered = DeliverToViewer(viewer, entry.name, text);
    if (!delivered.ok())
        later.append(delivered.error());
    else if (delivered.value() == Delivery::NotTaken)
        EndUnusedViewer(viewer);
    viewer = {};
    AtStep("deliver-after");
    return true;
}

void SettleJournalledMessage(ClientState& state)
{
    const QString name = std::exchange(state.Notes.JustJournalled, {});
    if (name.isEmpty())
        return;
    state.Notes.Pending.removeIf([&](const NoteEntry& e) { return e.name == name; });
    MarkSettled(name);
}

void SettleBefore(ClientState& state, const NoteSource& current)
{
    QList<NoteEntry>& Pending = state.Notes.Pending;
    QStringList settled;
    for (const NoteEntry& e : std::as_const(Pending))
        if (e.source.record == current.record && e.source.readBefore != current.readBefore)
            settled << e.name;
    for (const QString& name : settled) {
        Pending.removeIf([&](const NoteEntry& e) { return e.name == name; });
        MarkSettled(name);
    }
}

namespace {
// A viewer for the next note number. Fails when it could not be started; not Ready once the
// session ends, and nothing fails then.
Result<void> StartNextViewer(ClientState& state, StartedViewer& viewer)
{
    state.ViewerCounter = int16_t(state.ViewerCounter + 1);
    return StartViewer(state.Settings, state.ViewerCounter, viewer);
}
}  // namespace

Result<void> ShowMessageInViewer(ClientState& state, const QString& record)
{
    StartedViewer viewer;
    if (const Result<void> started = StartNextViewer(state, viewer);
        !started.ok() || !viewer.Ready())
        return started;
    NoteEntry entry = NewNoteEntry(state, viewer, record, NoteSource{});
    try {
        Journal::Add(entry);
    } catch (const RunError& e) {
        EndUnusedViewer(viewer);
        return Failure{
            .text = JournalRefusedText(e), .number = e.number(), .beep = FailureBeep::Yes};
    }
    const Result<Delivery> delivered = DeliverToViewer(viewer, entry.name, record);
    if (!delivered.ok())
        return delivered.error();
    if (delivered.value() == Delivery::NotTaken)
        EndUnusedViewer(viewer);
    return {};
}

Result<void> ShowHistoryNote(ClientState& state, const QString& record)
{
    StartedViewer viewer;
    if (const Result<void> started = StartNextViewer(state, viewer);
        !started.ok() || !viewer.Ready())
        return started;
    const Result<Delivery> delivered = DeliverToViewer(viewer, QString(), record);
    // Nothing offers this note again: a viewer that did not show it ends, no empty window stays.
    if (!delivered.ok() || delivered.value() == Delivery::NotTaken)
        EndUnusedViewer(viewer);
    if (!delivered.ok())
        return delivered.error();
    return {};
}

int OpenNoteCount() { return Journal::Count(); }

void RaiseAllNotes()
{
    for (const NoteEntry& e : Journal::Scan().entries) {
        if (e.viewer <= 0 || !Journal::IsShown(e.name))
            continue;
        DdeLink link;
        try {
            link.LinkTopic = ViewerContract::LinkTopic(ViewerContract::OwnTopic(e.viewer));
            link.LinkItem = QString::fromLatin1(ViewerContract::RaiseItem);
            link.SetLinkMode(1);
            link.LinkPoke(QStringLiteral("1"));
            link.SetLinkMode(0);
        } catch (const RunError&) {
            // A note whose viewer has just closed.
        }
    }
}
